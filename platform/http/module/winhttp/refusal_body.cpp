#include "refusal_body.hpp"

#include <strings.h>

#include <algorithm>

#include "orv/base/ascii.hpp"
#include "websocket_framing.hpp"

namespace orv_winhttp_module {

namespace {

// Trailer fields get the bound every head gets.
constexpr std::size_t kMaxTrailer = 256 << 10;

bool is_field(const Field& field, std::string_view name) {
  return orv::ascii::equals_ignoring_case(field.name, name);
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Calls `each` with every item of the comma-separated `list`, trimmed.
template <typename Each>
void for_each_item(std::string_view list, Each each) {
  for (;;) {
    const std::size_t comma = list.find(',');
    each(trimmed(list.substr(0, comma)));
    if (comma == std::string_view::npos) return;
    list.remove_prefix(comma + 1);
  }
}

}  // namespace

RefusalBody::RefusalBody(Framing framing, std::uint64_t length) : framing_(framing), remaining_(length) {
  if (framing_ == Framing::Chunks) chunks_.emplace(kMaxTrailer);
  done_ = framing_ == Framing::Length && remaining_ == 0;
}

std::expected<RefusalBody, DWORD> RefusalBody::framed_by(long status, std::string_view head) {
  const std::optional<std::vector<Field>> fields = head_fields(head);
  if (!fields) return std::unexpected(ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
  if (status < 200 || status == 204 || status == 304) return RefusalBody(Framing::Length, 0);
  bool coded = false;
  bool chunked = false;
  bool invalid = false;
  std::optional<std::uint64_t> length;
  for (const Field& field : *fields) {
    if (is_field(field, "transfer-encoding")) {
      coded = true;
      // Read as chunks wherever a coding is chunked, as every reply is.
      for_each_item(field.value, [&](std::string_view coding) {
        chunked = chunked || strcasecmp(std::string(coding).c_str(), "chunked") == 0;
      });
    } else if (is_field(field, "content-length")) {
      // A list ("4, 4") stands for as many fields of one value each.
      for_each_item(field.value, [&](std::string_view value) {
        const std::optional<std::uint64_t> read = read_length(value);
        if (!read || (length && *length != *read)) invalid = true;
        else length = read;
      });
    }
  }
  // A transfer coding frames the body; a length beside it says nothing of the wire.
  if (chunked) return RefusalBody(Framing::Chunks, 0);
  if (coded) return RefusalBody(Framing::StreamEnd, 0);
  // Any guess at the end of the body could take bytes no part of it.
  if (invalid) return std::unexpected(ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
  if (length) return RefusalBody(Framing::Length, *length);
  return RefusalBody(Framing::StreamEnd, 0);
}

DWORD RefusalBody::feed(std::string_view bytes, std::string& payload) {
  if (done_) return 0;
  switch (framing_) {
    case Framing::Length: {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, bytes.size()));
      payload.append(bytes.substr(0, n));
      remaining_ -= n;
      done_ = remaining_ == 0;
      return 0;
    }
    case Framing::Chunks:
      // A broken chunk fails as the connection fails one; trailer fields fail as a head would.
      if (!chunks_->feed(bytes, payload)) {
        return chunks_->in_trailer() ? ERROR_WINHTTP_INVALID_SERVER_RESPONSE : ERROR_WINHTTP_CONNECTION_ERROR;
      }
      done_ = chunks_->done();
      return 0;
    case Framing::StreamEnd:
      payload.append(bytes);
      return 0;
  }
  return 0;
}

DWORD RefusalBody::end_of_stream() {
  if (done_) return 0;
  if (framing_ != Framing::StreamEnd) return ERROR_WINHTTP_CONNECTION_ERROR;
  done_ = true;
  return 0;
}

}  // namespace orv_winhttp_module
