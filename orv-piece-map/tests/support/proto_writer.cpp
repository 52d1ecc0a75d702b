/*
 * Encodes protobuf fields, vector tile messages and whole PMTiles archives into byte vectors.
 * ProtoWriter appends to its own buffer and returns itself, so calls chain; nested messages are
 * finished first and then copied in behind their length. The archive builder lays out tile data
 * and directories before the header, since the header holds their final sizes. Tag indexes,
 * geometry and types are written as given, without a check that they fit together.
 */
#include "proto_writer.hpp"

#include <zlib.h>

#include <bit>
#include <cstring>

namespace orv_piece_map::testing {

ProtoWriter& ProtoWriter::varint(std::uint64_t v) {
  // Seven bits go out at a time, lowest first, with the top bit set on all but the last byte: 300
  // becomes AC 02. Zero still takes one byte.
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
  // Shifting fixes the order as little-endian on any host: 1.0f gives 00 00 80 3F.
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
  // The prefix counts bytes, not values, so they are encoded apart first: {1, 300} has length 3.
  ProtoWriter inner;
  for (auto v : values) inner.varint(v);
  return bytes_field(field, inner.out);
}

std::uint32_t zigzag32(std::int32_t v) {
  // The right shift spreads the sign bit into a mask that flips negatives, so small steps either
  // way stay short: 1 gives 2, -1 gives 1.
  return (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31);
}

Bytes feature_message(std::optional<std::uint64_t> id, const std::vector<std::uint32_t>& tags, int type,
                      const std::vector<std::uint32_t>& geometry) {
  ProtoWriter w;
  // The test is for presence, so an id of 0 is written.
  if (id) w.varint_field(1, *id);
  if (!tags.empty()) w.packed_field(2, tags);
  w.varint_field(3, static_cast<std::uint64_t>(type));
  if (!geometry.empty()) w.packed_field(4, geometry);
  return w.out;
}

Bytes string_value(std::string_view text) { return ProtoWriter().string_field(1, text).out; }
Bytes double_value(double v) { return ProtoWriter().fixed64_field(3, v).out; }

Bytes layer_message(const LayerSpec& layer) {
  ProtoWriter w;
  w.varint_field(15, layer.version.value_or(2));
  w.string_field(1, layer.name);
  for (const auto& f : layer.features) w.bytes_field(2, f);
  // Order is kept and repeats are not merged, because feature tags point at keys and values by
  // position.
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

Bytes gzip(std::span<const std::uint8_t> data) {
  z_stream stream{};
  // Adding 16 to the window bits of 15 asks zlib for a gzip wrapper instead of a zlib one.
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY);
  // The bound depends on the stream's settings, so it follows the init; it leaves room for one
  // deflate call to finish.
  Bytes out(deflateBound(&stream, data.size()) + 32);
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

void set_header_field(Bytes& archive, std::size_t at, std::uint64_t value) {
  // Uses at(), so a field running past the end throws, after any bytes that did fit were
  // overwritten.
  for (int i = 0; i < 8; ++i) archive.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

Bytes directory_bytes(const std::vector<RawEntry>& entries) {
  ProtoWriter w;
  w.varint(entries.size());
  std::uint64_t last = 0;
  for (const auto& e : entries) {
    // Ids are stored as differences, so entries must come in ascending order: 5, 7, 12 is written
    // as 5, 2, 5.
    w.varint(e.tile_id - last);
    last = e.tile_id;
  }
  for (const auto& e : entries) w.varint(e.run_length);
  for (const auto& e : entries) w.varint(e.length);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Zero means "right after the previous entry", so real offsets are stored plus one. Offsets 0
    // and 10 with a first length of 10 are written as 1, 0.
    const bool follows = i > 0 && entries[i].offset == entries[i - 1].offset + entries[i - 1].length;
    w.varint(follows ? 0 : entries[i].offset + 1);
  }
  return w.out;
}

namespace {

void put_le(Bytes& b, std::size_t at, std::uint64_t v, int width) {
  for (int i = 0; i < width; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Codes other than 2 leave the data as it is.
Bytes compress(std::uint8_t code, const Bytes& data) { return code == 2 ? gzip(data) : data; }

}  // namespace

Bytes pmtiles_archive(const ArchiveSpec& spec) {
  Bytes tile_data;
  std::vector<RawEntry> entries;
  for (const auto& [id, bytes] : spec.tiles) {
    // The offset is taken before the bytes are appended and counts from the start of the tile
    // data. Tiles are stored as passed in; tile_compression only goes into the header.
    entries.push_back({id, tile_data.size(), static_cast<std::uint32_t>(bytes.size()), 1});
    tile_data.insert(tile_data.end(), bytes.begin(), bytes.end());
  }
  Bytes root, leaves;
  if (spec.leaf_size > 0) {
    std::vector<RawEntry> pointers;
    for (std::size_t i = 0; i < entries.size(); i += spec.leaf_size) {
      std::vector<RawEntry> chunk(entries.begin() + static_cast<std::ptrdiff_t>(i),
                                  entries.begin() + static_cast<std::ptrdiff_t>(std::min(i + spec.leaf_size, entries.size())));
      Bytes leaf = compress(spec.internal_compression, directory_bytes(chunk));
      // A run length of 0 marks a pointer to a leaf, and its offset counts from the start of the
      // leaves. Five tiles with a leaf_size of 2 give leaves of 2, 2 and 1.
      pointers.push_back({chunk.front().tile_id, leaves.size(), static_cast<std::uint32_t>(leaf.size()), 0});
      leaves.insert(leaves.end(), leaf.begin(), leaf.end());
    }
    root = compress(spec.internal_compression, directory_bytes(pointers));
  } else {
    root = compress(spec.internal_compression, directory_bytes(entries));
  }
  const Bytes metadata = spec.metadata.empty()
                             ? Bytes()
                             : compress(spec.internal_compression, Bytes(spec.metadata.begin(), spec.metadata.end()));

  Bytes archive(127, 0);
  std::memcpy(archive.data(), "PMTiles", 7);
  archive[7] = 3;
  const std::uint64_t root_offset = 127;
  const std::uint64_t metadata_offset = root_offset + root.size();
  const std::uint64_t leaves_offset = metadata_offset + metadata.size();
  // Padding opens a gap between the leaves and the tile data; the same number of zeros is inserted
  // below.
  const std::uint64_t data_offset = leaves_offset + leaves.size() + spec.padding;
  put_le(archive, 8, root_offset, 8);
  put_le(archive, 16, root.size(), 8);
  put_le(archive, 24, metadata_offset, 8);
  put_le(archive, 32, metadata.size(), 8);
  put_le(archive, 40, leaves_offset, 8);
  put_le(archive, 48, leaves.size(), 8);
  put_le(archive, 56, data_offset, 8);
  put_le(archive, 64, tile_data.size(), 8);
  archive[97] = spec.internal_compression;
  archive[98] = spec.tile_compression;
  archive[99] = spec.tile_type;
  archive[100] = spec.min_zoom;
  archive[101] = spec.max_zoom;
  // Bounds in degrees times ten million, west, south, east, north: -180, -85, 180, 85. The cast
  // keeps the two's complement bits of the negatives.
  put_le(archive, 102, static_cast<std::uint32_t>(-1800000000), 4);
  put_le(archive, 106, static_cast<std::uint32_t>(-850000000), 4);
  put_le(archive, 110, 1800000000, 4);
  put_le(archive, 114, 850000000, 4);
  // Sections must be appended in the order the offsets above were summed.
  archive.insert(archive.end(), root.begin(), root.end());
  archive.insert(archive.end(), metadata.begin(), metadata.end());
  archive.insert(archive.end(), leaves.begin(), leaves.end());
  archive.insert(archive.end(), spec.padding, 0);
  archive.insert(archive.end(), tile_data.begin(), tile_data.end());
  return archive;
}

}  // namespace orv_piece_map::testing
