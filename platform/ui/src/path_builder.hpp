#pragma once
// Cairo paths for geometry and for boxes with per-corner radii, and our
// matrices as cairo's.

#include <cairo.h>

#include "orv/ui/geometry.hpp"
#include "orv/ui/path_geometry.hpp"

namespace orv_ui {

void build_path(cairo_t* cr, const PathGeometry& geometry);
// The box holding every point and control point of the geometry, after its
// transform; empty at the origin for none.
Rect geometry_bounds(const PathGeometry& geometry);
// A rectangle whose corners are quarter ellipses; radii that do not fit
// are scaled down together so neighbouring corners never overlap.
void rounded_rect_path(cairo_t* cr, Rect box, CornerRadius radii);

inline cairo_matrix_t to_cairo(const Matrix& m) { return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}; }
// Whether cairo can draw through the matrix: finite, and invertible. One
// it cannot stops its context for good, and maps everything onto a line
// or a point, where nothing shows.
bool drawable(const cairo_matrix_t& m);
// Multiplies `m` onto the current transformation; false, leaving it as it
// was, when the product is not drawable: nothing drawn through it shows.
bool apply_transform(cairo_t* cr, const Matrix& m);

}  // namespace orv_ui
