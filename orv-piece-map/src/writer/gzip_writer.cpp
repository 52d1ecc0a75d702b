#include "orv/piece_map/writer/gzip_writer.hpp"

#include <zlib.h>

#include <limits>
#include <new>
#include <stdexcept>

namespace orv_piece_map::writer {
namespace {

void put_le32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

Bytes gzip(std::span<const std::uint8_t> data) {
  // zlib writes the raw deflate stream; the header and trailer are ours, so
  // no field depends on the clock or the build machine.
  // One call compresses the whole input, so its size must fit zlib's count.
  if (data.size() > std::numeric_limits<uInt>::max()) throw std::length_error("gzip: input over 4 GiB");
  Bytes out = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 2, 0xFF};
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::bad_alloc();
  const std::size_t header = out.size();
  out.resize(header + deflateBound(&stream, data.size()));
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data() + header;
  stream.avail_out = static_cast<uInt>(out.size() - header);
  // The output has room for the bound, so anything but the stream's end is
  // a failure, never a short write to report as a whole tile.
  const int finished = deflate(&stream, Z_FINISH);
  out.resize(header + stream.total_out);
  deflateEnd(&stream);
  if (finished != Z_STREAM_END) throw std::runtime_error("gzip: deflate failed");
  put_le32(out, static_cast<std::uint32_t>(crc32(0L, data.data(), static_cast<uInt>(data.size()))));
  put_le32(out, static_cast<std::uint32_t>(data.size()));
  return out;
}

}  // namespace orv_piece_map::writer
