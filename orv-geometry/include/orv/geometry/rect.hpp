#pragma once
// Axis-aligned sizes and rectangles. A rectangle is its top-left corner and
// its size; nothing here normalises a negative width or height.

namespace orv_geometry {

struct Size {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace orv_geometry
