/*
 * Checks the camera's conversions between screen pixels and world points, its zoom, rotate, pan
 * and fit operations, and the tile lists it yields for a viewport. The tests build fixed cameras
 * with `make` or `fit` and compare derived cameras or covers with hand-computable values. Exact
 * equality is used for clamped, wrapped and integer results, and small tolerances where projection
 * arithmetic may round.
 */
#include "orv/piece_map/camera/camera.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace orv_piece_map;
using namespace orv_piece_map::camera;

TEST(Camera, ScreenAndWorldAtZoomZero) {
  // The arguments are longitude, latitude, zoom, bearing, width and height. At zoom 0 the world is
  // 512 units wide, so this viewport matches it one to one.
  const Camera c = Camera::make(0, 0, 0, 0, 512, 512);
  EXPECT_EQ(c.screen_to_world({256, 256}), (WorldPoint{256, 256}));
  EXPECT_EQ(c.screen_to_world({0, 0}), (WorldPoint{0, 0}));
  const ScreenPoint back = c.world_to_screen({100, 300});
  EXPECT_NEAR(back.x, 100, 1e-9);
  EXPECT_NEAR(back.y, 300, 1e-9);
}

TEST(Camera, BearingIsReducedIntoHalfOpenRange) {
  // The range includes -180 but not 180: 540 less two turns gives -180, and -190 plus one turn
  // gives 170. NaN becomes 0.
  const std::pair<double, double> cases[] = {{180, -180}, {540, -180}, {-190, 170}, {90, 90}, {std::nan(""), 0}};
  for (auto [in, out] : cases) EXPECT_EQ(normalize_bearing(in), out) << in;
}

TEST(Camera, ZoomAndRotateKeepThePointUnderTheScreenPoint) {
  const Camera c = Camera::make(10, 20, 4, 30, 800, 600);
  // (400, 300) is the middle of the 800 by 600 viewport, so zooming there must leave the centre
  // alone.
  const Camera centred = c.zoomed_about(3, {400, 300});
  EXPECT_NEAR(centred.lon, 10, 1e-9);
  EXPECT_NEAR(centred.lat, 20, 1e-9);
  EXPECT_EQ(centred.zoom, 3);
  for (const Camera& moved : {c.zoomed_about(7.5, {0, 0}), c.rotated_about(-45, {0, 0})}) {
    const WorldPoint before = c.screen_to_world({0, 0});
    const WorldPoint after = moved.screen_to_world({0, 0});
    EXPECT_NEAR(before.x, after.x, 1e-6);
    EXPECT_NEAR(before.y, after.y, 1e-6);
  }
}

TEST(Camera, ZoomAboutClampsInfiniteZoomsToTheNearestLimit) {
  const Camera c = Camera::make(10, 20, 4, 0, 800, 600);
  // NaN has no nearest limit and must land on 0, the lower one.
  const std::pair<double, double> cases[] = {
      {INFINITY, 22}, {-INFINITY, 0}, {std::nan(""), 0}, {30, 22}, {-1, 0}};
  for (auto [in, out] : cases) EXPECT_EQ(c.zoomed_about(in, {100, 100}).zoom, out) << in;
}

TEST(Camera, PanFollowsThePointerAndWrapsTheAntimeridian) {
  const Camera c = Camera::make(179, 0, 0, 0, 512, 512);
  EXPECT_EQ(c.panned_by(0, 0), c);
  const Camera east = c.panned_by(-5, 0);  // content dragged left: look further east
  EXPECT_LT(east.lon, 0);                    // crossed 180 onto the west side
  // 5 pixels at zoom 0 are 5 * 360 / 512 = 3.515625 degrees; 179 plus that is 182.515625, less
  // 360.
  EXPECT_NEAR(east.lon, -177.484375, 1e-9);
  const Camera west = Camera::make(0, 0, 0, 0, 512, 512).panned_by(10, 0);
  EXPECT_LT(west.lon, 0);
}

