// A style holding every kind of value the reader takes, damaged by seed
// (support/json_mutation.hpp), over a tile its layers draw
// (support/every_field_style.hpp), decoded as the view decodes a fetched
// tile (filters warmed for the style) and drawn both ways the view draws: a
// raster tile and the label pass. Whatever damage the reader takes must draw
// without a crash, a read out of bounds (run under the sanitizers in CI) or
// work out of proportion.

#include <gtest/gtest.h>

#include <memory>

#include "orv/json/parse.hpp"
#include "orv/piece_map/render/item_text.hpp"
#include "orv/piece_map/render/raster_tile.hpp"
#include "orv/piece_map/style/style.hpp"
#include "orv/piece_map_canvas/render/decode_job.hpp"
#include "orv/testing/model_seeds.hpp"
#include "support/every_field_style.hpp"
#include "support/json_mutation.hpp"
#include "support/label_pass.hpp"

namespace orv_piece_map_canvas::view::damaged_style {
namespace {

using namespace orv_piece_map::testing;
using orv_piece_map::camera::TileId;
using orv_piece_map::render::SpriteSheet;
using SharedStyle = std::shared_ptr<const orv_piece_map::style::MapStyle>;

std::shared_ptr<const SpriteSheet> sprite() {
  auto sheet = std::make_shared<SpriteSheet>();
  sheet->index.insert("water", {0, 0, 16, 16, 1});
  sheet->index.insert("lake-11", {16, 0, 11, 11, 2});
  sheet->image.emplace(7, orv_core::ImageInfo{64, 64}, std::weak_ptr<orv_core::image::ImageState>{});
  return sheet;
}

TEST(DamagedStyleModel, DamagedStylesDrawWithinBounds) {
  const orv_json::Value document = orv_json::parse(kEveryFieldStyle).value();
  const Bytes tile_bytes = every_field_style_tile();
  const auto sheet = sprite();
  std::size_t drawn = 0;
  const auto ran = orv::testing::for_each_model_seed(1, 150, [&](std::uint64_t seed) {
    JsonMutator mutator(seed, kStyleOperatorNames);
    auto read = orv_piece_map::style::parse_style(mutator.mutate(document));
    if (!read) return;
    ++drawn;
    const SharedStyle style = std::make_shared<const orv_piece_map::style::MapStyle>(std::move(*read));
    const TileId id{2, 1, 1};
    const auto tile = render::decode_tile_job({tile_bytes, "v", style, id});
    ASSERT_TRUE(tile) << tile.error().to_string();
    for (const double zoom : {2.0, 3.5, 22.0}) {
      const auto raster = orv_piece_map::render::render_raster_tile(style, id, zoom, {{"v", *tile}}, sheet);
      // A dozen features over eight layers: far fewer items than this.
      EXPECT_LT(raster.items.size(), 20000u);
      EXPECT_LT(testing::label_pass(style, "v", *tile, zoom, sheet).items.size(), 20000u);
    }
  });
  // Damage the reader takes is what reaches the drawing: about one style in
  // six, which a run of 150 seeds from anywhere holds above one in twenty
  // (one in ten it missed from some first seeds).
  if (orv::testing::seeds_tell_shares(ran)) {
    EXPECT_GT(drawn, ran / 20);
  }
}

}  // namespace
}  // namespace orv_piece_map_canvas::view::damaged_style
