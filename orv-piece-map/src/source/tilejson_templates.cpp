/*
 * Copies the tile templates of a TileJSON array into strings, in order; one item that is not a
 * string fails the whole list, and an empty array gives an empty list.
 */
#include "orv/piece_map/source/tilejson_templates.hpp"

namespace orv_piece_map::source {

std::expected<std::vector<std::string>, MapError> tilejson_tile_templates(const orv_json::Array& tiles) {
  std::vector<std::string> templates;
  templates.reserve(tiles.size());
  for (const auto& item : tiles) {
    const orv_json::String* text = item.as_string();
    if (!text) return std::unexpected(MapError::invalid("TileJSON: tile template not a string"));
    templates.push_back(*text);
  }
  return templates;
}

}  // namespace orv_piece_map::source
