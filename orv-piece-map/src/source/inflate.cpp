/*
 * Expands a raw deflate stream chunk by chunk and reports how much input it used, which lets a
 * caller find data that follows the stream. Once the decompressor has started, every way out must
 * call inflateEnd to release its memory.
 */
#include "orv/piece_map/source/inflate.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace orv_piece_map::source {

std::expected<Inflated, std::string> inflate_raw(std::span<const std::uint8_t> data, std::size_t limit) {
  z_stream stream{};
  // Negative window bits mean raw deflate, with no zlib header or checksum, and a 32 KiB window.
  if (inflateInit2(&stream, -15) != Z_OK) return std::unexpected("cannot start the decompressor");
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(std::min<std::size_t>(data.size(), UINT32_MAX));
  Inflated out;
  std::array<std::uint8_t, 64 * 1024> chunk{};
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    stream.next_out = chunk.data();
    stream.avail_out = static_cast<uInt>(chunk.size());
    status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) {
      // Z_BUF_ERROR means no progress was possible; the output chunk is empty on each call, so it
      // is input that ran out.
      const std::string reason = status == Z_BUF_ERROR ? "the deflate stream is truncated"
                                 : stream.msg          ? stream.msg
                                                       : "corrupt deflate data";
      inflateEnd(&stream);
      return std::unexpected(reason);
    }
    const std::size_t produced = chunk.size() - stream.avail_out;
    // Checked before appending, so the result never grows past the limit.
    if (out.bytes.size() + produced > limit) {
      inflateEnd(&stream);
      return std::unexpected("output larger than " + std::to_string(limit) + " bytes");
    }
    out.bytes.insert(out.bytes.end(), chunk.data(), chunk.data() + produced);
    if (status == Z_OK && stream.avail_in == 0 && produced == 0) {
      inflateEnd(&stream);
      return std::unexpected("the deflate stream is truncated");
    }
  }
  out.consumed = data.size() - stream.avail_in;
  inflateEnd(&stream);
  return out;
}

}  // namespace orv_piece_map::source
