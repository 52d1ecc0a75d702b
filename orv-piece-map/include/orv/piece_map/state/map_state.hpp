#pragma once
// The reactive face of a map: the signals an application creates, keeps and
// hands to the map view. The application moves the camera, adds markers and
// asks for camera moves through it; the view writes back the camera, taps,
// the load status and attribution. UI thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "orv/piece_map/geo/geography.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_piece_map {

struct MapRgba {
  double r = 0, g = 0, b = 0, a = 1;
  friend bool operator==(const MapRgba&, const MapRgba&) = default;
};

struct MapStatus {
  enum class Kind { Loading, Ready, Failed };
  Kind kind = Kind::Loading;
  std::string message;  // for Failed: "{context}: {error}"
  static MapStatus loading() { return {}; }
  static MapStatus ready() { return {Kind::Ready, {}}; }
  static MapStatus failed(std::string message) { return {Kind::Failed, std::move(message)}; }
  friend bool operator==(const MapStatus&, const MapStatus&) = default;
};

using MarkerId = std::uint64_t;

struct MapMarker {
  std::string title;
  std::string subtitle;
  std::string tag;  // application data, never drawn
  double lon = 0, lat = 0;
  MapRgba color;
  friend bool operator==(const MapMarker&, const MapMarker&) = default;
};

struct MapTap {
  std::optional<MarkerId> marker;  // set for a tap on a marker
  double screen_x = 0, screen_y = 0;
  double lon = 0, lat = 0;
  friend bool operator==(const MapTap&, const MapTap&) = default;
};

struct MapPolyline {
  MapRgba stroke;
  double stroke_width = 0;  // negative draws as 0
  std::vector<LonLat> points;
  friend bool operator==(const MapPolyline&, const MapPolyline&) = default;
};
struct MapPolygon {
  MapRgba fill, stroke;
  double stroke_width = 0;
  std::vector<LonLat> points;
  friend bool operator==(const MapPolygon&, const MapPolygon&) = default;
};
struct MapCircle {
  double radius_m = 0;  // clamped to 0..20,000,000 when drawn; NaN draws nothing
  double stroke_width = 0;
  double lon = 0, lat = 0;
  MapRgba fill, stroke;
  friend bool operator==(const MapCircle&, const MapCircle&) = default;
};
using MapShape = std::variant<MapPolyline, MapPolygon, MapCircle>;

struct GestureOptions {
  bool pan = true, zoom = true, rotate = true;
  friend bool operator==(const GestureOptions&, const GestureOptions&) = default;
};

struct FlyTo {
  double lon = 0, lat = 0, zoom = 0;
  std::optional<double> bearing;  // none keeps the current bearing
  friend bool operator==(const FlyTo&, const FlyTo&) = default;
};
struct FitBounds {
  double padding = 0;
  LonLat first, second;
  friend bool operator==(const FitBounds&, const FitBounds&) = default;
};
struct CameraRequest {
  std::variant<FlyTo, FitBounds> target;
  double duration = 0;  // seconds; not a positive number jumps
  std::uint64_t seq = 0;
  friend bool operator==(const CameraRequest&, const CameraRequest&) = default;
};

using MarkerList = std::vector<std::pair<MarkerId, MapMarker>>;

// Eleven signals created together in the current scope; copies share them.
struct MapState {
  orv_reactive::Signal<LonLat> center;
  orv_reactive::Signal<double> zoom;
  orv_reactive::Signal<double> bearing;
  orv_reactive::Signal<MapStatus> status;
  orv_reactive::Signal<std::string> attribution;
  orv_reactive::Signal<MarkerList> markers;
  orv_reactive::Signal<std::optional<MapTap>> tapped;
  orv_reactive::Signal<std::vector<MapShape>> shapes;
  orv_reactive::Signal<GestureOptions> gestures;
  orv_reactive::Signal<std::optional<CameraRequest>> camera_request;
  orv_reactive::Signal<std::uint64_t> next_marker_id;

  static MapState create(double lon, double lat, double zoom);

  // Reads are untracked, so calling these inside an effect adds no dependency.
  MarkerId add_marker(MapMarker marker) const;
  bool update_marker(MarkerId id, MapMarker marker) const;
  std::optional<MapMarker> marker(MarkerId id) const;
  void zoom_by(double delta) const;
  void fit_bounds(double lon1, double lat1, double lon2, double lat2, double padding) const;
};

}  // namespace orv_piece_map
