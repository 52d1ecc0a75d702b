#pragma once
// Cairo paths for geometry and for boxes with per-corner radii.

#include <cairo.h>

#include "orv/ui/geometry.hpp"
#include "orv/ui/path_geometry.hpp"

namespace orv_ui {

void build_path(cairo_t* cr, const PathGeometry& geometry);
// A rectangle whose corners are quarter ellipses; radii that do not fit
// are scaled down together so neighbouring corners never overlap.
void rounded_rect_path(cairo_t* cr, Rect box, CornerRadius radii);

}  // namespace orv_ui
