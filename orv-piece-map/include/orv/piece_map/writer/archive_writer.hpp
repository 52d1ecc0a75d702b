#pragma once
// Writes PMTiles version 3 archives: `pack_archive` lays out a real archive
// (root directory within the first 16 KiB, leaf directories when needed,
// runs of identical tiles, shared contents), `pmtiles_archive` the odd ones
// tests need (given leaf sizes, padding, any compression codes).

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <vector>

#include "orv/piece_map/source/pmtiles_format.hpp"
#include "orv/piece_map/writer/proto_writer.hpp"

namespace orv_piece_map::writer {

// The 127-byte header of `header`, every field little-endian as read back.
Bytes header_bytes(const source::PmtilesHeader& header);

// A directory in the archive's varint form from ready entries.
struct RawEntry {
  std::uint64_t tile_id, offset;
  std::uint32_t length, run_length;
};
Bytes directory_bytes(const std::vector<RawEntry>& entries);

// Readers fetch the first 16 KiB at once; header and root must fit in it.
inline constexpr std::size_t kRootReadSize = 16384;

struct PackInput {
  std::map<std::uint64_t, Bytes> tiles;  // tile id -> bytes, already compressed as `tile_compression`
  std::string metadata = "{}";           // JSON
  std::uint8_t tile_compression = 2;
  std::uint8_t min_zoom = 0, max_zoom = 0;
  double min_lon = -180, min_lat = -85.0511287, max_lon = 180, max_lat = 85.0511287;
  // Leaves hold at least this many entries; tests lower it to force leaves.
  std::size_t min_leaf_entries = 4096;
};
// Directories and metadata are gzipped. A directory holds at least one
// entry and an entry at least one byte, so no tiles ("no tiles to pack") and
// an empty tile ("tile id {} is empty") are refused.
std::expected<Bytes, std::string> pack_archive(const PackInput& input);

struct ArchiveSpec {
  std::map<std::uint64_t, Bytes> tiles = {{0, {0x74}}};  // tile id -> bytes (already compressed as stated)
  std::string metadata = "{}";            // empty: no metadata
  std::uint8_t internal_compression = 1;
  std::uint8_t tile_compression = 1;
  std::uint8_t tile_type = 1;
  std::uint8_t min_zoom = 0, max_zoom = 14;
  std::size_t leaf_size = 0;  // >0: root points to leaves of this many entries
  std::size_t padding = 0;    // bytes of filler before the tile data (to pass the first 16 KiB)
};
Bytes pmtiles_archive(const ArchiveSpec& spec);
// Overwrites the archive header's 64-bit field at byte `at` (8: the root
// directory's offset, 16: its length, ...), for archives whose header lies.
void set_header_field(Bytes& archive, std::size_t at, std::uint64_t value);

}  // namespace orv_piece_map::writer
