#pragma once
// A scroll viewer's view changes as the platform makes them: immediate or
// animated moves that report view_changed (intermediate ones while the
// view travels, then one final), zoom within the viewer's limits, and the
// coasting of a touch pan after the finger lifts.

#include <cmath>
#include <optional>

#include "orv/ui/element.hpp"
#include "orv/ui/event.hpp"

namespace orv_ui {

// How long an animated view change travels.
inline constexpr double kViewAnimationMs = 250;

// Moves the view of `viewer` (a scroll viewer) to the offsets and zoom
// given, keeping what is not given. Answers false when `viewer` is not a
// scroll viewer or its limits do not allow the zoom (zoom needs zoom_mode).
// The final view_changed is raised on a later turn, never inside the call.
bool change_view(Element& viewer, std::optional<double> horizontal, std::optional<double> vertical,
                 std::optional<double> zoom, bool disable_animation);

// Reports a view that the viewer's own layout moved, its content having
// shrunk under the offset: the final view_changed on a later turn, as after
// any other move, so that what follows the view learns where it now is.
void report_coerced_view(Element& viewer);

// The zoom factors `viewer` allows: from its minimum to its maximum, or
// only the minimum when the maximum lies below it, whichever was set first.
// Limits that are no number allow none. An endless maximum is no limit, but
// an endless zoom is never allowed: its offsets would be endless too, and
// no zoom after it could keep a centre.
struct ZoomLimits {
  double low, high;
  bool empty() const { return !(low <= high); }
  bool allows(double zoom) const { return std::isfinite(zoom) && zoom >= low && zoom <= high; }
};
ZoomLimits zoom_limits(const Element& viewer);

// The furthest each offset can go at the current zoom.
double scrollable_width(const Element& viewer);
double scrollable_height(const Element& viewer);

// The horizontal offset of `viewer` once its view moves `rightward` pixels
// to the right. Right to left the offset counts from the content's right
// edge, its start, so the view moves right as the offset falls.
double horizontal_offset_moved(const Element& viewer, double rightward);

// How far one wheel notch (a delta of 120) moves a view.
inline constexpr double kWheelPixelsPerNotch = 48;

// Whether a wheel turn over `over` zooms rather than scrolls: Control is
// held in its window.
bool wheel_turn_zooms(const Element& over);

// Whether a wheel turn over `over` moves views sideways: a horizontal
// wheel, or Shift held in its window.
bool wheel_turn_sideways(const Element& over, const PointerData& wheel);

// `from` or the nearest enabled scroll viewer around it whose view can move
// `step` pixels along one axis (rightward or downward when positive): one at
// its end that way, or one that does not scroll along the axis, passes the
// move outward. Null when none can, or the step is zero or no number.
Element* viewer_with_room(Element* from, double step, bool sideways);

// The scroll viewer that a wheel turn over `from` moves: the nearest enabled
// one with room left in the turn's direction, so that one at its end, or one
// that does not scroll along the turn's axis, passes the turn outward.
// Null when none can move, the delta is zero or no number, or the turn zooms.
Element* wheel_viewer(Element* from, const PointerData& wheel);

// Zooms the nearest enabled zooming viewer around `from` by a wheel turn
// with Control held, by e^(delta / 1200) a turn within its limits, keeping
// the content under the pointer in place. False when none zooms any further.
bool wheel_zoom(Element* from, const PointerData& wheel);

// Moves `viewer` by a wheel turn, without animation.
void wheel_scroll(Element& viewer, const PointerData& wheel);

// The touch pan of a viewer's content (the window's input routing drives it).
void pan_started(Element& viewer);
void pan_moved(Element& viewer, Point translation);
// A pinch of the pan by `factor`, within the viewer's zoom limits, keeping
// the content under `centre` (a window point) in place.
void pan_zoomed(Element& viewer, double factor, Point centre);
// Coasts with the release velocity (pixels per millisecond), decelerating,
// then raises the final view change and direct_manipulation_completed.
void pan_released(Element& viewer, Point velocity);

}  // namespace orv_ui
