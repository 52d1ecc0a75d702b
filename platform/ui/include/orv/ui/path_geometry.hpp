/*
 * Holds outlines as plain values: a geometry lists figures, and a figure chains segments from its
 * start point, a segment storing only where it ends.
 */
#pragma once
// Vector path data for Path elements and clips.

#include <memory>
#include <variant>
#include <vector>

#include "orv/ui/geometry.hpp"

namespace orv_ui {

struct LineSegment {
  Point to;
  friend bool operator==(const LineSegment&, const LineSegment&) = default;
};
// A cubic curve, shaped by two control points.
struct BezierSegment {
  Point control1, control2, to;
  friend bool operator==(const BezierSegment&, const BezierSegment&) = default;
};
using PathSegment = std::variant<LineSegment, BezierSegment>;

struct PathFigure {
  Point start;
  std::vector<PathSegment> segments;
  bool closed = false;
  bool filled = true;
  friend bool operator==(const PathFigure&, const PathFigure&) = default;
};

// For two nested squares drawn in the same direction, the inner area counts 2: even_odd leaves a
// hole there, nonzero fills it.
enum class FillRule { even_odd, nonzero };

struct PathGeometry {
  std::vector<PathFigure> figures;
  FillRule fill_rule = FillRule::even_odd;
  Matrix transform;
  friend bool operator==(const PathGeometry&, const PathGeometry&) = default;
};

using GeometryRef = std::shared_ptr<const PathGeometry>;

}  // namespace orv_ui
