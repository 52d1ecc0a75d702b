#pragma once
// Brushes as Cairo sources over a box, and bitmaps as Cairo surfaces.

#include <cairo.h>

#include "orv/ui/bitmap.hpp"
#include "orv/ui/brush.hpp"

namespace orv_ui {

// Sets `brush` as the source of `cr` for painting `box`.
void set_brush_source(cairo_t* cr, const Brush& brush, Rect box);
// A surface reading the bitmap's pixels in place; the bitmap must outlive it.
cairo_surface_t* bitmap_surface(const Bitmap& bitmap);

}  // namespace orv_ui
