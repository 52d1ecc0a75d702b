#include "orv/piece_map/source/gzip.hpp"

#include <zlib.h>

#include <cstring>

#include "orv/piece_map/source/inflate.hpp"

namespace orv_piece_map::source {
namespace {

MapError gzip_error(const std::string& message) { return MapError::invalid("gzip: " + message); }

constexpr std::uint8_t kExtra = 4, kName = 8, kComment = 16, kHeaderCrc = 2;
// Bits 5 to 7 are reserved: a member that sets one may carry a field a
// reader cannot skip, so it is refused rather than misread.
constexpr std::uint8_t kReservedFlags = 0xE0;

std::uint32_t read_le32(const std::uint8_t* p) {
  return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

}  // namespace

bool looks_gzipped(std::span<const std::uint8_t> data) {
  return data.size() >= 2 && data[0] == 0x1F && data[1] == 0x8B;
}

std::expected<std::vector<std::uint8_t>, MapError> read_gzip_member(std::span<const std::uint8_t> data) {
  if (data.size() < 18 || !looks_gzipped(data)) return std::unexpected(gzip_error("not a gzip member"));
  if (data[2] != 8) return std::unexpected(gzip_error("compression method is not deflate"));
  const std::uint8_t flags = data[3];
  if (flags & kReservedFlags) return std::unexpected(gzip_error("reserved header flags set"));
  // Sizes are compared as header + n > size, never size - header, so a large
  // XLEN cannot wrap the arithmetic and read past the end.
  std::size_t header = 10;
  if (flags & kExtra) header = 12 + (data[10] | (std::size_t{data[11]} << 8));
  for (std::uint8_t text_flag : {kName, kComment}) {
    if (!(flags & text_flag)) continue;
    if (header > data.size()) return std::unexpected(gzip_error("truncated header"));
    const void* zero = std::memchr(data.data() + header, 0, data.size() - header);
    if (!zero) return std::unexpected(gzip_error("unterminated header string"));
    header = static_cast<const std::uint8_t*>(zero) - data.data() + 1;
  }
  if (flags & kHeaderCrc) header += 2;
  if (header + 8 > data.size()) return std::unexpected(gzip_error("truncated header"));

  auto inflated = inflate_raw(data.subspan(header, data.size() - header - 8));
  if (!inflated) return std::unexpected(gzip_error("inflate failed: " + inflated.error()));
  // The trailer follows the deflate stream: CRC-32 then the length modulo 2^32.
  const std::size_t trailer = header + inflated->consumed;  // within the data: see the subspan above
  const std::uint32_t crc = read_le32(data.data() + trailer);
  const std::uint32_t size = read_le32(data.data() + trailer + 4);
  const auto& bytes = inflated->bytes;
  const auto actual_crc = static_cast<std::uint32_t>(
      crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
  if (crc != actual_crc || size != static_cast<std::uint32_t>(bytes.size()))
    return std::unexpected(gzip_error("checksum mismatch"));
  return std::move(inflated->bytes);
}

}  // namespace orv_piece_map::source
