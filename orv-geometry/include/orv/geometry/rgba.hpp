#pragma once
// A colour as four doubles in sRGB, nominally 0 to 1. Nothing clamps the
// components here; clamping happens where a colour is packed into bytes.

#include <string>

namespace orv_geometry {

struct Rgba {
  double r = 0;
  double g = 0;
  double b = 0;
  double a = 1;

  // "r g b a", each in plain decimal form; parse_color reads it back.
  std::string to_string() const;

  // Ordinary floating equality: a NaN component makes colours unequal.
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

inline constexpr Rgba kOpaqueBlack{0, 0, 0, 1};
inline constexpr Rgba kOpaqueWhite{1, 1, 1, 1};

}  // namespace orv_geometry
