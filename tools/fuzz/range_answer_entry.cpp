// Fuzz entry for the answers to an archive's byte-range requests. The input
// is four lines and a body: the HTTP status, the Content-Range header ("-"
// for none), the offset and the length asked for. Whatever is accepted is
// exactly the asked bytes of the body, short only where a small file ends
// within the first read, and the Content-Range's unit counts in any letter
// case. The second line is also read as a Range request
// over the body: what a local server would answer for it must be accepted
// for the very bytes it names.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "entry_support.hpp"
#include "orv/piece_map/source/range_reader.hpp"

namespace {

namespace src = orv_piece_map::source;
using orv_fuzz::bytes_of;

std::uint64_t number_of(std::string_view text) {
  std::uint64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// The next line of `text`, taken off it; none when no newline is left.
std::optional<std::string_view> take_line(std::string_view& text) {
  const std::size_t end = text.find('\n');
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(end + 1);
  return line;
}

void check_answer(std::uint16_t status, const std::optional<std::string>& content_range, std::span<const std::uint8_t> body,
                  std::uint64_t offset, std::uint64_t length) {
  const auto bytes = src::range_bytes(status, content_range, body, "https://tiles.example/a.pmtiles?key=secret", offset, length);
  if (!bytes) {
    // The refusal may quote the server's Content-Range, so the key counts
    // as told only when the server did not send it itself.
    const std::string error = bytes.error().to_string();
    const bool server_sent_it = content_range && content_range->find("secret") != std::string::npos;
    if (error.empty() || (error.find("secret") != std::string::npos && !server_sent_it))
      orv_fuzz::fail("a refused answer says nothing of why, or tells the key", error);
    return;
  }
  const std::uint64_t start = status == 200 ? offset : 0;
  if (bytes->size() > length || start + bytes->size() > body.size()) orv_fuzz::fail("more bytes accepted than asked for or sent");
  if (bytes->size() < length && offset + length > src::kFirstReadLength)
    orv_fuzz::fail("a short answer accepted beyond the first read");
  if (!std::equal(bytes->begin(), bytes->end(), body.begin() + static_cast<std::ptrdiff_t>(start)))
    orv_fuzz::fail("the accepted bytes are not the asked bytes of the body");
}

// A Content-Range that differs only in the letter case of its unit gets the
// same verdict: the unit is a token.
void check_unit_case(std::uint16_t status, const std::optional<std::string>& content_range,
                     std::span<const std::uint8_t> body, std::uint64_t offset, std::uint64_t length) {
  if (!content_range || content_range->size() < 5) return;
  const std::string rest = content_range->substr(5);
  const auto lower = src::range_bytes(status, "bytes" + rest, body, "https://tiles.example/a", offset, length);
  const auto upper = src::range_bytes(status, "BYTES" + rest, body, "https://tiles.example/a", offset, length);
  if (lower.has_value() != upper.has_value() || (lower && *lower != *upper))
    orv_fuzz::fail("the Content-Range unit is read by its letter case", *content_range);
}

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  return {
      bytes_of("206\nbytes 0-3/10\n0\n4\nPMTi"),
      bytes_of("206\nbytes 16384-16399/99999\n16384\n16\n0123456789abcdef"),
      bytes_of("206\n-\n5\n3\nabc"),
      bytes_of("200\n-\n2\n4\n0123456789"),
      bytes_of("200\nbytes=2-5\n2\n4\n0123456789"),
      bytes_of("206\nbytes 2-5/*\n2\n4\n2345"),
      bytes_of("206\nBytes 2-5/10\n2\n4\n2345"),
      bytes_of("206\nbytes=0-18446744073709551615\n18446744073709551615\n1\n"),
      bytes_of("404\n-\n0\n16384\nnot found"),
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto status = take_line(text), header = take_line(text), offset = take_line(text), length = take_line(text);
  if (!length) return 0;
  const std::span<const std::uint8_t> body(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  const std::optional<std::string> content_range =
      *header == "-" ? std::nullopt : std::optional<std::string>(std::string(*header));
  const auto code = static_cast<std::uint16_t>(number_of(*status));
  check_answer(code, content_range, body, number_of(*offset), number_of(*length));
  check_unit_case(code, content_range, body, number_of(*offset), number_of(*length));

  if (const auto slice = src::requested_slice(*header, body.size())) {
    if (slice->first >= slice->end || slice->end > body.size()) orv_fuzz::fail("a Range request read as a slice outside the body");
    const auto part = body.subspan(slice->first, slice->end - slice->first);
    const auto bytes = src::range_bytes(206, src::content_range_of(*slice, body.size()), part, "https://tiles.example/a",
                                        slice->first, slice->end - slice->first);
    if (!bytes || !std::ranges::equal(*bytes, part)) orv_fuzz::fail("the answer a local server gives is not accepted for its bytes");
  }
  return 0;
}
