#pragma once
// What an element draws of itself, by its kind: its background and border,
// text, image, shape or control glyphs, and its draw handler's drawing, in
// its own box. Its shadow, clips, opacity and children are the painter's.

#include <optional>

#include "orv/ui/element.hpp"

typedef struct _cairo cairo_t;

namespace orv_ui {

class Window;

// Paints `e`'s own looks in its box at the origin of the current user space;
// `window`, when given, says whether the pointer is over it or pressing it.
// Whether all it drew was a box copied from the box cache, whose pixels are
// the same in every frame whatever clips them.
bool paint_own_looks(cairo_t* cr, const Element& e, const Window* window);
// The device pixels a picture (an image element, unturned and unskewed)
// draws, as the context's current matrix places it: empty for none,
// nothing for other elements and for one that draws more (a draw handler).
std::optional<Rect> picture_pixels(cairo_t* cr, const Element& e);
// Where a text block's glyphs draw their ink, in its own coordinates: empty
// for none, nothing when it draws more than glyphs (highlighted ranges, run
// backgrounds, a draw handler's drawing), whose reach its box then bounds.
std::optional<Rect> text_ink_box(const Element& e);
// Where a control's glyph of a fixed size draws, in its own coordinates: a
// check box's mark, a radio button's circle, a toggle switch's track, a
// slider's thumb, an expander's chevron, which reach past a box too small
// for them. Empty for other kinds.
Rect control_glyph_box(const Element& e);

}  // namespace orv_ui
