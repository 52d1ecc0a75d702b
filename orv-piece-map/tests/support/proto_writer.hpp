#pragma once
// Test support: writes Protocol Buffers wire data, vector tiles, gzip members
// and PMTiles archives, so tests build exactly the bytes they need —
// malformed ones included.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv_piece_map::testing {

using Bytes = std::vector<std::uint8_t>;

struct ProtoWriter {
  Bytes out;

  ProtoWriter& varint(std::uint64_t v);
  ProtoWriter& key(std::uint64_t field, int wire_type) { return varint((field << 3) | wire_type); }
  ProtoWriter& raw(std::span<const std::uint8_t> bytes);
  ProtoWriter& varint_field(std::uint64_t field, std::uint64_t v) { return key(field, 0).varint(v); }
  ProtoWriter& bytes_field(std::uint64_t field, std::span<const std::uint8_t> bytes);
  ProtoWriter& string_field(std::uint64_t field, std::string_view text);
  ProtoWriter& fixed32_field(std::uint64_t field, float v);
  ProtoWriter& fixed64_field(std::uint64_t field, double v);
  ProtoWriter& packed_field(std::uint64_t field, const std::vector<std::uint32_t>& values);
};

std::uint32_t zigzag32(std::int32_t v);
// Geometry command integer: id in the low three bits, count above.
inline std::uint32_t command(std::uint32_t id, std::uint32_t count) { return (count << 3) | id; }

// A feature message: optional id, tags, type and geometry integers.
Bytes feature_message(std::optional<std::uint64_t> id, const std::vector<std::uint32_t>& tags, int type,
                      const std::vector<std::uint32_t>& geometry);
// A value message holding one string.
Bytes string_value(std::string_view text);
Bytes double_value(double v);

struct LayerSpec {
  std::string name = "layer";
  std::vector<std::string> keys;
  std::vector<Bytes> values;  // value messages
  std::vector<Bytes> features;  // feature messages
  std::optional<std::uint32_t> extent;
  std::optional<std::uint32_t> version;
};
Bytes layer_message(const LayerSpec& layer);
Bytes tile_message(const std::vector<Bytes>& layers);

Bytes gzip(std::span<const std::uint8_t> data);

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

// A directory in the archive's varint form from ready entries.
struct RawEntry {
  std::uint64_t tile_id, offset;
  std::uint32_t length, run_length;
};
Bytes directory_bytes(const std::vector<RawEntry>& entries);

}  // namespace orv_piece_map::testing
