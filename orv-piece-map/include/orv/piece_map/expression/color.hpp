#pragma once
// A style colour: four channels nominally in 0..1 with straight alpha.

#include <string>

namespace orv_piece_map::expression {

struct Color {
  double r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Color&, const Color&) = default;

  // "rgba(255,0,0,0.5)": channels scaled to 0..255 and rounded, alpha as it is.
  std::string to_string() const;
};

}  // namespace orv_piece_map::expression
