#pragma once
// Where an open flyout sits in its window: moved in as the platform moves
// its flyouts, so none opens partly out of sight.

namespace orv_ui {

class Element;

// Moves the open popup `flyout`, once laid out, into its window: sideways
// to fit, and when there is no room below, ending at `top` (its host's
// coordinates, above what it opened from) if there is room there, else up.
// One wider or taller than the window keeps its leading top corner in it:
// the top left, or with `right_to_left` the top right.
void fit_flyout_in_window(Element& flyout, double top, bool right_to_left);

}  // namespace orv_ui
