#include "orv/piece_map/render/sprite.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "orv/json/parse.hpp"

namespace orv_piece_map::render {
namespace {

SpriteIndex index_of(std::string_view json) { return parse_sprite_index(orv_json::parse(json).value()).value(); }

TEST(SpriteIndex, UsableEntriesAreKeptAndTheRestSkipped) {
  EXPECT_EQ(index_of("{}").size(), 0u);
  EXPECT_EQ(parse_sprite_index(orv_json::parse("[]").value()).error().to_string(),
            "invalid: sprite index is not an object");
  const SpriteIndex index = index_of(R"({
    "plain": {"x": 1, "y": 2, "width": 3, "height": 4},
    "retina": {"x": -5, "y": 0.5, "width": 32, "height": 32, "pixelRatio": 2},
    "text width": {"x": 0, "y": 0, "width": "3", "height": 4},
    "no height": {"x": 0, "y": 0, "width": 3},
    "number": 7,
    "array": [1, 2, 3, 4]})");
  EXPECT_EQ(index.size(), 2u);
  EXPECT_EQ(index.get("plain"), (SpriteImage{1, 2, 3, 4, 1}));
  EXPECT_EQ(index.get("retina"), (SpriteImage{-5, 0.5, 32, 32, 2}));
  EXPECT_EQ(index.get("Plain"), std::nullopt) << "names are exact";
}

TEST(SpriteIndex, ImagesThatCannotBeDrawnAreNotFound) {
  SpriteIndex index;
  const double inf = INFINITY, nan = NAN;
  const std::pair<const char*, SpriteImage> refused[] = {
      {"ratio 0", {0, 0, 8, 8, 0}},      {"negative ratio", {0, 0, 8, 8, -1}}, {"NaN ratio", {0, 0, 8, 8, nan}},
      {"zero width", {0, 0, 0, 8, 1}},   {"negative height", {0, 0, 8, -8, 1}}, {"infinite width", {0, 0, inf, 8, 1}},
      {"NaN position", {nan, 0, 8, 8, 1}},
  };
  for (const auto& [name, image] : refused) {
    index.insert(name, image);
    EXPECT_EQ(index.get(name), std::nullopt) << name;
  }
  EXPECT_EQ(index.size(), std::size(refused)) << "kept, but never handed out";
}

}  // namespace
}  // namespace orv_piece_map::render
