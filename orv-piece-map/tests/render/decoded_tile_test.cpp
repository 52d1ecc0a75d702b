#include <gtest/gtest.h>

#include "orv/piece_map/render/decoded_tile.hpp"

namespace orv_piece_map::render {
namespace {

using symbol::SymbolInstance;

// The labels a tile keeps count toward the memory a tile cache bounds: a
// dense tile's labels, laid out again at every quarter zoom level, may
// take more than its layers.
TEST(DecodedTile, CachedLabelsCountTowardItsBytes) {
  const DecodedTile tile(TileId{14, 1, 2}, {});
  const std::size_t empty = tile.bytes();
  int builds = 0;
  const auto labels = [&] {
    ++builds;
    SymbolInstance label;
    label.text.emplace().lines = {std::string(100, 'a')};
    return std::vector<SymbolInstance>(1000, label);
  };
  tile.symbols(0, 56, false, labels);
  const std::size_t one_key = tile.bytes() - empty;
  EXPECT_GE(one_key, 1000 * (sizeof(SymbolInstance) + 100));
  tile.symbols(0, 56, false, labels);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(tile.bytes() - empty, one_key) << "a cache hit adds nothing";
  tile.symbols(0, 57, false, labels);
  EXPECT_EQ(tile.bytes() - empty, 2 * one_key);
}

}  // namespace
}  // namespace orv_piece_map::render
