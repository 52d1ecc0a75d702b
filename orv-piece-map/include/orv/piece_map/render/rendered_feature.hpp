#pragma once
// A feature found under a tap, as the application receives it.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "orv/piece_map/expression/value.hpp"

namespace orv_piece_map::render {

struct RenderedFeature {
  std::string layer;         // the style layer that drew it
  std::string source_layer;  // the tile layer it comes from
  std::optional<orv_piece_map::expression::ExprValue> id;
  std::map<std::string, orv_piece_map::expression::ExprValue, std::less<>> properties;
  std::uint8_t geometry_type = 0;  // 0 unknown, 1 point, 2 line string, 3 polygon
  friend bool operator==(const RenderedFeature&, const RenderedFeature&) = default;
};

}  // namespace orv_piece_map::render
