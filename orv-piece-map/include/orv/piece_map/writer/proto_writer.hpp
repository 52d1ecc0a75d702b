#pragma once
// Writes Protocol Buffers wire data and vector tile messages: the tile
// builder's output, and the exact bytes tests need, malformed ones included.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv_piece_map::writer {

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
// Value messages holding one string, one double or one signed integer.
Bytes string_value(std::string_view text);
Bytes double_value(double v);
Bytes sint_value(std::int64_t v);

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

}  // namespace orv_piece_map::writer
