// Fuzz entry for the platform module's reading of chunked upload framing,
// which a caller's writes arrive in when the body's length is unknown.
// Besides "never crash": the framing is read as a stream, so bytes fed in
// pieces of any size must give what the same bytes fed at once give (the
// verdict, the end and the payload), and a well-framed body reads back to
// the payload it framed.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "entry_support.hpp"
#include "handles.hpp"

using orv_winhttp_module::ChunkDecoder;

namespace {

using orv_fuzz::bytes_of;

struct Decoded {
  bool ok = true;
  bool finished = false;
  std::string payload;
  friend bool operator==(const Decoded&, const Decoded&) = default;
};

Decoded decode(const std::uint8_t* data, std::size_t size, std::size_t piece) {
  ChunkDecoder decoder;
  Decoded out;
  for (std::size_t at = 0; at < size && out.ok; at += piece) {
    out.ok = decoder.feed(data + at, std::min(piece, size - at), out.payload);
  }
  out.finished = decoder.finished();
  return out;
}

std::string framed(const std::vector<std::string>& chunks) {
  std::string out;
  char size[24];
  for (const std::string& chunk : chunks) {
    std::snprintf(size, sizeof size, "%zX\r\n", chunk.size());
    out += size + chunk + "\r\n";
  }
  return out + "0\r\n\r\n";
}

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  return {
      bytes_of(framed({"hello", " ", "world"})),
      bytes_of(framed({std::string(300, 'x'), "\r\n"})),
      bytes_of(framed({})),
      bytes_of("00000000000000a\r\n0123456789\r\n0\r\n\r\n"),
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Decoded whole = decode(data, size, size ? size : 1);
  for (const std::size_t piece : {1, 2, 5})
    if (decode(data, size, piece) != whole) orv_fuzz::fail("framing read in pieces differs from the whole");
  if (whole.payload.size() > size) orv_fuzz::fail("the payload is longer than its framing");
  if (whole.ok && whole.finished) {
    const std::string again = framed({whole.payload});
    if (decode(reinterpret_cast<const std::uint8_t*>(again.data()), again.size(), again.size()).payload != whole.payload)
      orv_fuzz::fail("a payload framed again does not read back");
  }
  return 0;
}
