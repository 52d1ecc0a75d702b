/*
 * Derives what the screens and the map need for a city from its row, found by index: text keys,
 * photo name, position and markers.
 */
#include "orv/travel/cities.hpp"

#include <string>

namespace orv_travel {

LocalizedText city_name_key(std::uint64_t index) {
  return LocalizedText::create("city_" + std::string(city_row(index).id));
}

LocalizedText city_caption_key(std::uint64_t index) {
  return LocalizedText::create("caption_" + std::string(city_row(index).id));
}

std::string city_photo(std::uint64_t index) { return "photo_" + std::string(city_row(index).id); }

std::pair<double, double> city_position(std::uint64_t index) {
  const CityRow& row = city_row(index);
  return {row.lon, row.lat};
}

// Covers first up to but not including end, so 2 and 5 add cities 2, 3 and 4. Each tag holds the
// decimal index, which leads from a marker back to its row.
std::vector<orv_piece_map::MarkerId> city_marker_batch(const orv_piece_map::MapState& state, std::uint64_t first,
                                                       std::uint64_t end) {
  std::vector<orv_piece_map::MarkerId> ids;
  // Must precede the reserve: the unsigned difference of 3 and 5 would wrap to a huge size.
  if (end <= first) return ids;
  ids.reserve(end - first);
  for (std::uint64_t i = first; i < end; ++i) {
    const auto [lon, lat] = city_position(i);
    ids.push_back(state.add_marker({.title = {}, .subtitle = {}, .tag = std::to_string(i), .lon = lon, .lat = lat,
                                    .color = kPinRed}));
  }
  return ids;
}

}  // namespace orv_travel
