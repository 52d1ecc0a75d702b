#pragma once
// Damaged regions: a change of looks repaints only where the changed
// element and its descendants draw, and painting skips what lies outside.

#include "orv/ui/element.hpp"

typedef struct _cairo cairo_t;

namespace orv_ui {

// Whether a change of `prop` can move where an element draws (so the region
// it drew before is not known): such changes repaint the whole window.
bool moves_pixels(Prop prop);
// Clips to `area` (layout pixels) widened to whole device pixels.
void clip_to_device_pixels(cairo_t* cr, Rect area, double scale);
// Whether `e`'s own drawing (its box, shadow and overhanging strokes, in the
// context's current user space) can reach the clip.
bool reaches_clip(cairo_t* cr, const Element& e);
// `damage` grown to hold whole every turned or skewed element it reaches:
// cairo cuts a slanted edge at the clip with rounding of its own, so where
// the clip's edge crossed one, its antialiasing would differ from a full
// repaint's.
Rect widened_over_slanted(const Element& content, Rect damage);
// Repaints what a new view of `viewer` (a scroll viewer) moves: its box, to
// which it clips its content, or the whole window when some of that content
// draws over the window instead (an open popup, list or calendar flyout).
void invalidate_view(const Element& viewer);

}  // namespace orv_ui
