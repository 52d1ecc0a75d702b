/*
 * Converts between longitude and latitude and a square Mercator world of side kWorldSize, with y
 * growing southwards. Inputs are wrapped or clamped on the way in, and non-finite ones are
 * replaced, so projection starts from finite angles.
 */
#include "orv/piece_map/geo/geography.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orv_piece_map {
namespace {

double normalize_longitude(double lon) {
  if (!std::isfinite(lon)) return 0;
  // Wraps into -180 up to but excluding 180: 190 gives 10 and so -170, and 180 becomes -180.
  double r = std::fmod(lon + 180.0, 360.0);
  if (r < 0) r += 360.0;
  // A remainder a hair below 0 rounds to 360 when raised; it is 0.
  if (r >= 360.0) r = 0;
  return r - 180.0;
}

double clamp_latitude(double lat) {
  if (!std::isfinite(lat)) return 0;
  return std::clamp(lat, -kMaxLatitude, kMaxLatitude);
}

}  // namespace

double clamp_zoom(double zoom) {
  if (!std::isfinite(zoom)) return 0;
  return std::min(std::max(zoom, 0.0), kMaxZoom);
}

LonLat normalize_lonlat(double lon, double lat) { return {normalize_longitude(lon), clamp_latitude(lat)}; }

WorldPoint lonlat_to_world(double lon, double lat) {
  const double x = std::isfinite(lon) ? (normalize_longitude(lon) + 180.0) / 360.0 * kWorldSize
                                      : kWorldSize / 2;
  const double phi = clamp_latitude(lat) * std::numbers::pi / 180.0;
  const double y = (1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / std::numbers::pi) * 0.5 * kWorldSize;
  return {x, y};
}

// Does not wrap: an x of 1.5 worlds gives longitude 360.
LonLat world_to_lonlat(double x, double y) {
  const double lon = x / kWorldSize * 360.0 - 180.0;
  const double lat = std::atan(std::sinh((1.0 - 2.0 * y / kWorldSize) * std::numbers::pi)) * 180.0 / std::numbers::pi;
  return {lon, lat};
}

}  // namespace orv_piece_map
