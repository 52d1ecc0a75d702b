/*
 * Encodes protobuf wire format and, on top of it, the messages of a Mapbox vector tile.
 * ProtoWriter appends to `out` and returns itself so calls chain; a nested message is finished
 * first and then embedded as a length-prefixed field, so tiles are built from features up through
 * layers.
 */
#include "orv/piece_map/writer/proto_writer.hpp"

#include <bit>

namespace orv_piece_map::writer {

// Seven bits per byte, lowest first, with the high bit set on all but the last: 300 becomes AC 02,
// and 0 still takes one byte.
ProtoWriter& ProtoWriter::varint(std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(v));
  return *this;
}

ProtoWriter& ProtoWriter::raw(std::span<const std::uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
  return *this;
}

ProtoWriter& ProtoWriter::bytes_field(std::uint64_t field, std::span<const std::uint8_t> bytes) {
  return key(field, 2).varint(bytes.size()).raw(bytes);
}

ProtoWriter& ProtoWriter::string_field(std::uint64_t field, std::string_view text) {
  return bytes_field(field, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

ProtoWriter& ProtoWriter::fixed32_field(std::uint64_t field, float v) {
  key(field, 5);
  const auto bits = std::bit_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  return *this;
}

ProtoWriter& ProtoWriter::fixed64_field(std::uint64_t field, double v) {
  key(field, 1);
  const auto bits = std::bit_cast<std::uint64_t>(v);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  return *this;
}

ProtoWriter& ProtoWriter::packed_field(std::uint64_t field, const std::vector<std::uint32_t>& values) {
  // The length prefix counts bytes, not values, and varints differ in width, so the values are
  // encoded apart first.
  ProtoWriter inner;
  for (auto v : values) inner.varint(v);
  return bytes_field(field, inner.out);
}

// Interleaves signs so small magnitudes stay short as varints: 0, -1, 1, -2 become 0, 1, 2, 3. The
// right shift gives all ones for a negative value.
std::uint32_t zigzag32(std::int32_t v) {
  return (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31);
}

Bytes feature_message(std::optional<std::uint64_t> id, const std::vector<std::uint32_t>& tags, int type,
                      const std::vector<std::uint32_t>& geometry) {
  ProtoWriter w;
  if (id) w.varint_field(1, *id);
  if (!tags.empty()) w.packed_field(2, tags);
  w.varint_field(3, static_cast<std::uint64_t>(type));
  if (!geometry.empty()) w.packed_field(4, geometry);
  return w.out;
}

Bytes string_value(std::string_view text) { return ProtoWriter().string_field(1, text).out; }
Bytes double_value(double v) { return ProtoWriter().fixed64_field(3, v).out; }
Bytes sint_value(std::int64_t v) {
  return ProtoWriter().varint_field(6, (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63)).out;
}

// Feature tags refer to keys and values by position, so both lists must be written in the order
// given.
Bytes layer_message(const LayerSpec& layer) {
  ProtoWriter w;
  w.varint_field(15, layer.version.value_or(2));
  w.string_field(1, layer.name);
  for (const auto& f : layer.features) w.bytes_field(2, f);
  for (const auto& k : layer.keys) w.string_field(3, k);
  for (const auto& v : layer.values) w.bytes_field(4, v);
  if (layer.extent) w.varint_field(5, *layer.extent);
  return w.out;
}

Bytes tile_message(const std::vector<Bytes>& layers) {
  ProtoWriter w;
  for (const auto& l : layers) w.bytes_field(3, l);
  return w.out;
}

}  // namespace orv_piece_map::writer
