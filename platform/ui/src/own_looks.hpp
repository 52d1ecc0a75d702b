#pragma once
// What an element draws of itself, by its kind: its background and border,
// text, image, shape or control glyphs, and its draw handler's drawing, in
// its own box. Its shadow, clips, opacity and children are the painter's.

#include "orv/ui/element.hpp"

typedef struct _cairo cairo_t;

namespace orv_ui {

class Window;

// Paints `e`'s own looks in its box at the origin of the current user space;
// `window`, when given, says whether the pointer is over it or pressing it.
void paint_own_looks(cairo_t* cr, const Element& e, const Window* window);

}  // namespace orv_ui
