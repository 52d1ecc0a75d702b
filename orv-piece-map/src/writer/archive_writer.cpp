/*
 * Builds PMTiles archives in memory: a fixed header, a root directory, metadata, leaf directories
 * and tile data. pack_archive shares equal contents and sizes the leaves itself, while
 * pmtiles_archive lays tiles out exactly as its spec asks. Both collect entries and tile bytes
 * first, have directories() encode the entries, and leave the section offsets to assemble(), since
 * those depend on the encoded sizes.
 */
#include "orv/piece_map/writer/archive_writer.hpp"

#include <cmath>
#include <cstring>

#include "orv/piece_map/writer/gzip_writer.hpp"

namespace orv_piece_map::writer {
namespace {

// Writes the low `width` bytes, least significant first, over bytes that must already exist: the
// index is not checked.
void put_le(Bytes& b, std::size_t at, std::uint64_t v, int width) {
  for (int i = 0; i < width; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Degrees are stored as signed 32-bit counts of 1e-7 degree: -180 becomes -1800000000, which fits,
// and the unsigned cast keeps its two's complement bits.
void put_degrees(Bytes& b, std::size_t at, double degrees) {
  put_le(b, at, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(degrees * 1e7))), 4);
}

// Code 2 is gzip; any other code passes the data through unchanged.
Bytes compress(std::uint8_t code, const Bytes& data) { return code == 2 ? gzip(data) : data; }

void append(Bytes& to, const Bytes& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

// Places the sections after the header in the order root, metadata, leaves,
// tile data, so that a small root and metadata share the first read.
Bytes assemble(source::PmtilesHeader header, const Bytes& root, const Bytes& metadata, const Bytes& leaves,
               std::size_t padding, const Bytes& tile_data) {
  // Each offset is the previous section's offset plus its length, so these lines must run in order
  // and match the order of the appends below. The padding lies between leaves and tile data and
  // belongs to neither length.
  header.root_dir_offset = source::kPmtilesHeaderSize;
  header.root_dir_length = root.size();
  header.metadata_offset = header.root_dir_offset + root.size();
  header.metadata_length = metadata.size();
  header.leaf_dirs_offset = header.metadata_offset + metadata.size();
  header.leaf_dirs_length = leaves.size();
  header.tile_data_offset = header.leaf_dirs_offset + leaves.size() + padding;
  header.tile_data_length = tile_data.size();
  Bytes archive = header_bytes(header);
  append(archive, root);
  append(archive, metadata);
  append(archive, leaves);
  archive.insert(archive.end(), padding, 0);
  append(archive, tile_data);
  return archive;
}

struct Directories {
  Bytes root, leaves;
};

// The root points to leaves of `leaf_entries` entries each (0: no leaves).
Directories directories(const std::vector<RawEntry>& entries, std::size_t leaf_entries, std::uint8_t compression) {
  // Without leaves the root holds the tile entries themselves.
  if (leaf_entries == 0) return {compress(compression, directory_bytes(entries)), {}};
  Directories out;
  std::vector<RawEntry> pointers;
  for (std::size_t i = 0; i < entries.size(); i += leaf_entries) {
    const auto first = entries.begin() + static_cast<std::ptrdiff_t>(i);
    // The last chunk may be shorter: 10 entries in leaves of 4 give chunks of 4, 4 and 2.
    const std::vector<RawEntry> chunk(first, first + static_cast<std::ptrdiff_t>(std::min(leaf_entries, entries.size() - i)));
    const Bytes leaf = compress(compression, directory_bytes(chunk));
    // A run length of 0 marks an entry as a pointer to a leaf. Its offset counts from the start of
    // the leaf section, so it must be read before the leaf is appended, and its length is that of
    // the compressed leaf.
    pointers.push_back({chunk.front().tile_id, out.leaves.size(), static_cast<std::uint32_t>(leaf.size()), 0});
    append(out.leaves, leaf);
  }
  out.root = compress(compression, directory_bytes(pointers));
  return out;
}

}  // namespace

// The offsets are the fixed PMTiles layout. The last field ends at byte 127, so kPmtilesHeaderSize
// must be no smaller than that.
Bytes header_bytes(const source::PmtilesHeader& h) {
  Bytes b(source::kPmtilesHeaderSize, 0);
  std::memcpy(b.data(), "PMTiles", 7);
  b[7] = h.version;
  put_le(b, 8, h.root_dir_offset, 8);
  put_le(b, 16, h.root_dir_length, 8);
  put_le(b, 24, h.metadata_offset, 8);
  put_le(b, 32, h.metadata_length, 8);
  put_le(b, 40, h.leaf_dirs_offset, 8);
  put_le(b, 48, h.leaf_dirs_length, 8);
  put_le(b, 56, h.tile_data_offset, 8);
  put_le(b, 64, h.tile_data_length, 8);
  put_le(b, 72, h.addressed_tiles_count, 8);
  put_le(b, 80, h.tile_entries_count, 8);
  put_le(b, 88, h.tile_contents_count, 8);
  b[96] = h.clustered ? 1 : 0;
  b[97] = h.internal_compression;
  b[98] = h.tile_compression;
  b[99] = h.tile_type;
  b[100] = h.min_zoom;
  b[101] = h.max_zoom;
  put_degrees(b, 102, h.min_lon);
  put_degrees(b, 106, h.min_lat);
  put_degrees(b, 110, h.max_lon);
  put_degrees(b, 114, h.max_lat);
  b[118] = h.center_zoom;
  put_degrees(b, 119, h.center_lon);
  put_degrees(b, 123, h.center_lat);
  return b;
}

// Fields are written column by column, not entry by entry: the count, then the ids, run lengths,
// lengths and offsets.
Bytes directory_bytes(const std::vector<RawEntry>& entries) {
  ProtoWriter w;
  w.varint(entries.size());
  std::uint64_t last = 0;
  for (const auto& e : entries) {
    // Ids are stored as differences, so 5, 6, 9 becomes 5, 1, 3. Entries must come in ascending id
    // order, or the unsigned difference wraps.
    w.varint(e.tile_id - last);
    last = e.tile_id;
  }
  for (const auto& e : entries) w.varint(e.run_length);
  for (const auto& e : entries) w.varint(e.length);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // An offset of 0 means "right after the previous entry's bytes"; others are stored plus one to
    // keep 0 free. Offsets 0 and 10 with a first length of 10 are written as 1 and 0.
    const bool follows = i > 0 && entries[i].offset == entries[i - 1].offset + entries[i - 1].length;
    w.varint(follows ? 0 : entries[i].offset + 1);
  }
  return w.out;
}

std::expected<Bytes, std::string> pack_archive(const PackInput& input) {
  // The map's reader refuses a directory of no entries as damaged, so an
  // archive of no tiles would not open.
  if (input.tiles.empty()) return std::unexpected("no tiles to pack");
  // Tiles go in id order; a content seen before is pointed at again, and a
  // tile equal to the one before it with the next id lengthens that entry's
  // run (the oceans at every zoom).
  Bytes tile_data;
  std::vector<RawEntry> entries;
  std::map<Bytes, std::uint64_t> offsets;
  const Bytes* previous = nullptr;
  std::uint64_t addressed = 0;
  for (const auto& [id, bytes] : input.tiles) {
    if (bytes.empty()) return std::unexpected("tile id " + std::to_string(id) + " is empty");
    ++addressed;
    // With equal bytes at ids 5, 6 and 8, id 6 extends the entry to run 2; 5 + 2 is not 8, so id 8
    // gets an entry of its own at the same offset.
    if (previous && *previous == bytes && entries.back().tile_id + entries.back().run_length == id) {
      ++entries.back().run_length;
      continue;
    }
    // The current size of tile_data is where a new content will start; for a known content
    // try_emplace keeps the earlier offset.
    const auto [known, fresh] = offsets.try_emplace(bytes, tile_data.size());
    if (fresh) append(tile_data, bytes);
    entries.push_back({id, known->second, static_cast<std::uint32_t>(bytes.size()), 1});
    // Points at the map's own key, which stays in place as later contents are inserted.
    previous = &known->first;
  }

  // Everything in the root when it fits in the first read; otherwise leaves,
  // doubling their size until the root of pointers fits.
  const std::size_t root_room = kRootReadSize - source::kPmtilesHeaderSize;
  Directories dirs = directories(entries, 0, 2);
  // Ends because once a leaf holds all the entries the root is a single pointer. The floor of 1
  // matters: doubling 0 would go nowhere, and 0 means no leaves.
  for (std::size_t leaf = std::max<std::size_t>(input.min_leaf_entries, 1); dirs.root.size() > root_room; leaf *= 2)
    dirs = directories(entries, leaf, 2);

  source::PmtilesHeader header;
  header.addressed_tiles_count = addressed;
  header.tile_entries_count = entries.size();
  header.tile_contents_count = offsets.size();
  // Holds because new contents are appended in id order, and any other entry points back to bytes
  // already written.
  header.clustered = true;
  header.internal_compression = 2;
  header.tile_compression = input.tile_compression;
  header.tile_type = 1;
  header.min_zoom = input.min_zoom;
  header.max_zoom = input.max_zoom;
  header.min_lon = input.min_lon;
  header.min_lat = input.min_lat;
  header.max_lon = input.max_lon;
  header.max_lat = input.max_lat;
  header.center_zoom = input.min_zoom;
  header.center_lon = (input.min_lon + input.max_lon) / 2;
  header.center_lat = (input.min_lat + input.max_lat) / 2;
  const Bytes metadata = gzip(Bytes(input.metadata.begin(), input.metadata.end()));
  return assemble(header, dirs.root, metadata, dirs.leaves, 0, tile_data);
}

// Gives every tile its own entry and its own copy of the bytes, even when contents repeat. Empty
// metadata stays at zero bytes instead of becoming a gzip stream of nothing.
Bytes pmtiles_archive(const ArchiveSpec& spec) {
  Bytes tile_data;
  std::vector<RawEntry> entries;
  for (const auto& [id, bytes] : spec.tiles) {
    entries.push_back({id, tile_data.size(), static_cast<std::uint32_t>(bytes.size()), 1});
    append(tile_data, bytes);
  }
  const Directories dirs = directories(entries, spec.leaf_size, spec.internal_compression);
  const Bytes metadata = spec.metadata.empty()
                             ? Bytes()
                             : compress(spec.internal_compression, Bytes(spec.metadata.begin(), spec.metadata.end()));
  source::PmtilesHeader header;
  header.internal_compression = spec.internal_compression;
  header.tile_compression = spec.tile_compression;
  header.tile_type = spec.tile_type;
  header.min_zoom = spec.min_zoom;
  header.max_zoom = spec.max_zoom;
  header.min_lon = -180;
  header.min_lat = -85;
  header.max_lon = 180;
  header.max_lat = 85;
  return assemble(header, dirs.root, metadata, dirs.leaves, spec.padding, tile_data);
}

// Overwrites an eight-byte little-endian field in a finished archive, such as the root offset at
// 8. Running past the end throws std::out_of_range, after the bytes that fit have been changed.
void set_header_field(Bytes& archive, std::size_t at, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) archive.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace orv_piece_map::writer
