#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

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

// Style layers find their source layer by name; a tile naming a layer twice
// serves the first, as a scan from the front would, also among a great
// many layers.
TEST(DecodedTile, LayersAreFoundByNameFirstOfANameFirst) {
  std::vector<mvt::TileLayer> layers;
  for (const char* name : {"roads", "water", "", "roads", "Water", "water"}) layers.push_back({.name = name});
  for (int i = 0; i < 5000; ++i) layers.push_back({.name = "filler " + std::to_string(i % 2500)});
  const DecodedTile tile(TileId{3, 1, 1}, std::move(layers));
  const struct {
    std::string_view name;
    int position;  // -1: none
  } cases[] = {{"roads", 0}, {"water", 1}, {"", 2}, {"Water", 4}, {"filler 7", 13},
               {"filler 2499", 6 + 2499}, {"road", -1}, {"waters", -1}, {"filler 2500", -1}};
  for (const auto& c : cases) {
    const mvt::TileLayer* found = tile.layer(c.name);
    if (c.position < 0) {
      EXPECT_EQ(found, nullptr) << c.name;
    } else {
      ASSERT_NE(found, nullptr) << c.name;
      EXPECT_EQ(found, &tile.layers()[c.position]) << c.name;
    }
  }
  EXPECT_EQ(DecodedTile(TileId{0, 0, 0}, {}).layer(""), nullptr);
}

}  // namespace
}  // namespace orv_piece_map::render
