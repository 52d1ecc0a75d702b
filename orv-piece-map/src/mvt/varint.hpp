#pragma once
// Base-128 varints, as tiles and archive directories both write them: seven
// bits a byte, the low ones first, a set top bit where more follow, ten
// bytes at the most.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>

namespace orv_piece_map::mvt {

enum class VarintFault : std::uint8_t { Truncated, TooLong };

// The varint that starts at `pos`, which moves past the bytes read. Of a
// tenth byte only the low bit is left for the value.
inline std::expected<std::uint64_t, VarintFault> read_varint_at(std::span<const std::uint8_t> data,
                                                               std::size_t& pos) {
  std::uint64_t value = 0;
  for (int k = 0; k < 9; ++k) {
    if (pos >= data.size()) return std::unexpected(VarintFault::Truncated);
    const std::uint8_t byte = data[pos++];
    value |= std::uint64_t{byte & 0x7Fu} << (7 * k);
    if (!(byte & 0x80)) return value;
  }
  if (pos >= data.size()) return std::unexpected(VarintFault::Truncated);
  const std::uint8_t last = data[pos++];
  if (last & 0x80) return std::unexpected(VarintFault::TooLong);
  return value | (std::uint64_t{last & 1u} << 63);
}

}  // namespace orv_piece_map::mvt
