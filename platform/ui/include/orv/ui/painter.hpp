#pragma once
// Paints an element tree into a Cairo context: backgrounds and borders with
// per-corner radii, brushes, clips, transforms, opacity, shadows, shapes,
// images and text; open popups over everything.

#include "orv/ui/element.hpp"

typedef struct _cairo cairo_t;

namespace orv_ui {

class Window;
struct RegionPass;

// Paints `window`'s content and open popups; the context is in layout pixels.
// Repainting a damaged region, `pass` hears of the slanted elements it cuts.
void paint_window(Window& window, cairo_t* cr, RegionPass* pass = nullptr);
// Whether `e`'s own looks show the pointer over it or pressing it (a
// button's hover brush): only such elements repaint as the pointer moves.
bool shows_pointer_state(const Element& e);

}  // namespace orv_ui
