#pragma once
// Reads one gzip member (tiles and archive data are often served gzipped).

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "orv/piece_map/map_error.hpp"

namespace orv_piece_map::source {

// The expanded bytes of the first member; errors read "gzip: {}".
// The trailer's CRC-32 and length are checked, so corrupt data is refused.
std::expected<std::vector<std::uint8_t>, MapError> read_gzip_member(std::span<const std::uint8_t> data);

// True when the data begins with the gzip magic bytes 0x1F 0x8B.
bool looks_gzipped(std::span<const std::uint8_t> data);

}  // namespace orv_piece_map::source
