#pragma once
// The PMTiles version 3 archive format as this reader takes it: the 127-byte
// header, varint directories, compression codes and Hilbert-curve tile ids.

#include <cstdint>
#include <expected>
#include <limits>
#include <span>
#include <vector>

#include "orv/piece_map/map_error.hpp"

namespace orv_piece_map::source {

inline constexpr std::size_t kPmtilesHeaderSize = 127;

enum class Compression : std::uint8_t { Unknown = 0, None = 1, Gzip = 2, Brotli = 3, Zstd = 4 };

struct PmtilesHeader {
  std::uint8_t version = 3;
  std::uint64_t root_dir_offset = 0, root_dir_length = 0;
  std::uint64_t metadata_offset = 0, metadata_length = 0;
  std::uint64_t leaf_dirs_offset = 0, leaf_dirs_length = 0;
  std::uint64_t tile_data_offset = 0, tile_data_length = 0;
  std::uint64_t addressed_tiles_count = 0, tile_entries_count = 0, tile_contents_count = 0;
  bool clustered = false;
  std::uint8_t internal_compression = 0, tile_compression = 0, tile_type = 0;
  std::uint8_t min_zoom = 0, max_zoom = 0;
  double min_lon = 0, min_lat = 0, max_lon = 0, max_lat = 0;  // degrees
  std::uint8_t center_zoom = 0;
  double center_lon = 0, center_lat = 0;
};

struct DirectoryEntry {
  std::uint64_t tile_id = 0;
  std::uint64_t offset = 0;
  std::uint32_t length = 0;
  std::uint32_t run_length = 0;  // 0: the entry points to a leaf directory
  friend bool operator==(const DirectoryEntry&, const DirectoryEntry&) = default;
};

std::expected<PmtilesHeader, MapError> parse_pmtiles_header(std::span<const std::uint8_t> bytes);
std::expected<std::vector<std::uint8_t>, MapError> decompress_archive_data(std::uint8_t code,
                                                                           std::span<const std::uint8_t> bytes);
// A directory of more than `max_entries` entries is refused before any is read.
std::expected<std::vector<DirectoryEntry>, MapError> parse_directory(
    std::span<const std::uint8_t> bytes, std::size_t max_entries = std::numeric_limits<std::size_t>::max());
// (4^z - 1) / 3 plus the position of (x, y) on the Hilbert curve of order z.
std::uint64_t tile_id(std::uint8_t z, std::uint32_t x, std::uint32_t y);
// The last entry whose tile id is at most `id`, by bisection.
const DirectoryEntry* find_entry(const std::vector<DirectoryEntry>& entries, std::uint64_t id);

}  // namespace orv_piece_map::source
