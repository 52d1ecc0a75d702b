/*
 * Checks the path from longitude and latitude to screen pixels, and the helpers built around it:
 * ground circles, hit tests, grid scans and tile rectangles. Each test makes a camera or a view
 * rectangle and compares the results with positions that follow from symmetry or simple
 * arithmetic.
 */
#include "orv/piece_map/view/projection.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orv_piece_map::view {
namespace {

TEST(Projection, CentreProjectsToTheViewportCentre) {
  for (double bearing : {0.0, 37.0, -120.0})
    for (double zoom : {0.0, 5.5, 14.0}) {
      const Camera c = Camera::make(8.5, 47.3, zoom, bearing, 640, 480);
      const ScreenPoint p = project_lonlat(8.5, 47.3, c);
      EXPECT_NEAR(p.x, 320, 1e-6);
      EXPECT_NEAR(p.y, 240, 1e-6);
    }
}

TEST(Projection, BearingTurnsEastUpAndNanPropagates) {
  Camera c = Camera::make(0, 0, 2, 90, 512, 512);
  // With bearing 90, east points up the screen: x stays at the centre, and y falls below 256
  // because screen y grows downwards.
  const ScreenPoint east = project_lonlat(10, 0, c);
  EXPECT_NEAR(east.x, 256, 1e-6);
  EXPECT_LT(east.y, 256);
  c.bearing = std::nan("");
  EXPECT_TRUE(std::isnan(project_lonlat(10, 0, c).x));
}

TEST(Projection, GroundCircleHasNinetySixPointsAndCapsItsRadius) {
  const Camera c = Camera::make(0, 0, 3, 0, 512, 512);
  // The circle takes radians with latitude first, while project_lonlat takes degrees with
  // longitude first. Radius 0 puts all the points on the centre.
  const auto dot = ground_circle_points(0.2, 0.3, 0, c);
  ASSERT_EQ(dot.size(), 96u);
  const ScreenPoint centre = project_lonlat(0.3 * 180 / std::numbers::pi, 0.2 * 180 / std::numbers::pi, c);
  for (const auto& p : dot) {
    EXPECT_NEAR(p.x, centre.x, 1e-9);
    EXPECT_NEAR(p.y, centre.y, 1e-9);
  }
  EXPECT_EQ(ground_circle_points(0.2, 0.3, 3e7, c), ground_circle_points(0.2, 0.3, 2e7, c));
}

TEST(Projection, GroundCircleAcrossTheAntimeridianKeepsItsSize) {
  // The same 50 km circle seen from its own centre spans the same pixels
  // wherever it lies, also when its ring crosses longitude 180.
  const auto span = [](double lon) {
    constexpr double kRadians = std::numbers::pi / 180;
    const Camera c = Camera::make(lon, 10, 6, 0, 512, 512);
    double lo = INFINITY, hi = -INFINITY;
    for (const ScreenPoint& p : ground_circle_points(10 * kRadians, lon * kRadians, 50000, c)) {
      lo = std::min(lo, p.x);
      hi = std::max(hi, p.x);
    }
    return hi - lo;
  };
  const double width = span(0);
  ASSERT_GT(width, 10);
  // A ring point placed on the wrong side of the world would widen the span from about 83 pixels
  // to nearly the world's 32768.
  for (double lon : {179.9, -179.9, 179.99}) EXPECT_NEAR(span(lon), width, 1e-6) << lon;
}

TEST(Projection, CirclePointsTouchingTheViewEdgeAreDropped) {
  const ScreenRect view{0, 0, 100, 100};
  const std::vector<std::vector<ScreenPoint>> geometry = {{{50, 50}, {105, 50}, {104, 50}, {-5, 50}}};
  // With radius 5, a centre at 105 or -5 only touches the edge and is dropped, while 104 reaches
  // one pixel inside and stays.
  EXPECT_EQ(circle_points_in_view(geometry, 1, 0, 0, 5, view),
            (std::vector<ScreenPoint>{{50, 50}, {104, 50}}));
}

TEST(Projection, GridScanStopsAtTheFirstPassingCellRowByRow) {
  std::vector<std::pair<int, int>> visited;
  const bool found = scan_grid_cells(0, 2, 0, 1, [&](int x, int y) {
    visited.emplace_back(x, y);
    return x == 1 && y == 1;
  });
  EXPECT_TRUE(found);
  EXPECT_EQ(visited, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}));
  int calls = 0;
  // The range from 2 to 1 is empty, so the callback, which would return true at once, is not
  // called.
  EXPECT_FALSE(scan_grid_cells(2, 1, 0, 0, [&](int, int) { return ++calls > 0; }));
  EXPECT_EQ(calls, 0);
}

TEST(Projection, TileRectangleAtZoomZeroFillsTheViewport) {
  const Camera c = Camera::make(0, 0, 0, 0, 512, 512);
  EXPECT_EQ(tile_screen_rect({0, 0, 0}, c), (ScreenRect{0, 0, 512, 512}));
  struct Tile { camera::TileId id; };
  auto tile = std::make_shared<Tile>(Tile{{1, 1, 0}});
  auto rects = tile_screen_rects<Tile, int>({{"a", tile}}, c, 7, [](const Tile& t) { return t.id; });
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].name, "a");
  EXPECT_EQ(rects[0].records, std::vector<int>{7});
  // Tile 1/1/0 is the top right quarter of the 512 pixel world.
  EXPECT_EQ(rects[0].rect, (ScreenRect{256, 0, 256, 256}));
  // One reference is the local and the other is in the result, which therefore keeps the tile
  // alive.
  EXPECT_EQ(tile.use_count(), 2);
}

}  // namespace
}  // namespace orv_piece_map::view
