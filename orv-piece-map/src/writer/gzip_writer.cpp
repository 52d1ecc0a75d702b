#include "orv/piece_map/writer/gzip_writer.hpp"

#include <zlib.h>

namespace orv_piece_map::writer {
namespace {

void put_le32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

Bytes gzip(std::span<const std::uint8_t> data) {
  // zlib writes the raw deflate stream; the header and trailer are ours, so
  // no field depends on the clock or the build machine.
  Bytes out = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 2, 0xFF};
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  const std::size_t header = out.size();
  out.resize(header + deflateBound(&stream, data.size()));
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data() + header;
  stream.avail_out = static_cast<uInt>(out.size() - header);
  deflate(&stream, Z_FINISH);
  out.resize(header + stream.total_out);
  deflateEnd(&stream);
  put_le32(out, static_cast<std::uint32_t>(crc32(0L, data.data(), static_cast<uInt>(data.size()))));
  put_le32(out, static_cast<std::uint32_t>(data.size()));
  return out;
}

}  // namespace orv_piece_map::writer
