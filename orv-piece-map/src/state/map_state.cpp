/*
 * Holds the map's shared state as a set of signals and changes it only by setting them. The
 * methods are const because they write through the signals, not to the fields. Marker edits copy
 * the whole list, change the copy and set it back, so the signal gets a complete list each time.
 */
#include "orv/piece_map/state/map_state.hpp"

#include <cmath>

namespace orv_piece_map {

using orv_reactive::Signal;

MapState MapState::create(double lon, double lat, double zoom) {
  return MapState{
      Signal<LonLat>::create(normalize_lonlat(lon, lat)),
      Signal<double>::create(clamp_zoom(zoom)),
      Signal<double>::create(0.0),
      Signal<MapStatus>::create(MapStatus::loading()),
      Signal<std::string>::create(std::string()),
      Signal<MarkerList>::create(MarkerList()),
      Signal<std::optional<MapTap>>::create(std::nullopt),
      Signal<std::vector<MapShape>>::create({}),
      Signal<GestureOptions>::create(GestureOptions()),
      Signal<std::optional<CameraRequest>>::create(std::nullopt),
      Signal<std::uint64_t>::create(1),
  };
}

MarkerId MapState::add_marker(MapMarker marker) const {
  // Ids count up from the 1 set in create, and the counter moves on before the list is set.
  const MarkerId id = next_marker_id.get_untracked();
  next_marker_id.set(id + 1);
  MarkerList list = markers.get_untracked();
  list.emplace_back(id, std::move(marker));
  markers.set(std::move(list));
  return id;
}

bool MapState::update_marker(MarkerId id, MapMarker marker) const {
  MarkerList list = markers.get_untracked();
  for (auto& [key, value] : list) {
    if (key != id) continue;
    value = std::move(marker);
    // The loop's references point into the list being moved away, so the method must return right
    // after. An unknown id sets nothing.
    markers.set(std::move(list));
    return true;
  }
  return false;
}

std::optional<MapMarker> MapState::marker(MarkerId id) const {
  return markers.with_untracked([&](const MarkerList& list) -> std::optional<MapMarker> {
    for (const auto& [key, value] : list)
      if (key == id) return value;
    return std::nullopt;
  });
}

void MapState::zoom_by(double delta) const { zoom.set(clamp_zoom(zoom.get_untracked() + delta)); }

void MapState::fit_bounds(double lon1, double lat1, double lon2, double lat2, double padding) const {
  const std::optional<CameraRequest> previous = camera_request.get_untracked();
  // Fitting the same bounds twice still gives two different requests, numbered 1 and then 2.
  const std::uint64_t seq = previous ? previous->seq + 1 : 1;
  // NaN, infinite and negative paddings become 0.
  const double kept_padding = std::isfinite(padding) && padding > 0 ? padding : 0;
  camera_request.set(CameraRequest{FitBounds{kept_padding, normalize_lonlat(lon1, lat1), normalize_lonlat(lon2, lat2)},
                                   1.0, seq});
}

}  // namespace orv_piece_map
