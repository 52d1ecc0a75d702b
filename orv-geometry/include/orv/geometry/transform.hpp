#pragma once
// The affine map x' = a·x + c·y + e, y' = b·x + d·y + f.

#include "orv/geometry/point.hpp"

namespace orv_geometry {

struct Transform {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  static constexpr Transform identity() { return {}; }
  constexpr Point apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  friend bool operator==(const Transform&, const Transform&) = default;
};

}  // namespace orv_geometry