TEST(Camera, FitCentresOnTheCornersMidpoint) {
  const Camera c = Camera::fit(-130, -40, 155, 65, 1000, 800, 24);
  EXPECT_NEAR(c.lon, 12.5, 1e-9);
  EXPECT_EQ(c.bearing, 0);
  // A box of no size would fit at unbounded zoom, so the upper limit applies.
  EXPECT_EQ(Camera::fit(5, 5, 5, 5, 100, 100, 0).zoom, 22);
  EXPECT_EQ(Camera::fit(-10, -10, 10, 10, 100, 100, 500).zoom, 0);  // 1 pixel of room
}

TEST(Camera, TileCoverRepeatsColumnsAcrossWorldCopies) {
  const Camera wide = Camera::make(0, 0, 0, 0, 1024, 512);
  // The view spans world x from -256 to 768, touching copies -1, 0 and 1. Rows do not repeat, as
  // the tall case shows.
  const std::vector<CoverEntry> expected = {{{0, 0, 0}, -1}, {{0, 0, 0}, 0}, {{0, 0, 0}, 1}};
  EXPECT_EQ(wide.tile_cover(0), expected);
  const Camera tall = Camera::make(0, 0, 0, 0, 512, 1024);
  EXPECT_EQ(tall.tile_cover(0), (std::vector<CoverEntry>{{{0, 0, 0}, 0}}));
  const Camera z1 = Camera::make(0, 0, 1, 0, 512, 512);
  // Order matters: x advances before y.
  const std::vector<CoverEntry> four = {{{1, 0, 0}, 0}, {{1, 1, 0}, 0}, {{1, 0, 1}, 0}, {{1, 1, 1}, 0}};
  EXPECT_EQ(z1.tile_cover(1), four);
  // At zoom 3 the view is 64 world units wide and a zoom 5 tile is 16, giving 4 by 4. Turned 45
  // degrees, it spans about 90.5 units and touches 6 columns and 6 rows.
  EXPECT_EQ(Camera::make(0, 0, 3, 0, 512, 512).tile_cover(5).size(), 16u);
  EXPECT_EQ(Camera::make(0, 0, 3, 45, 512, 512).tile_cover(5).size(), 36u) << "bounding box of the turned corners";
}

TEST(Camera, ALimitedTileCoverIsTheStartOfTheFullOneAndEndsHugeViewports) {
  const Camera z3 = Camera::make(0, 0, 3, 45, 512, 512);
  const std::vector<CoverEntry> full = z3.tile_cover(5);
  EXPECT_EQ(z3.tile_cover(5, 10), std::vector<CoverEntry>(full.begin(), full.begin() + 10));
  EXPECT_EQ(z3.tile_cover(5, 1000), full);
  EXPECT_TRUE(z3.tile_cover(5, 0).empty());
  // Millions of world copies or more: without the limit these would not fit in memory.
  struct Case {
    double width, height, bearing;
  };
  for (const Case& c : {Case{1e12, 512, 0}, Case{1e308, 1e308, 0}, Case{1e308, 1e308, 30},
                        Case{1e15, 1e15, 90}}) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " turned " << c.bearing);
    const Camera huge = Camera::make(0, 0, 0, c.bearing, c.width, c.height);
    EXPECT_LE(huge.tile_cover(4, 4096).size(), 4096u);
  }
}

TEST(Camera, ACoverAtZoomsTooDeepToCountInSixtyFourBitsStillNamesItsColumns) {
  // A quarter of the world east of the primary one's west edge: the first
  // columns are whole powers of two, so their 32-bit ids are 0 and 1.
  const Camera east = Camera::make(90, 0, 0, 0, 512, 512);
  for (const std::uint8_t z : {std::uint8_t{62}, std::uint8_t{63}}) {
    SCOPED_TRACE(testing::Message() << "zoom " << int{z});
    // The first column is 2^60 at zoom 62 and 2^61 at zoom 63, both with zero low 32 bits.
    const std::vector<CoverEntry> expected = {{{z, 0, 0}, 0}, {{z, 1, 0}, 0}};
    EXPECT_EQ(east.tile_cover(z, 2), expected);
  }
}

TEST(TileId, DebugTextNamesItsFields) {
  EXPECT_EQ((TileId{3, 4, 2}).debug_text(), "TileId { z: 3, x: 4, y: 2 }");
}

}  // namespace
