#pragma once
// The conic gradient fill: the canvas replay and conic container
// backgrounds draw it the same way.

#include <cairo.h>

#include <span>
#include <vector>

#include "canvas_texts.hpp"
#include "utilities.hpp"

namespace orv_toolkit_xaml_sys::shim {

// A sweep of the stops around (cx, cy), starting `rotation` degrees from the
// x axis, as thin wedges over the box (x1, y1)-(x2, y2), after first filling
// the box with the colour at position 1. The path in the context is kept.
// Null when the centre is not a point.
cairo_pattern_t* conic_sweep_paint(cairo_t* cr, std::span<const GradientStop> stops, double cx, double cy,
                                   double rotation, double x1, double y1, double x2, double y2);
// The same with the stops as colour bytes, sorted.
cairo_pattern_t* conic_sweep_paint(cairo_t* cr, std::span<const ColorStop> stops, double cx, double cy,
                                   double rotation, double x1, double y1, double x2, double y2);

// The stops as colour bytes, the lowest byte of 0xAARRGGBB first, as the
// sweep takes them.
std::vector<ColorStop> sweep_stops(std::span<const GradientStop> stops);

// Whether the clip in force is made of whole device pixels' rectangles.
bool clip_is_rectangular(cairo_t* cr);

}  // namespace orv_toolkit_xaml_sys::shim
