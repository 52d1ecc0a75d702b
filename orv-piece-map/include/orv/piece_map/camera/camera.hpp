#pragma once
// The camera every frame, gesture and animation works with, its conversions
// between screen pixels and world units, and the tiles that cover it. All
// operations are pure and produce normalised cameras.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "orv/piece_map/geo/geography.hpp"

namespace orv_piece_map::camera {

struct ScreenPoint {
  double x = 0, y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

struct TileId {
  std::uint8_t z = 0;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  friend bool operator==(const TileId&, const TileId&) = default;
  friend auto operator<=>(const TileId&, const TileId&) = default;
  // "TileId { z: 3, x: 4, y: 2 }"
  std::string debug_text() const;
};

// One copy of a tile in the cover: `wrap` whole worlds east (positive) or
// west (negative) of the primary world.
struct CoverEntry {
  TileId tile;
  std::int32_t wrap = 0;
  friend bool operator==(const CoverEntry&, const CoverEntry&) = default;
};

// A non-finite bearing becomes 0; otherwise it is reduced into [-180, 180).
double normalize_bearing(double bearing);

struct Camera {
  double lon = 0, lat = 0;
  double width = 0, height = 0;
  double zoom = 0;
  double bearing = 0;

  static Camera make(double lon, double lat, double zoom, double bearing, double width, double height);

  WorldPoint screen_to_world(ScreenPoint p) const;
  ScreenPoint world_to_screen(WorldPoint w) const;

  Camera with_point_at(WorldPoint world, ScreenPoint screen) const;
  Camera zoomed_about(double zoom, ScreenPoint screen) const;
  Camera rotated_about(double bearing, ScreenPoint screen) const;
  Camera panned_by(double dx, double dy) const;
  static Camera fit(double lon1, double lat1, double lon2, double lat2, double width, double height,
                    double padding);
  // The cover in order, stopping after its first `limit` entries: a huge
  // viewport covers more tiles than memory holds.
  std::vector<CoverEntry> tile_cover(std::uint8_t z, std::size_t limit = SIZE_MAX) const;

  friend bool operator==(const Camera&, const Camera&) = default;
};

}  // namespace orv_piece_map::camera

template <>
struct std::hash<orv_piece_map::camera::TileId> {
  std::size_t operator()(const orv_piece_map::camera::TileId& t) const noexcept {
    return (static_cast<std::size_t>(t.z) << 58) ^ (static_cast<std::size_t>(t.x) << 29) ^ t.y;
  }
};
