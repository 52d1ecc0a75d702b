#pragma once
// SVG path data as outlines of lines and cubic curves, the form every
// drawing surface takes: relative commands made absolute, smooth curves
// reflected, quadratic curves raised to the cubics they equal, arcs split
// into cubic pieces.

#include <string_view>
#include <variant>
#include <vector>

#include "orv/geometry/point.hpp"

namespace orv_spec {

struct OutlineLine {
  orv_geometry::Point to;
  friend bool operator==(const OutlineLine&, const OutlineLine&) = default;
};
struct OutlineCurve {
  orv_geometry::Point control1, control2, to;
  friend bool operator==(const OutlineCurve&, const OutlineCurve&) = default;
};
using OutlineSegment = std::variant<OutlineLine, OutlineCurve>;

struct OutlineFigure {
  orv_geometry::Point start;
  std::vector<OutlineSegment> segments;
  bool closed = false;
  friend bool operator==(const OutlineFigure&, const OutlineFigure&) = default;
};

// All commands, up to the first command in error; empty when nothing
// before it draws.
std::vector<OutlineFigure> read_svg_path(std::string_view data);

}  // namespace orv_spec
