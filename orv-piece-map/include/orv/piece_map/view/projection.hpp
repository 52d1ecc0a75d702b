#pragma once
// Small pure routines the map view paints and places labels with: lon/lat
// onto the screen under a camera, lines and ground circles as screen points,
// the culling of circle points, the collision-grid cell scan and the screen
// rectangles of cached tiles.

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "orv/piece_map/camera/camera.hpp"

namespace orv_piece_map::view {

using camera::Camera;
using camera::ScreenPoint;

struct PathCommand {
  int kind = 0;  // 0 moves to the point, 1 draws a line to it
  ScreenPoint point;
  friend bool operator==(const PathCommand&, const PathCommand&) = default;
};

struct ScreenRect {
  double x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

ScreenPoint project_lonlat(double lon, double lat, const Camera& camera);
std::vector<ScreenPoint> lonlat_points_to_screen(const std::vector<LonLat>& points, const Camera& camera);
// Appends one line-to command per point; the caller writes the move-to of the first point.
void polyline_to_path_commands(const std::vector<LonLat>& rest, const Camera& camera,
                               std::vector<PathCommand>& commands);
// 96 points of the circle of `radius_m` metres (cut to 0..20,000 km) about a
// centre given in radians; the polygon is not closed.
std::vector<ScreenPoint> ground_circle_points(double lat_rad, double lon_rad, double radius_m,
                                              const Camera& camera);
// Screen positions of the points whose square of half-size `half` overlaps
// the view (strictly), in geometry order.
std::vector<ScreenPoint> circle_points_in_view(const std::vector<std::vector<ScreenPoint>>& geometry,
                                               double scale, double tx, double ty, double half,
                                               const ScreenRect& view);
// Rows y0..y1, columns x0..x1 (inclusive); true at the first cell that passes.
bool scan_grid_cells(std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1,
                     const std::function<bool(std::int32_t, std::int32_t)>& test);

// The screen rectangle of a tile under the camera, ignoring the bearing.
ScreenRect tile_screen_rect(const camera::TileId& tile, const Camera& camera);

template <class TileRecord, class CallerRecord>
struct TileScreenRect {
  std::string name;
  std::vector<CallerRecord> records;
  std::shared_ptr<TileRecord> tile;
  ScreenRect rect;
};

// One entry per cached tile, in input order; `tile_of` names a record's tile.
template <class TileRecord, class CallerRecord, class TileOf>
std::vector<TileScreenRect<TileRecord, CallerRecord>> tile_screen_rects(
    const std::vector<std::pair<std::string, std::shared_ptr<TileRecord>>>& tiles, const Camera& camera,
    const CallerRecord& record, TileOf tile_of) {
  std::vector<TileScreenRect<TileRecord, CallerRecord>> out;
  out.reserve(tiles.size());
  for (const auto& [name, tile] : tiles)
    out.push_back({name, {record}, tile, tile_screen_rect(tile_of(*tile), camera)});
  return out;
}

}  // namespace orv_piece_map::view
