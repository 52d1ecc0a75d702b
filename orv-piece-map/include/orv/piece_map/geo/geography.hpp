#pragma once
// The map's world: Web Mercator on a square of 512 units at zoom 0, x growing
// eastward from longitude -180 and y southward from the northern limit; one
// world unit is 2^zoom pixels.

namespace orv_piece_map {

inline constexpr double kWorldSize = 512.0;
inline constexpr double kMaxLatitude = 85.051129;
inline constexpr double kMaxZoom = 22.0;

struct LonLat {
  double lon = 0, lat = 0;
  friend bool operator==(const LonLat&, const LonLat&) = default;
};

struct WorldPoint {
  double x = 0, y = 0;
  friend bool operator==(const WorldPoint&, const WorldPoint&) = default;
};

// Non-finite gives 0; otherwise clamped to [0, 22].
double clamp_zoom(double zoom);
// Longitude into [-180, 180) (180 becomes -180), latitude clamped to the
// world's limit; non-finite values become 0.
LonLat normalize_lonlat(double lon, double lat);
WorldPoint lonlat_to_world(double lon, double lat);
// No wrapping or clamping: callers normalise the result.
LonLat world_to_lonlat(double x, double y);

}  // namespace orv_piece_map
