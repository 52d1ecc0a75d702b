#include "orv/travel/world_map.hpp"

#include <string>

#include "orv/localization/negotiation.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/travel/cities.hpp"

namespace orv_travel {

using orv_piece_map::MapMarker;
using orv_piece_map::MapState;
using orv_piece_map::MarkerId;

namespace {

// Keeps every world pin's label in step with the language and with the
// zoom crossing the label threshold.
void city_markers(const WorldMap& world) {
  orv_reactive::Effect::create([state = world.state, ids = world.world_marker_ids] {
    // Read even while zoomed out, so a language change refreshes the pins.
    (void)orv_localization::current_locale_signal().get();
    const double zoom = state.zoom.get();
    for (std::size_t i = 0; i < ids.size(); ++i) state.update_marker(ids[i], world_pin(i, zoom));
  });
}

// A tap on a pin whose key names a city opens that city's page.
void open_tapped_city(const WorldMap& world, const NavigationPath& path) {
  orv_reactive::Effect::create([state = world.state, path] {
    const std::optional<orv_piece_map::MapTap> tap = state.tapped.get();
    if (!tap || !tap->marker) return;
    const std::optional<MapMarker> pin = state.marker(*tap->marker);
    if (!pin) return;
    const std::optional<std::uint64_t> city = parse_decimal(pin->tag);
    if (!city || *city >= kCityCount) return;
    path.set({AppRoute::city_page(*city)});
  });
}

// Keeps the trip screen's pin labelled in the current language.
void trip_city_marker(const MapState& state, MarkerId id, std::uint64_t index) {
  orv_reactive::Effect::create([state, id, index] { state.update_marker(id, destination_pin(index)); });
}

}  // namespace

MapMarker world_pin(std::uint64_t index, double zoom) {
  const auto [lon, lat] = city_position(index);
  return MapMarker{
      .title = zoom >= kLabelZoom ? city_name_key(index).resolve() : std::string(),
      .subtitle = {},
      .tag = std::to_string(index),
      .lon = lon,
      .lat = lat,
      .color = kPinTeal,
  };
}

MapMarker destination_pin(std::uint64_t index) {
  const auto [lon, lat] = city_position(index);
  return MapMarker{.title = city_name_key(index).resolve(), .subtitle = {}, .tag = {}, .lon = lon, .lat = lat,
                   .color = kPinRed};
}

WorldMap create_world_map(const NavigationPath& path) {
  WorldMap world{MapState::create(15.0, 22.0, 0.7), {}};
  world.world_marker_ids = city_marker_batch(world.state, 0, kCityCount);
  city_markers(world);
  open_tapped_city(world, path);
  return world;
}

MarkerId add_destination_pin(const MapState& state, std::uint64_t index) {
  const auto [lon, lat] = city_position(index);
  const MarkerId id = state.add_marker({.title = {}, .subtitle = {}, .tag = {}, .lon = lon, .lat = lat,
                                        .color = kPinRed});
  trip_city_marker(state, id, index);
  return id;
}

}  // namespace orv_travel
