#pragma once
// The ring that shows which control has keyboard focus.

#include <cairo.h>

#include "orv/ui/window.hpp"

namespace orv_ui {

// Strokes the focus ring around the focused element while the focus came
// from the keyboard (a click focuses without one, as native controls do),
// over everything else and clipped to what its scrolling ancestors show.
void paint_focus_visual(const Window& window, cairo_t* cr);

}  // namespace orv_ui
