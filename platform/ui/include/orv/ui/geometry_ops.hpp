#pragma once
// Area operations on path geometry: union and widening a stroke into the
// area it covers. Curves are flattened first, so results hold straight
// figures only; the curves of one operation, or of all operations that
// share a `CurveBudget`, take up to 65536 points, and each curve past them
// only its chord.

#include <span>

#include "orv/ui/path_geometry.hpp"
#include "orv/ui/value.hpp"

namespace orv_ui {

struct StrokeStyle {
  double width = 1;
  PenLineCap cap = PenLineCap::flat;
  PenLineJoin join = PenLineJoin::miter;
  double miter_limit = 10;
};

// The points curves may still flatten into. Curves across the coordinate
// range take 1024 points each, and a file of them took gigabytes and
// minutes in the polygon sweeps; a caller that widens and unites many
// geometries (the paths of an icon) gives them one budget, so that the
// whole stays within the bound of one operation.
struct CurveBudget {
  int points = 1 << 16;
};

// The area inside `a` or `b` (each under its own fill rule), as closed
// figures under the nonzero rule. `tolerance` bounds the flattening error.
PathGeometry unite(const PathGeometry& a, const PathGeometry& b, double tolerance, CurveBudget& budget);
PathGeometry unite(const PathGeometry& a, const PathGeometry& b, double tolerance);
// The area inside any of `parts`, their curves flattened in order from
// `budget`. The parts are united pairwise in a balanced order: one by one,
// each union swept the area of all earlier parts again.
PathGeometry unite(std::span<const PathGeometry> parts, double tolerance, CurveBudget& budget);
// The area a stroke of `style` along `g` covers; open figures get caps.
PathGeometry widen(const PathGeometry& g, const StrokeStyle& style, double tolerance, CurveBudget& budget);
PathGeometry widen(const PathGeometry& g, const StrokeStyle& style, double tolerance);
// The area the figures fill under their fill rule.
double filled_area(const PathGeometry& g, double tolerance);

}  // namespace orv_ui
