#pragma once
// What the application derives from a city index: its name and tagline in
// the current language, its photo and its position, and the batch of world
// pins. Every function takes an index past the table as Paris.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "orv/localization_ui/localized_text.hpp"
#include "orv/piece_map/state/map_state.hpp"
#include "orv/travel/city_table.hpp"

namespace orv_travel {

using orv_localization_ui::LocalizedText;

// The trip screen's destination pin, and the world map's pins.
inline constexpr orv_piece_map::MapRgba kPinRed{0.86, 0.2, 0.18, 1.0};
inline constexpr orv_piece_map::MapRgba kPinTeal{22.0 / 255.0, 108.0 / 255.0, 104.0 / 255.0, 1.0};

LocalizedText city_name_key(std::uint64_t index);
LocalizedText city_caption_key(std::uint64_t index);
// The image asset "photo_" + id.
std::string city_photo(std::uint64_t index);
// (longitude, latitude) in degrees.
std::pair<double, double> city_position(std::uint64_t index);

// Adds one marker per index from `first` up to (not including) `end`, in
// order: empty title and subtitle, the index's decimal digits as its key,
// the city's position, pin red. Answers the identifiers in index order.
std::vector<orv_piece_map::MarkerId> city_marker_batch(const orv_piece_map::MapState& state, std::uint64_t first,
                                                       std::uint64_t end);

}  // namespace orv_travel
