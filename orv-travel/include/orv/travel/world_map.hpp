#pragma once
// The two maps' pins: the world map's 28 teal pins, labelled with their
// city's name from zoom 3 on, whose taps open that city's page; and the
// trip screen's red pin for its destination, always labelled.

#include <cstdint>
#include <vector>

#include "orv/piece_map/state/map_state.hpp"
#include "orv/travel/routes.hpp"

namespace orv_travel {

inline constexpr double kLabelZoom = 3.0;

struct WorldMap {
  orv_piece_map::MapState state;
  std::vector<orv_piece_map::MarkerId> world_marker_ids;  // element i is city i's pin
};

// The state at (15, 22) zoom 0.7, its pins and the two effects that keep
// them labelled and turn pin taps into navigation; all in the current scope.
WorldMap create_world_map(const NavigationPath& path);

// The world pin of city `index` at `zoom`; resolves the name (tracked) only
// at the label zoom or above.
orv_piece_map::MapMarker world_pin(std::uint64_t index, double zoom);
// The trip screen's pin of city `index`, labelled in the current language.
orv_piece_map::MapMarker destination_pin(std::uint64_t index);

// Adds the destination pin to a city map with the effect that relabels it
// when the language changes.
orv_piece_map::MarkerId add_destination_pin(const orv_piece_map::MapState& state, std::uint64_t index);

}  // namespace orv_travel
