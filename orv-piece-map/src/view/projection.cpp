/*
 * Maps longitudes and latitudes to screen positions under a camera, and filters points and scans
 * grid cells for callers. A position becomes a world point, is taken relative to the camera's
 * centre, scaled by two to the power of the zoom and moved to the middle of the viewport;
 * project_lonlat then turns it by the bearing. The functions share no state.
 */
#include "orv/piece_map/view/projection.hpp"

#include <algorithm>
#include <numbers>

namespace orv_piece_map::view {

ScreenPoint project_lonlat(double lon, double lat, const Camera& camera) {
  const WorldPoint w = lonlat_to_world(lon, lat);
  const WorldPoint c = lonlat_to_world(camera.lon, camera.lat);
  const double s = std::exp2(camera.zoom);
  const double half_w = camera.width / 2, half_h = camera.height / 2;
  const double x = (w.x - c.x) * s + half_w;
  const double y = (w.y - c.y) * s + half_h;
  if (camera.bearing == 0) return {x, y};  // a NaN bearing is not 0 and turns into NaN
  // The turn is about the middle of the viewport, by minus the bearing in degrees. At bearing 90
  // the sine is -1, so a point with dx 10 and dy 0 lands at (half_w, half_h - 10).
  const double a = -camera.bearing * std::numbers::pi / 180.0;
  const double dx = x - half_w, dy = y - half_h;
  return {dx * std::cos(a) + half_w - std::sin(a) * dy, dy * std::cos(a) + dx * std::sin(a) + half_h};
}

std::vector<ScreenPoint> lonlat_points_to_screen(const std::vector<LonLat>& points, const Camera& camera) {
  std::vector<ScreenPoint> out;
  out.reserve(points.size());
  for (const auto& p : points) out.push_back(project_lonlat(p.lon, p.lat, camera));
  return out;
}

void polyline_to_path_commands(const std::vector<LonLat>& rest, const Camera& camera,
                               std::vector<PathCommand>& commands) {
  for (const auto& p : rest) commands.push_back({1, project_lonlat(p.lon, p.lat, camera)});
}

// The centre comes as latitude p and longitude l, both in radians, unlike the degrees used
// elsewhere here.
std::vector<ScreenPoint> ground_circle_points(double p, double l, double radius_m, const Camera& camera) {
  constexpr double kEarthRadius = 6371008.8;
  // The radius as an angle: the cap of 20,000 km gives about 3.139, just under pi, so the ring
  // stops short of the antipode. A negative radius counts as 0 and puts the vertices on the
  // centre.
  const double d = std::min(std::max(radius_m, 0.0), 20000000.0) / kEarthRadius;
  std::vector<ScreenPoint> out;
  out.reserve(96);
  // Vertices are placed by their turn east or west of the centre, never
  // wrapped on their own: a circle across the antimeridian stays one ring
  // instead of stretching between both edges of the world.
  const double centre_x = lonlat_to_world(l * 180 / std::numbers::pi, 0).x;
  for (int i = 0; i < 96; ++i) {
    const double t = i * 2 * std::numbers::pi / 96;
    const double p2 = std::asin(std::cos(t) * std::cos(p) * std::sin(d) + std::sin(p) * std::cos(d));
    const double turn = std::atan2(std::sin(t) * std::sin(d) * std::cos(p), std::cos(d) - std::sin(p2) * std::sin(p));
    const WorldPoint w{centre_x + turn / (2 * std::numbers::pi) * kWorldSize,
                       lonlat_to_world(0, p2 * 180 / std::numbers::pi).y};
    out.push_back(camera.world_to_screen(w));
  }
  return out;
}

// The view is widened by m on each side and its bounds are strict: with view.x 0 and m 5, an X of
// -4 is kept and -5 is dropped.
std::vector<ScreenPoint> circle_points_in_view(const std::vector<std::vector<ScreenPoint>>& geometry,
                                               double scale, double tx, double ty, double m,
                                               const ScreenRect& view) {
  std::vector<ScreenPoint> out;
  for (const auto& part : geometry) {
    for (const auto& point : part) {
      const double X = point.x * scale + tx, Y = point.y * scale + ty;
      if (view.x + view.width > X - m && view.x < X + m && view.y < Y + m && view.y + view.height > Y - m)
        out.push_back({X, Y});
    }
  }
  return out;
}

// Goes row by row and stops at the first cell that passes; a range whose end lies below its start
// gives false.
bool scan_grid_cells(std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1,
                     const std::function<bool(std::int32_t, std::int32_t)>& test) {
  // 64-bit counters: an inclusive range ending at INT32_MAX must not wrap.
  for (std::int64_t y = y0; y <= y1; ++y)
    for (std::int64_t x = x0; x <= x1; ++x)
      if (test(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y))) return true;
  return false;
}

ScreenRect tile_screen_rect(const camera::TileId& tile, const Camera& camera) {
  const double s = std::exp2(camera.zoom);
  // A tile's side is the world's side halved z times; the mask keeps that exponent within 0 to 63.
  const double w = kWorldSize / std::exp2(static_cast<double>(tile.z & 63));
  const WorldPoint c = lonlat_to_world(camera.lon, camera.lat);
  return {s * (tile.x * w - c.x) + camera.width / 2, s * (tile.y * w - c.y) + camera.height / 2, w * s, w * s};
}

}  // namespace orv_piece_map::view
