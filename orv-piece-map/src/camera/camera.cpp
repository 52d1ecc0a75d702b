/*
 * Maps between screen pixels and world coordinates and derives new cameras from gestures. One
 * world unit spans 2^zoom pixels, and screen offsets are measured from the middle of the viewport.
 * Zooming and rotating first note the world point under a pixel, change a copy of the camera, then
 * move its centre until that point is back under the pixel. Methods that compute a new centre
 * finish in make, which normalises position and bearing and clamps the zoom.
 */
#include "orv/piece_map/camera/camera.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "orv/base/floor_quotient.hpp"

namespace orv_piece_map::camera {
namespace {

constexpr double kDegrees = std::numbers::pi / 180.0;

// Takes a screen offset to world axes when given the bearing, and back when given its negative. At
// 90 degrees the offset (1, 0) becomes (0, 1).
ScreenPoint rotate(double degrees, double dx, double dy) {
  const double a = degrees * kDegrees;
  return {std::cos(a) * dx - std::sin(a) * dy, std::sin(a) * dx + std::cos(a) * dy};
}

// fmod keeps the sign of its first argument, so a negative remainder is lifted by one world width.
double wrap_world_x(double x) {
  double r = std::fmod(x, kWorldSize);
  if (r < 0) r += kWorldSize;
  return r;
}

// Floor or ceiling of a tile coordinate as a 64-bit integer, saturating; NaN gives 0.
std::int64_t saturate(double v) {
  // Casting NaN or an out-of-range double to an integer is undefined, so those cases are settled
  // before the cast. The bound 9.2e18 sits just under 2^63, about 9.223e18.
  if (std::isnan(v)) return 0;
  if (v >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

}  // namespace

std::string TileId::debug_text() const { return fmt::format("TileId {{ z: {}, x: {}, y: {} }}", z, x, y); }

// Brings a bearing into -180 up to but not including 180: 270 becomes -90, and 180 becomes -180.
// Infinite or NaN input gives 0.
double normalize_bearing(double bearing) {
  if (!std::isfinite(bearing)) return 0;
  double r = std::fmod(bearing, 360.0);
  if (r < 0) r += 360.0;
  if (r >= 180.0) r -= 360.0;
  return r;
}

Camera Camera::make(double lon, double lat, double zoom, double bearing, double width, double height) {
  const LonLat centre = normalize_lonlat(lon, lat);
  return Camera{centre.lon, centre.lat, width, height, clamp_zoom(zoom), normalize_bearing(bearing)};
}

WorldPoint Camera::screen_to_world(ScreenPoint p) const {
  const WorldPoint c = lonlat_to_world(lon, lat);
  const double s = std::exp2(zoom);
  double dx = p.x - width / 2, dy = p.y - height / 2;
  if (bearing != 0) {
    const ScreenPoint r = rotate(bearing, dx, dy);
    dx = r.x, dy = r.y;
  }
  return {c.x + dx / s, c.y + dy / s};
}

ScreenPoint Camera::world_to_screen(WorldPoint w) const {
  const WorldPoint c = lonlat_to_world(lon, lat);
  const double s = std::exp2(zoom);
  double dx = (w.x - c.x) * s, dy = (w.y - c.y) * s;
  if (bearing != 0) {
    const ScreenPoint r = rotate(-bearing, dx, dy);
    dx = r.x, dy = r.y;
  }
  return {width / 2 + dx, height / 2 + dy};
}

// Solves screen_to_world for the centre: the wanted world point minus the rotated, scaled pixel
// offset. Clamping y keeps the centre inside the world, so near its upper or lower edge the point
// may not land exactly under the pixel.
Camera Camera::with_point_at(WorldPoint world, ScreenPoint screen) const {
  const double s = std::exp2(zoom);
  const ScreenPoint d = rotate(bearing, screen.x - width / 2, screen.y - height / 2);
  const double x = wrap_world_x(world.x - d.x / s);
  const double y = std::clamp(world.y - d.y / s, 0.0, kWorldSize);
  const LonLat centre = world_to_lonlat(x, y);
  return make(centre.lon, centre.lat, zoom, bearing, width, height);
}

Camera Camera::zoomed_about(double new_zoom, ScreenPoint screen) const {
  // Must be read before the zoom changes, since the copy would map the pixel to a different world
  // point.
  const WorldPoint w = screen_to_world(screen);
  Camera zoomed = *this;
  // Clamped, not normalised: a pinch spread to an infinite scale zooms all
  // the way in rather than out to the whole world.
  zoomed.zoom = std::isnan(new_zoom) ? 0.0 : std::clamp(new_zoom, 0.0, kMaxZoom);
  return zoomed.with_point_at(w, screen);
}

Camera Camera::rotated_about(double new_bearing, ScreenPoint screen) const {
  const WorldPoint w = screen_to_world(screen);
  Camera rotated = *this;
  rotated.bearing = normalize_bearing(new_bearing);
  return rotated.with_point_at(w, screen);
}

// The content follows the drag, so the centre moves the opposite way. At zoom 1 and bearing 0,
// dragging 10 pixels right lowers the centre's x by 5 world units.
Camera Camera::panned_by(double dx, double dy) const {
  const double s = std::exp2(zoom);
  const ScreenPoint d = rotate(bearing, dx, dy);
  const WorldPoint c = lonlat_to_world(lon, lat);
  const double x = wrap_world_x(c.x - d.x / s);
  const double y = std::clamp(c.y - d.y / s, 0.0, kWorldSize);
  const LonLat centre = world_to_lonlat(x, y);
  return make(centre.lon, centre.lat, zoom, bearing, width, height);
}

Camera Camera::fit(double lon1, double lat1, double lon2, double lat2, double width, double height,
                   double padding) {
  const WorldPoint a = lonlat_to_world(lon1, lat1);
  const WorldPoint b = lonlat_to_world(lon2, lat2);
  const WorldPoint mid{a.x + (b.x - a.x) / 2, a.y + (b.y - a.y) / 2};
  // Padding is taken from both sides. The floor of one pixel keeps the ratio positive for log2
  // when the padding exceeds the viewport, and the floor on the extents avoids dividing by zero
  // for a single point.
  const double room_x = std::max(width - 2 * padding, 1.0);
  const double room_y = std::max(height - 2 * padding, 1.0);
  const double extent_x = std::max(std::fabs(b.x - a.x), 1e-9);
  const double extent_y = std::max(std::fabs(b.y - a.y), 1e-9);
  // The tighter axis decides: 512 pixels of room over an extent of 128 gives a ratio of 4, hence
  // zoom 2.
  const double zoom = clamp_zoom(std::log2(std::min(room_x / extent_x, room_y / extent_y)));
  const LonLat centre = world_to_lonlat(mid.x, mid.y);
  return make(centre.lon, centre.lat, zoom, 0, width, height);
}

// Lists the tiles of the box around the four viewport corners, row by row from the lowest y. With
// a rotated camera that box also takes in tiles outside the view. Reaching the limit cuts the list
// short without any signal.
std::vector<CoverEntry> Camera::tile_cover(std::uint8_t z, std::size_t limit) const {
  const WorldPoint corners[] = {screen_to_world({0, 0}), screen_to_world({width, 0}),
                                screen_to_world({0, height}), screen_to_world({width, height})};
  double min_x = corners[0].x, max_x = corners[0].x, min_y = corners[0].y, max_y = corners[0].y;
  for (const auto& c : corners) {
    min_x = std::min(min_x, c.x), max_x = std::max(max_x, c.x);
    min_y = std::min(min_y, c.y), max_y = std::max(max_y, c.y);
  }
  const double n_tiles = std::exp2(static_cast<double>(z));
  const double t = kWorldSize / n_tiles;
  const std::int64_t x0 = saturate(std::floor(min_x / t)), x1 = saturate(std::ceil(max_x / t));
  const std::int64_t y0 = saturate(std::floor(min_y / t)), y1 = saturate(std::ceil(max_y / t));
  std::vector<CoverEntry> cover;
  if (x0 >= x1) return cover;
  // Zooms past 62 cannot be counted in 64 bits; the map never asks for them.
  const std::int64_t n = z >= 62 ? std::numeric_limits<std::int64_t>::max() : (std::int64_t{1} << z);
  // Rows are cut to the world because y does not repeat, while columns run on past its edges. At z
  // 2 there are 4 columns, so k = -1 becomes column 3 in world copy -1.
  for (std::int64_t y = std::max<std::int64_t>(y0, 0); y < std::min(y1, n); ++y) {
    for (std::int64_t k = x0; k < x1; ++k) {
      if (cover.size() >= limit) return cover;
      // The remainder is raised only when negative: adding n to every one
      // overflows for the deepest zooms.
      std::int64_t column = k % n;
      if (column < 0) column += n;
      cover.push_back({TileId{z, static_cast<std::uint32_t>(column), static_cast<std::uint32_t>(y)},
                       static_cast<std::int32_t>(orv::number::floor_quotient(k, n))});
    }
  }
  return cover;
}

}  // namespace orv_piece_map::camera
