#pragma once
// The tile URL templates of a TileJSON document's "tiles" array.

#include <expected>
#include <string>
#include <vector>

#include "orv/json/value.hpp"
#include "orv/piece_map/map_error.hpp"

namespace orv_piece_map::source {

// The items in order; the first item that is not a string fails the read
// with "TileJSON: tile template not a string".
std::expected<std::vector<std::string>, MapError> tilejson_tile_templates(const orv_json::Array& tiles);

}  // namespace orv_piece_map::source
