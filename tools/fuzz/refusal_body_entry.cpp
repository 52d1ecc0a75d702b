// Fuzz entry for the platform module's reading of the answer a server
// refuses a WebSocket upgrade with: its head, then its body framed by a
// length, by chunks or by the end of the connection. The first byte picks
// the status code. Besides "never crash": the body is read as a stream, so
// bytes fed in pieces of any size give what the same bytes fed at once give
// (the error, the end and the payload), and the payload is never longer
// than the bytes that framed it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "entry_support.hpp"
#include "refusal_body.hpp"

using orv_winhttp_module::RefusalBody;

namespace {

using orv_fuzz::bytes_of;

constexpr long kStatuses[] = {403, 404, 200, 500, 204, 304, 100, 426};

struct Read {
  bool framed = false;
  DWORD error = 0;
  bool done = false;
  std::string payload;
  friend bool operator==(const Read&, const Read&) = default;
};

Read read(long status, std::string_view head, std::string_view body, std::size_t piece) {
  Read out;
  auto framing = RefusalBody::framed_by(status, head);
  if (!framing) {
    out.error = framing.error();
    return out;
  }
  out.framed = true;
  for (std::size_t at = 0; at < body.size() && !out.error; at += piece)
    out.error = framing->feed(body.substr(at, piece), out.payload);
  if (!out.error) out.error = framing->end_of_stream();
  out.done = framing->done();
  return out;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  return {
      bytes_of("\x00HTTP/1.1 403 Forbidden\r\nContent-Length: 5\r\n\r\nnope!extra"),
      bytes_of("\x01HTTP/1.1 404 Not Found\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nnone\r\n0\r\nX: y\r\n\r\n"),
      bytes_of("\x02HTTP/1.1 200 OK\r\nContent-Length: 4, 4\r\n\r\nbody"),
      bytes_of("\x03HTTP/1.1 500 Oops\r\nTransfer-Encoding: gzip\r\nContent-Length: 2\r\n\r\nto the end"),
      bytes_of("\x04HTTP/1.1 204 No Content\r\nContent-Length: 9\r\n\r\n"),
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const long status = kStatuses[data[0] % std::size(kStatuses)];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t blank = text.find("\r\n\r\n");
  const std::string_view head = blank == std::string_view::npos ? text : text.substr(0, blank + 4);
  const std::string_view body = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 4);
  const Read whole = read(status, head, body, body.empty() ? 1 : body.size());
  for (const std::size_t piece : {1, 2, 7})
    if (read(status, head, body, piece) != whole) orv_fuzz::fail("a body read in pieces differs from the whole");
  if (whole.payload.size() > body.size()) orv_fuzz::fail("the payload is longer than its framing");
  if (whole.framed && !whole.error && !whole.done) orv_fuzz::fail("a body read without error did not end");
  return 0;
}
