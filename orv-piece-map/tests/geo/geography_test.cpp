/*
 * Checks the conversions between longitude and latitude and world coordinates, along with the
 * clamping that keeps positions and zoom in range.
 */
#include "orv/piece_map/geo/geography.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include "orv/testing/non_finite.hpp"

namespace {

using namespace orv_piece_map;
using orv::testing::kInf;
using orv::testing::kNaN;

struct LonLatCase {
  double lon, lat;
  LonLat expected;
};

// Longitudes wrap into [-180, 180), so 180 itself becomes -180. Latitudes stop at 85.051129 either
// way, but a value that is not finite becomes 0 instead of a limit.
TEST(Geography, NormalisesLongitudeAndClampsLatitude) {
  const LonLatCase cases[] = {
      {180, 0, {-180, 0}},      {-540, 0, {-180, 0}},          {190, 95, {-170, 85.051129}},
      {0, -90, {0, -85.051129}}, {kNaN, kInf, {0, 0}},         {359.5, 10, {-0.5, 10}},
      // Just west of -180: raising the tiny negative remainder by 360 rounds
      // to 360 itself, which must still come out inside [-180, 180).
      {std::nextafter(-180.0, -kInf), 0, {-180, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_lonlat(c.lon, c.lat), c.expected) << c.lon << "," << c.lat;
}

TEST(Geography, ClampsZoom) {
  EXPECT_EQ(clamp_zoom(30), 22);
  EXPECT_EQ(clamp_zoom(-1), 0);
  EXPECT_EQ(clamp_zoom(kNaN), 0);
  EXPECT_EQ(clamp_zoom(3.5), 3.5);
}

TEST(Geography, WorldConversionsRoundTrip) {
  // The world is 512 units wide with its centre at 256, and y grows southward, so the north-west
  // corner is near (0, 0).
  EXPECT_EQ(lonlat_to_world(0, 0), (WorldPoint{256, 256}));
  const WorldPoint corner = lonlat_to_world(-180, 85.051129);
  EXPECT_NEAR(corner.x, 0, 1e-9);
  EXPECT_NEAR(corner.y, 0, 1e-4);
  EXPECT_EQ(world_to_lonlat(256, 256), (LonLat{0, 0}));
  // The NaN longitude counts as 0, which lands on the centre.
  EXPECT_EQ(lonlat_to_world(kNaN, 0).x, 256);
  for (double lon : {-179.0, -45.5, 12.25, 170.0})
    for (double lat : {-80.0, -1.0, 33.3, 84.0}) {
      const WorldPoint w = lonlat_to_world(lon, lat);
      const LonLat back = world_to_lonlat(w.x, w.y);
      EXPECT_NEAR(back.lon, lon, 1e-9);
      EXPECT_NEAR(back.lat, lat, 1e-9);
    }
}

}  // namespace
