// The raster grid of a frame: exact blits, ancestor parts and child
// quarters standing in, the queue nearest to the centre first, and the
// cache bound that keeps visible and painting rasters.

#include <gtest/gtest.h>

#include "orv/piece_map_canvas/view/map_view.hpp"

namespace orv_piece_map_canvas::view {
namespace {

using orv_piece_map::camera::CoverEntry;
using orv_spec::DrawItem;

CanvasImage image(std::uint64_t id, std::uint32_t side) {
  return CanvasImage(id, orv_core::ImageInfo{side, side}, {});
}

SharedTile decoded(TileId id) {
  return std::make_shared<const orv_piece_map::render::DecodedTile>(id, std::vector<orv_piece_map::mvt::TileLayer>{});
}

RasterEntry painted(TileId from, std::uint64_t id, std::uint32_t side = 1024, std::uint64_t used = 0) {
  return {{{"s", from}}, image(id, side), used, false};
}

std::vector<const DrawItem::Image*> images(const orv_spec::DrawList& list) {
  std::vector<const DrawItem::Image*> out;
  for (const DrawItem& item : list.items())
    if (const auto* i = std::get_if<DrawItem::Image>(&item.value)) out.push_back(i);
  return out;
}

struct Grid {
  MapViewInner in{orv_part_http::client::HttpClient()};
  Camera camera;
  std::vector<DisplayTile> tiles;
  orv_spec::DrawList list;
  std::size_t draw() { return MapView::draw_rasters(in, list, camera, tiles); }
  void show(TileId tile, bool loaded = true) {
    DisplayTile d{CoverEntry{tile, 0}, {}};
    if (loaded) d.tiles.emplace_back("s", decoded(tile));
    tiles.push_back(std::move(d));
  }
};

TEST(MapRasters, AnExactRasterIsBlittedAndGrowsHalfAPixelWhenTurned) {
  for (double bearing : {0.0, 30.0}) {
    Grid g;
    g.camera = Camera::make(0, 0, 1, bearing, 1024, 1024);
    g.show({1, 1, 1});
    g.in.rasters[{1, 1, 1}] = painted({1, 1, 1}, 7);
    EXPECT_EQ(g.draw(), 1u);
    const auto drawn = images(g.list);
    ASSERT_EQ(drawn.size(), 1u);
    const double grow = bearing == 0 ? 0 : 0.5;
    EXPECT_EQ(drawn[0]->destination, (orv_geometry::Rect{512 - grow, 512 - grow, 512 + 2 * grow, 512 + 2 * grow}));
    EXPECT_TRUE(g.in.raster_queue.empty());
  }
}

TEST(MapRasters, AWorldShownTwiceAsksForEachOfItsTilesOnce) {
  Grid g;
  g.camera = Camera::make(0, 0, 0, 0, 1024, 512);
  for (std::int32_t wrap : {0, 1}) {
    DisplayTile d{CoverEntry{{0, 0, 0}, wrap}, {}};
    d.tiles.emplace_back("s", decoded({0, 0, 0}));
    g.tiles.push_back(std::move(d));
  }
  g.draw();
  ASSERT_EQ(g.in.raster_queue.size(), 1u) << "the second copy would paint the same raster again";

  g.in.raster_queue.clear();
  g.in.rasters[{0, 0, 0}] = painted({0, 0, 0}, 7);
  g.list = {};
  EXPECT_EQ(g.draw(), 2u) << "once painted, it shows at both copies";
  EXPECT_TRUE(g.in.raster_queue.empty());
}

TEST(MapRasters, AMissingRasterShowsTheMatchingPartOfAnAncestor) {
  Grid g;
  g.camera = Camera::make(0, 0, 5, 0, 512, 512);
  g.show({5, 17, 18});
  g.in.rasters[{3, 4, 4}] = painted({3, 4, 4}, 3, 1024);
  EXPECT_EQ(g.draw(), 1u);
  const auto drawn = images(g.list);
  ASSERT_EQ(drawn.size(), 1u);
  ASSERT_TRUE(drawn[0]->source.has_value());
  EXPECT_EQ(*drawn[0]->source, (orv_geometry::Rect{256 * 1, 256 * 2, 256, 256}));
  ASSERT_EQ(g.in.raster_queue.size(), 1u);
  EXPECT_EQ(g.in.raster_queue[0].raster, (TileId{5, 17, 18}));
}

TEST(MapRasters, ChildQuartersStandInBelowZoom22) {
  Grid g;
  g.camera = Camera::make(0, 0, 2, 0, 512, 512);
  g.show({2, 1, 1});
  g.in.rasters[{3, 2, 2}] = painted({3, 2, 2}, 1);
  g.in.rasters[{3, 3, 2}] = painted({3, 3, 2}, 2);
  g.in.rasters[{3, 2, 3}] = painted({3, 2, 3}, 3);
  g.in.rasters[{3, 3, 3}] = painted({3, 3, 3}, 4);
  EXPECT_EQ(g.draw(), 4u);
  const auto drawn = images(g.list);
  ASSERT_EQ(drawn.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(drawn[i]->image_id, i + 1);
  EXPECT_EQ(drawn[1]->destination, (orv_geometry::Rect{0, -256, 256, 256})) << "the east quarter of the square at -256, -256";

  Grid deepest;
  deepest.camera = Camera::make(0, 0, 22, 0, 512, 512);
  deepest.show({22, 1u << 21, 1u << 21});
  deepest.in.rasters[{23, 1u << 22, 1u << 22}] = painted({23, 1u << 22, 1u << 22}, 9);
  EXPECT_EQ(deepest.draw(), 0u) << "no child level below zoom 22";
}

TEST(MapRasters, APaintingEntryIsNeitherRequestedNorEvicted) {
  Grid g;
  g.camera = Camera::make(0, 0, 3, 0, 512, 512);
  g.show({3, 3, 3});
  g.in.rasters[{3, 3, 3}] = {{{"s", {2, 1, 1}}}, std::nullopt, 0, true};
  g.draw();
  EXPECT_TRUE(g.in.raster_queue.empty());
}

TEST(MapRasters, RequestsQueueNearestFirstAndTheCacheKeepsVisibleAndPaintingRasters) {
  Grid g;
  g.camera = Camera::make(0, 0, 3, 0, 512, 512);
  g.show({3, 0, 0});
  g.show({3, 4, 4});
  g.in.frame_count = 100;
  for (std::uint32_t i = 0; i < 40; ++i) g.in.rasters[{8, i, 0}] = painted({8, i, 0}, i + 1, 16, i);
  g.in.rasters[{8, 0, 0}].painting = true;
  g.draw();
  ASSERT_EQ(g.in.raster_queue.size(), 2u);
  EXPECT_EQ(g.in.raster_queue[0].raster, (TileId{3, 4, 4}));
  EXPECT_EQ(g.in.rasters.size(), 32u);
  EXPECT_TRUE(g.in.rasters.contains({8, 0, 0})) << "painting";
  for (std::uint32_t i = 1; i <= 8; ++i) EXPECT_FALSE(g.in.rasters.contains({8, i, 0})) << i;
  EXPECT_TRUE(g.in.rasters.contains({8, 9, 0}));
}

}  // namespace
}  // namespace orv_piece_map_canvas::view
