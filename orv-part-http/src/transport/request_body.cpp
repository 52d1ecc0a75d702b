// The upload half of a request: how the body is framed, and feeding it to
// the platform one piece of at most 64 KiB at a time, each after the
// previous write completed, so no body is ever held whole in memory.

#include <fmt/format.h>

#include <cstring>
#include <limits>

#include "transport/caller_code.hpp"
#include "transport/winhttp_request.hpp"

namespace orv_part_http::transport {

std::expected<PreparedUpload, HttpError> prepare_upload(client::BodySource& body, HeaderList& headers) {
  PreparedUpload out;
  std::optional<std::uint64_t> length;
  if (std::holds_alternative<client::NoBodySource>(body)) {
    length = 0;
  } else if (auto* bytes = std::get_if<client::BytesSource>(&body)) {
    length = bytes->bytes ? bytes->bytes->size() : 0;
    out.state.source = UploadState::BytesCursor{bytes->bytes, 0};
  } else if (auto* file = std::get_if<client::FileSource>(&body)) {
    auto reader = client::FileReader::open(file->path);
    if (!reader) return std::unexpected(HttpError::transport(reader.error().message));
    length = file->length;
    out.state.source = std::unique_ptr<client::Reader>(std::move(*reader));
  } else if (auto* stream = std::get_if<client::StreamSource>(&body)) {
    std::unique_ptr<client::Reader> reader = stream->slot ? stream->slot->take() : nullptr;
    if (!reader) return std::unexpected(HttpError::transport("the request body stream was already sent"));
    length = stream->length;
    out.state.source = std::move(reader);
  }

  if (!length) {
    out.chunked = true;
    out.state.sized = false;
    headers.push_back({"Transfer-Encoding", "chunked"});
    out.total_length = WINHTTP_IGNORE_REQUEST_TOTAL_LENGTH;
    return out;
  }
  out.state.sized = true;
  out.state.total = *length;
  out.state.remaining = *length;
  if (*length <= std::numeric_limits<DWORD>::max()) {
    out.total_length = static_cast<DWORD>(*length);
  } else {
    // Too long for the send call's 32-bit total: the length goes in a header.
    headers.push_back({"Content-Length", fmt::format("{}", *length)});
    out.total_length = WINHTTP_IGNORE_REQUEST_TOTAL_LENGTH;
  }
  return out;
}

std::expected<std::size_t, HttpError> WinHttpRequest::read_piece(UploadState& upload, std::uint8_t* buffer,
                                                                 std::size_t size) {
  if (auto* cursor = std::get_if<UploadState::BytesCursor>(&upload.source)) {
    const std::size_t available = cursor->bytes ? cursor->bytes->size() - cursor->position : 0;
    const std::size_t n = std::min(size, available);
    if (n > 0) std::memcpy(buffer, cursor->bytes->data() + cursor->position, n);
    cursor->position += n;
    return n;
  }
  if (auto* reader = std::get_if<std::unique_ptr<client::Reader>>(&upload.source)) {
    std::expected<std::size_t, client::ReadError> read = 0;
    const bool ran = run_caller_code("a request body stream", [&] {
      read = (*reader)->read(std::span<std::uint8_t>(buffer, size));
    });
    if (!ran) return std::unexpected(HttpError::transport("the request body stream failed"));
    if (!read) return std::unexpected(HttpError::transport(read.error().message));
    return std::min(*read, size);
  }
  return 0;
}

void WinHttpRequest::send_next_piece() {
  {
    std::lock_guard lock(state_mutex_);
    if (!sink_) return;
  }
  enum class Next { Write, Receive, Fail } next = Next::Receive;
  std::optional<HttpError> error;
  {
    std::lock_guard lock(upload_mutex_);
    std::size_t n = 0;
    if (!upload_.body_finished) {
      const std::size_t piece = upload_.sized && upload_.remaining < kUploadPieceSize
                                    ? static_cast<std::size_t>(upload_.remaining)
                                    : kUploadPieceSize;
      client::Bytes buffer(piece, 0);
      if (piece > 0) {
        auto read = read_piece(upload_, buffer.data(), piece);
        if (!read) error = std::move(read.error());
        else n = *read;
      }
      if (!error && upload_.sized) {
        if (n == 0 && upload_.remaining > 0) {
          error = HttpError::transport("the request body ended before its declared length");
        } else {
          upload_.remaining -= n;
        }
      }
      if (!error) {
        upload_.last_write_size = n;
        if (n > 0) {
          buffer.resize(n);
          if (upload_.sized) {
            upload_.pending = std::move(buffer);
          } else {
            const std::string size_line = fmt::format("{:X}\r\n", n);
            upload_.pending.assign(size_line.begin(), size_line.end());
            upload_.pending.insert(upload_.pending.end(), buffer.begin(), buffer.end());
            upload_.pending.push_back('\r');
            upload_.pending.push_back('\n');
          }
          next = Next::Write;
        }
      }
    }
    if (error) {
      next = Next::Fail;
    } else if (next != Next::Write) {
      upload_.body_finished = true;
      upload_.last_write_size = 0;
      if (chunked_ && !upload_.terminator_written) {
        upload_.terminator_written = true;
        static constexpr char kTerminator[] = "0\r\n\r\n";
        upload_.pending.assign(kTerminator, kTerminator + 5);
        next = Next::Write;
      }
    }
  }
  switch (next) {
    case Next::Fail:
      return fail(std::move(*error));
    case Next::Write: {
      // The pending bytes stay untouched until this write completes.
      const std::uint8_t* data = upload_.pending.data();
      const auto size = static_cast<DWORD>(upload_.pending.size());
      if (!functions().WinHttpWriteData(handles_.request, data, size, nullptr)) fail(last_winhttp_error());
      return;
    }
    case Next::Receive:
      if (!functions().WinHttpReceiveResponse(handles_.request, nullptr)) fail(last_winhttp_error());
      return;
  }
}

void WinHttpRequest::on_write_complete() {
  std::uint64_t written;
  std::uint64_t sent;
  std::optional<std::uint64_t> total;
  {
    std::lock_guard lock(upload_mutex_);
    upload_.bytes_sent += upload_.last_write_size;
    written = upload_.last_write_size;
    sent = upload_.bytes_sent;
    total = upload_.total;
  }
  if (written > 0) deliver(client::ProgressEvent{total, sent});
  send_next_piece();
}

}  // namespace orv_part_http::transport
