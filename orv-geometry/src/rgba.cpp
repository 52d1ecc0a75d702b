/*
 * Writes red, green, blue and alpha as plain decimals with single spaces between them.
 */
#include "orv/geometry/rgba.hpp"

#include "orv/geometry/decimal.hpp"

namespace orv_geometry {

std::string Rgba::to_string() const {
  std::string out;
  for (double component : {r, g, b, a}) {
    if (!out.empty()) out += ' ';
    append_plain_decimal(out, component);
  }
  return out;
}

}  // namespace orv_geometry
