#pragma once
// Reading colour texts: "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" (the "#" is
// optional), or three or four decimal numbers separated by white space as
// Rgba::to_string writes them.

#include <optional>
#include <string_view>

#include "orv/geometry/rgba.hpp"

namespace orv_geometry {

// Nothing when the text is neither form. A text of hexadecimal digits is
// always read as hexadecimal, so "100" is the colour #100, not a number.
// Decimal components are clamped to 0..1 (NaN gives 0).
std::optional<Rgba> parse_color(std::string_view text);

}  // namespace orv_geometry
