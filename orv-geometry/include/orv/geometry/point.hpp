#pragma once
// A position or displacement in the plane, in device-independent pixels.

namespace orv_geometry {

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

}  // namespace orv_geometry
