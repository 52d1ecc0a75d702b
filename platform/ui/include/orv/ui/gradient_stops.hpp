#pragma once
// Gradient stops as Cairo is given them. Gradients blend their colours in
// premultiplied space, and stops beyond 0..1 still shape what lies between
// 0 and 1; Cairo blends straight colours and clamps positions, so the stops
// are handed over already fitted into 0..1 and, where alpha changes, in
// enough steps that blending straight between them matches.

#include <span>
#include <vector>

#include "orv/ui/brush.hpp"

typedef struct _cairo_pattern cairo_pattern_t;

namespace orv_ui {

// A stop as Cairo takes it: an offset in 0..1 and straight components in 0..1.
struct FittedStop {
  double offset, r, g, b, a;
  friend bool operator==(const FittedStop&, const FittedStop&) = default;
};

// `stops` (any order, equal positions in the order given, positions that
// are not numbers ignored) fitted for Cairo. Fitting takes far longer than
// handing the result over, so a paint drawn many times fits its stops once.
std::vector<FittedStop> fit_gradient_stops(std::span<const GradientStop> stops);

// Adds fitted stops to a linear or radial pattern.
void add_fitted_stops(cairo_pattern_t* pattern, std::span<const FittedStop> fitted);

// Fits `stops` and adds them to a linear or radial pattern.
void add_gradient_stops(cairo_pattern_t* pattern, std::span<const GradientStop> stops);

// The colour a gradient shows at its end and beyond it; transparent
// without stops.
Color gradient_end_color(std::span<const FittedStop> fitted);
Color gradient_end_color(std::span<const GradientStop> stops);

}  // namespace orv_ui
