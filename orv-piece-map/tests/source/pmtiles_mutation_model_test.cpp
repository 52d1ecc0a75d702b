// A small archive with gzipped directories, leaves, metadata and tiles,
// damaged by seed (see support/mutation.hpp) and with header fields set to
// values that overflow offsets and lengths, opened and read at every tile
// of its zooms: each open and each fetch gives the archive, a tile, no tile
// or the reader's error, never a crash, a read out of bounds (run under the
// sanitizers in CI) or a read without end.

#include <gtest/gtest.h>

#include "orv/testing/model_seeds.hpp"
#include "support/memory_archive.hpp"
#include "support/mutation.hpp"
#include "support/proto_writer.hpp"

namespace pmtiles_mutation {
namespace {

using namespace orv_piece_map;
using namespace orv_piece_map::source;
using namespace orv_piece_map::testing;

Bytes small_archive() {
  ArchiveSpec spec;
  for (std::uint64_t id = 0; id <= 6; ++id) spec.tiles[id] = gzip(Bytes(3 + id, static_cast<std::uint8_t>(id)));
  spec.metadata = R"({"attribution":"© Test","vector_layers":[{"id":"a","fields":{"n":"Number"}}]})";
  spec.internal_compression = 2;
  spec.tile_compression = 2;
  spec.max_zoom = 2;
  spec.leaf_size = 3;
  return pmtiles_archive(spec);
}

// The header's 64-bit fields, from the root directory's offset to the tile
// contents count, set to a value that breaks their arithmetic.
void break_header_field(Mutator& mutator, Bytes& archive) {
  if (archive.size() < kPmtilesHeaderSize) return;
  const std::uint64_t values[] = {0, 1, archive.size(), archive.size() + 1, 1ull << 32, 1ull << 63, ~0ull - 1, ~0ull};
  set_header_field(archive, 8 * (1 + mutator.below(11)), values[mutator.below(std::size(values))]);
}

bool is_reader_error(const MapError& error) {
  const std::string text = error.to_string();
  return text.starts_with("invalid: PMTiles") || text.starts_with("invalid: gzip: ") ||
         text.starts_with("unsupported: PMTiles") || text == "memory.pmtiles answered 416";
}

TEST(PmtilesMutationModel, DamagedArchivesOpenAndReadOrFailWithTheReadersError) {
  const Bytes archive = small_archive();
  {
    MemoryArchive sound(archive);
    auto source = sound.open();
    ASSERT_TRUE(source) << source.error().to_string();
    ASSERT_EQ(MemoryArchive::fetch(*source, {1, 1, 1}).value(), Bytes(3 + tile_id(1, 1, 1), 3));
  }
  std::size_t opened = 0;
  const auto ran = orv::testing::for_each_model_seed(1, 1500, [&](std::uint64_t seed) {
    Mutator mutator(seed);
    Bytes damaged = seed % 4 == 0 ? archive : mutator.mutate(archive);
    if (seed % 4 == 0 || mutator.below(4) == 0) break_header_field(mutator, damaged);
    MemoryArchive file(damaged);
    auto source = file.open();
    if (!source) {
      EXPECT_TRUE(is_reader_error(source.error())) << source.error().to_string();
      return;
    }
    ++opened;
    for (std::uint8_t z = 0; z <= 3; ++z)
      for (std::uint32_t x = 0; x < (1u << z); ++x)
        for (std::uint32_t y = 0; y < (1u << z); ++y) {
          const auto tile = MemoryArchive::fetch(*source, {z, x, y});
          if (!tile) {
            EXPECT_TRUE(is_reader_error(tile.error())) << tile.error().to_string();
          }
        }
    // An open (header, root, metadata) and 85 fetches, each of at most four
    // leaves or three and the tile.
    EXPECT_LE(file.ranges.size(), 3 + 85 * 4u);
  });
  // Damage past the header and root is read by the fetches, so some opens
  // must succeed for the model to reach it.
  if (orv::testing::seeds_tell_shares(ran)) {
    EXPECT_GT(opened, ran / 10);
  }
}

}  // namespace
}  // namespace pmtiles_mutation
