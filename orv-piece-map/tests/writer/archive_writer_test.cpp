/*
 * Packs small and large tile sets into archives in memory, opens them through the reader and
 * checks both the header counts and the tiles that come back. Input tiles are keyed by tile id, so
 * the packer meets them in curve order, which is what lets equal neighbours become one run. Other
 * tests cover the gzip members that tiles are stored as, and the inputs that packing refuses with
 * an error.
 */
#include "orv/piece_map/writer/archive_writer.hpp"

#include <gtest/gtest.h>

#include "orv/piece_map/source/gzip.hpp"
#include "orv/piece_map/writer/gzip_writer.hpp"
#include "support/memory_archive.hpp"

namespace {

using namespace orv_piece_map::writer;
using orv_piece_map::camera::TileId;
using orv_piece_map::source::tile_id;
using orv_piece_map::testing::MemoryArchive;

Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

TEST(GzipWriterTest, MembersHaveAFixedHeaderAndReadBack) {
  for (const Bytes& data : {Bytes{}, text("tiles tiles tiles"), Bytes(100000, 7)}) {
    const Bytes member = gzip(data);
    EXPECT_EQ(Bytes(member.begin(), member.begin() + 10), (Bytes{0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 2, 0xFF}));
    EXPECT_EQ(orv_piece_map::source::read_gzip_member(member).value(), data);
    // Equal data must give an equal member, or repeated tiles could not be recognised as the same
    // content and packs would not be repeatable.
    EXPECT_EQ(gzip(data), member);
  }
}

TEST(ArchiveWriterTest, RunsAndSharedContentsReadBackTileByTile) {
  // In curve order: 0/0/0, then the zoom 1 tiles (0,0) (0,1) (1,1) (1,0).
  const std::vector<std::pair<TileId, std::string>> tiles = {
      {{0, 0, 0}, "land"}, {{1, 0, 0}, "ocean"}, {{1, 0, 1}, "ocean"}, {{1, 1, 1}, "ocean"}, {{1, 1, 0}, "land"}};
  PackInput input;
  input.metadata = R"({"attribution":"Made with care"})";
  input.max_zoom = 1;
  for (const auto& [tile, body] : tiles) input.tiles[tile_id(tile.z, tile.x, tile.y)] = gzip(text(body));

  MemoryArchive memory{pack_archive(input).value()};
  const auto archive = memory.open();
  ASSERT_TRUE(archive) << archive.error().to_string();
  // This comes before any tile is fetched, so the count covers opening alone.
  EXPECT_EQ(memory.ranges.size(), 1u) << "header, root and metadata come with the first read";
  const auto& header = (*archive)->header();
  EXPECT_EQ(header.addressed_tiles_count, 5u);
  // The ids are 0 for land, 1 to 3 for ocean and 4 for land. The two lands are not neighbours, so
  // they stay separate entries although their bytes are stored once.
  EXPECT_EQ(header.tile_entries_count, 3u) << "the three oceans are one run";
  EXPECT_EQ(header.tile_contents_count, 2u) << "the second land points at the first";
  EXPECT_TRUE(header.clustered);
  EXPECT_EQ(header.internal_compression, 2);
  EXPECT_EQ(header.tile_compression, 2);
  EXPECT_EQ(header.leaf_dirs_length, 0u);
  EXPECT_EQ((*archive)->attribution(), "Made with care");
  for (const auto& [tile, body] : tiles) {
    const auto bytes = MemoryArchive::fetch(*archive, tile);
    ASSERT_TRUE(bytes && *bytes) << int(tile.z) << "/" << tile.x << "/" << tile.y;
    EXPECT_EQ(**bytes, text(body));
  }
  // A tile that is not there is a successful fetch holding nothing, not an error.
  EXPECT_EQ(MemoryArchive::fetch(*archive, {2, 0, 0}).value(), std::nullopt);
  EXPECT_EQ(pack_archive(input).value(), memory.file) << "the same input packs to the same bytes";
}

// A directory has at least one entry and an entry at least one byte, so no
// tiles and an empty tile have no place in an archive: one holding them
// would not open at all.
TEST(ArchiveWriterTest, WhatNoArchiveCanHoldIsRefusedRatherThanPackedIntoOneThatCannotOpen) {
  struct Case {
    std::map<std::uint64_t, bool> tiles;  // tile id -> whether it has bytes
    std::string error;
  };
  // Id 4 is tile 1/1/0: one id for zoom 0, then the fourth place on the zoom 1 curve.
  const Case cases[] = {
      {{}, "no tiles to pack"},
      {{{tile_id(0, 0, 0), true}, {tile_id(1, 1, 0), false}}, "tile id 4 is empty"},
  };
  for (const Case& c : cases) {
    for (const std::uint8_t compression : {1, 2}) {
      PackInput input;
      input.tile_compression = compression;
      input.max_zoom = 1;
      // An unfilled tile stays without bytes even under gzip, since gzipping nothing would yield a
      // member that has some.
      for (const auto& [id, filled] : c.tiles)
        input.tiles[id] = !filled ? Bytes{} : compression == 2 ? gzip(text("land")) : text("land");
      const auto packed = pack_archive(input);
      ASSERT_FALSE(packed) << c.error << ", compression " << int(compression);
      EXPECT_EQ(packed.error(), c.error) << "compression " << int(compression);
    }
  }
  // One tile is enough.
  PackInput one;
  // Only the tiles are set, so this also relies on the defaults of PackInput suiting one gzipped
  // tile at zoom 0.
  one.tiles[tile_id(0, 0, 0)] = gzip(text("land"));
  MemoryArchive memory{pack_archive(one).value()};
  const auto archive = memory.open();
  ASSERT_TRUE(archive) << archive.error().to_string();
  EXPECT_EQ(MemoryArchive::fetch(*archive, {0, 0, 0}).value(), text("land"));
}

TEST(ArchiveWriterTest, LargeDirectoriesMoveIntoLeavesAndTheRootStaysInTheFirstRead) {
  // Tiles of uneven sizes at uneven ids, so the directory does not shrink
  // to nothing when compressed.
  PackInput input;
  input.tile_compression = 1;
  input.max_zoom = 8;
  std::uint64_t id = 0, state = 12345;
  std::vector<std::uint64_t> ids;
  for (int i = 0; i < 20000; ++i) {
    // Unsigned overflow wraps by definition, so the sequence is the same on every run and
    // platform.
    state = state * 6364136223846793005u + 1442695040888963407u;
    // The top two bits add 0 to 3, so ids grow by 1 to 4 and end at 80000 at most, below the 87381
    // ids that zooms 0 to 8 hold.
    id += 1 + (state >> 62);
    ids.push_back(id);
    input.tiles[id] = Bytes(1 + (state >> 33) % 300, static_cast<std::uint8_t>(i));
  }
  MemoryArchive memory{pack_archive(input).value()};
  const auto archive = memory.open();
  ASSERT_TRUE(archive) << archive.error().to_string();
  const auto& header = (*archive)->header();
  EXPECT_GT(header.leaf_dirs_length, 0u);
  EXPECT_LE(header.root_dir_offset + header.root_dir_length, kRootReadSize);
  // Neighbouring tiles differ in their fill byte, so no two merge into a run and each keeps its
  // own entry.
  EXPECT_EQ(header.tile_entries_count, 20000u);
  // Every tile of every leaf reads back; each leaf is read once.
  std::size_t checked = 0;
  for (std::uint8_t z = 0; z <= 8 && checked < ids.size(); ++z) {
    for (std::uint32_t x = 0; x < (1u << z); ++x)
      for (std::uint32_t y = 0; y < (1u << z); ++y) {
        // The walk covers whole zooms, so the gaps between packed ids are fetched as well and must
        // come back empty.
        const auto it = input.tiles.find(tile_id(z, x, y));
        const auto bytes = MemoryArchive::fetch(*archive, {z, x, y});
        ASSERT_TRUE(bytes) << bytes.error().to_string();
        if (it == input.tiles.end()) {
          EXPECT_EQ(*bytes, std::nullopt);
          continue;
        }
        ASSERT_TRUE(*bytes);
        EXPECT_EQ(**bytes, it->second);
        ++checked;
      }
  }
  // Without this count, a walk that missed some of the packed tiles would still pass.
  EXPECT_EQ(checked, ids.size());
  // Rounded up division: 20000 entries at 4096 to a leaf fill four leaves and part of a fifth.
  EXPECT_EQ((*archive)->cached_leaves(), (20000u + 4095) / 4096);
}

}  // namespace
