/*
 * Reads the binary parts of a PMTiles version 3 archive. The header gives the offsets and
 * compression codes, decompress_archive_data unpacks a directory and parse_directory turns it into
 * entries. To find a tile, tile_id maps its z, x and y to a number and find_entry searches the
 * entries for it. That search relies on the ascending ids parse_directory produces.
 */
#include "orv/piece_map/source/pmtiles_format.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "../mvt/varint.hpp"
#include "orv/piece_map/source/gzip.hpp"

namespace orv_piece_map::source {
namespace {

std::uint64_t le64(const std::uint8_t* p) {
  std::uint64_t v = 0;
  // Starts at the highest byte, so the result does not depend on the host's byte order: 01 02
  // followed by zeros gives 513.
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

double degrees(const std::uint8_t* p) {
  // The bytes are joined as unsigned, so the top shift cannot overflow, and then read as signed:
  // -1224000000 becomes -122.4 degrees.
  const auto raw = static_cast<std::int32_t>(p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
                                             (std::uint32_t{p[3]} << 24));
  return raw / 1e7;
}

MapError directory_error(const char* message) {
  return MapError::invalid(std::string("PMTiles directory: ") + message);
}

}  // namespace

std::expected<PmtilesHeader, MapError> parse_pmtiles_header(std::span<const std::uint8_t> b) {
  // This one check covers every fixed offset below; the last field read ends at byte 126.
  if (b.size() < kPmtilesHeaderSize) return std::unexpected(MapError::invalid("PMTiles: header shorter than 127 bytes"));
  if (std::memcmp(b.data(), "PMTiles", 7) != 0) return std::unexpected(MapError::invalid("PMTiles: bad magic"));
  if (b[7] != 3) return std::unexpected(MapError::unsupported("PMTiles version " + std::to_string(b[7])));
  // Codes 0 to 4 pass, including brotli and zstd, which are refused only when data has to be
  // unpacked.
  for (std::uint8_t code : {b[97], b[98]})
    if (code >= 5) return std::unexpected(MapError::invalid("PMTiles: compression " + std::to_string(code)));
  PmtilesHeader h;
  h.version = b[7];
  const std::uint8_t* p = b.data();
  h.root_dir_offset = le64(p + 8);
  h.root_dir_length = le64(p + 16);
  h.metadata_offset = le64(p + 24);
  h.metadata_length = le64(p + 32);
  h.leaf_dirs_offset = le64(p + 40);
  h.leaf_dirs_length = le64(p + 48);
  h.tile_data_offset = le64(p + 56);
  h.tile_data_length = le64(p + 64);
  h.addressed_tiles_count = le64(p + 72);
  h.tile_entries_count = le64(p + 80);
  h.tile_contents_count = le64(p + 88);
  h.clustered = p[96] == 1;
  h.internal_compression = p[97];
  h.tile_compression = p[98];
  h.tile_type = p[99];
  h.min_zoom = p[100];
  h.max_zoom = p[101];
  h.min_lon = degrees(p + 102);
  h.min_lat = degrees(p + 106);
  h.max_lon = degrees(p + 110);
  h.max_lat = degrees(p + 114);
  h.center_zoom = p[118];
  h.center_lon = degrees(p + 119);
  h.center_lat = degrees(p + 123);
  return h;
}

std::expected<std::vector<std::uint8_t>, MapError> decompress_archive_data(std::uint8_t code,
                                                                           std::span<const std::uint8_t> bytes) {
  switch (static_cast<Compression>(code)) {
    case Compression::None: return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    case Compression::Gzip: return read_gzip_member(bytes);
    case Compression::Unknown:
      // With no declared compression the first two bytes decide: gzip data is unpacked, anything
      // else is copied as it is.
      if (looks_gzipped(bytes)) return read_gzip_member(bytes);
      return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    case Compression::Brotli: return std::unexpected(MapError::unsupported("PMTiles brotli compression"));
    case Compression::Zstd: return std::unexpected(MapError::unsupported("PMTiles zstd compression"));
  }
  // Reached by codes that match no enumerator, since the cast accepts any byte.
  return std::unexpected(MapError::invalid("PMTiles: compression " + std::to_string(code)));
}

// The directory is stored by column: all ids, then all run lengths, lengths and offsets. The four
// loops must therefore run in this order, each going on where the last one stopped.
std::expected<std::vector<DirectoryEntry>, MapError> parse_directory(std::span<const std::uint8_t> bytes,
                                                                     std::size_t max_entries) {
  std::size_t pos = 0;
  const char* failure = nullptr;
  // Returns 0 on failure and sets failure, so every call must be followed by a check before the
  // value is used.
  const auto varint = [&]() -> std::uint64_t {
    const auto value = mvt::read_varint_at(bytes, pos);
    if (value) return *value;
    failure = value.error() == mvt::VarintFault::Truncated ? "truncated" : "varint too long";
    return 0;
  };

  const std::uint64_t count = varint();
  if (failure) return std::unexpected(directory_error(failure));
  // Every entry takes at least four bytes, so the count is bounded by the
  // directory's size before anything is allocated.
  if (count < 1 || count > bytes.size() / 4) return std::unexpected(directory_error("entry count does not fit the directory"));
  // The message is a temporary, but it lives until the whole expression ends, and directory_error
  // copies it into its own string.
  if (count > max_entries)
    return std::unexpected(directory_error(("more than " + std::to_string(max_entries) + " entries").c_str()));
  std::vector<DirectoryEntry> entries(static_cast<std::size_t>(count));
  std::uint64_t id = 0;
  for (auto& entry : entries) {
    const std::uint64_t delta = varint();
    if (failure) return std::unexpected(directory_error(failure));
    // Ids are stored as differences: 5, 1, 3 gives 5, 6, 9. Being unsigned, they can never go
    // down, and comparing against the room left avoids the overflow it tests for.
    if (delta > std::numeric_limits<std::uint64_t>::max() - id) return std::unexpected(directory_error("tile id overflow"));
    id += delta;
    entry.tile_id = id;
  }
  for (auto& entry : entries) {
    const std::uint64_t run = varint();
    if (failure) return std::unexpected(directory_error(failure));
    if (run > std::numeric_limits<std::uint32_t>::max()) return std::unexpected(directory_error("run length too large"));
    entry.run_length = static_cast<std::uint32_t>(run);
  }
  for (auto& entry : entries) {
    const std::uint64_t length = varint();
    if (failure) return std::unexpected(directory_error(failure));
    if (length > std::numeric_limits<std::uint32_t>::max()) return std::unexpected(directory_error("length too large"));
    if (length == 0) return std::unexpected(directory_error("entry length 0"));
    entry.length = static_cast<std::uint32_t>(length);
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::uint64_t v = varint();
    if (failure) return std::unexpected(directory_error(failure));
    // Offsets are stored plus one, and 0 means "right after the previous entry". Stored values 1
    // and 0 with a first length of 100 give offsets 0 and 100. The first entry has nothing before
    // it, so 0 is an error there.
    if (v > 0) {
      entries[i].offset = v - 1;
    } else if (i == 0) {
      return std::unexpected(directory_error("offset 0 for the first entry"));
    } else if (entries[i - 1].offset > std::numeric_limits<std::uint64_t>::max() - entries[i - 1].length) {
      return std::unexpected(directory_error("offset overflow"));
    } else {
      entries[i].offset = entries[i - 1].offset + entries[i - 1].length;
    }
  }
  return entries;
}

std::uint64_t tile_id(std::uint8_t z, std::uint32_t x32, std::uint32_t y32) {
  if (z == 0) return 0;
  // Capped at 31 because a zoom of 32 would shift a 64-bit value by 64, which is undefined.
  const unsigned zoom = std::min<unsigned>(z, 31);
  // The number of tiles in all lower zooms, where this zoom's ids begin: (16 - 1) / 3 = 5 for zoom
  // 2.
  std::uint64_t base = ((std::uint64_t{1} << (2 * zoom)) - 1) / 3;
  std::uint64_t x = x32, y = y32, position = 0;
  for (std::uint64_t s = std::uint64_t{1} << (zoom - 1); s > 0; s >>= 1) {
    const std::uint64_t rx = (x & s) ? 1 : 0;
    const std::uint64_t ry = (y & s) ? 1 : 0;
    // Each quadrant holds s * s tiles, and the expression numbers them along a Hilbert curve. At
    // zoom 1 the tiles (0, 0), (0, 1), (1, 1) and (1, 0) get ids 1, 2, 3 and 4.
    position += s * s * ((3 * rx) ^ ry);
    if (ry == 0) {
      if (rx == 1) {
        // x still holds bit s, so this wraps below zero, but later rounds test only lower bits,
        // and those come out flipped as needed: s = 2 and x = 3 leave low bit 0.
        x = s - 1 - x;
        y = s - 1 - y;
      }
      std::swap(x, y);
    }
  }
  return base + position;
}

// Returns the last entry whose id is not above the wanted one, or null if there is none. Among ids
// 5, 6 and 9, 7 finds 6 and 4 finds nothing. The entry need not cover the id, so the caller has to
// check its run length. The pointer refers into the vector and lasts only while that is unchanged.
const DirectoryEntry* find_entry(const std::vector<DirectoryEntry>& entries, std::uint64_t id) {
  auto it = std::upper_bound(entries.begin(), entries.end(), id,
                             [](std::uint64_t v, const DirectoryEntry& e) { return v < e.tile_id; });
  if (it == entries.begin()) return nullptr;
  return &*std::prev(it);
}

}  // namespace orv_piece_map::source
