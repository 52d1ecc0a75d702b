#pragma once
// The ring that shows which control has keyboard focus.

#include <cairo.h>

#include "orv/ui/window.hpp"

namespace orv_ui {

// How far past the focused element's box the ring reaches.
inline constexpr double kFocusRingOutset = 3;

// Strokes the focus ring around the focused element while the focus came
// from the keyboard (a click focuses without one, as native controls do),
// over everything else and clipped to what its scrolling ancestors show.
void paint_focus_visual(const Window& window, cairo_t* cr);

// The ring itself, along the inside of `outer` (rounded by `radii`), in
// `e`'s theme: for a part of a control that holds the focus within it.
void stroke_focus_ring(cairo_t* cr, const Element& e, Rect outer, CornerRadius radii);

}  // namespace orv_ui
