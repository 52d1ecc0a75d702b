#pragma once
// What the overlays drawn over everything (drop-down lists, calendar
// flyouts) share: finding their open owners, keeping them in the window and
// the panel they sit on.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "flow_direction.hpp"
#include "orv/ui/settings.hpp"
#include "orv/ui/window.hpp"
#include "tree_walk.hpp"
#include "z_order.hpp"

namespace orv_ui {

// The system text scale, by which an overlay's texts and rows grow as every
// other text does; one that is not finite and positive counts as 1.
inline double overlay_text_scale() {
  const double scale = system_settings().text_scale;
  return std::isfinite(scale) && scale > 0 ? scale : 1;
}

// The shown flyout owners of the window (`Window::flyout_owners`) that
// `wanted` accepts, in the order a walk meets them that goes down a
// parent's children from the last.
template <class Wanted>
std::vector<Element*> shown_flyout_owners_where(Window& window, Wanted wanted) {
  std::vector<Element*> found;
  for (Element* e : window.flyout_owners())
    if (wanted(*e) && e->is_shown_in_tree()) found.push_back(e);
  if (found.size() < 2) return found;
  sort_in_walk_order(found, /*last_child_first=*/true);
  return found;
}

// The innermost element of `kind` at or above `e`, or null.
inline Element* enclosing_of_kind(Element* e, Kind kind) {
  for (; e; e = e->parent())
    if (e->kind() == kind) return e;
  return nullptr;
}

// `start` moved along its axis so that [start, start + length] lies within
// [low, high]; when the span is longer, its low end stays in view, or its
// high end with `keep_high`.
inline double fitted(double start, double length, double low, double high, bool keep_high = false) {
  return keep_high ? std::min(high - length, std::max(start, low)) : std::max(low, std::min(start, high - length));
}

// A flyout placed below its owner kept inside `view`: shifted sideways to
// fit, and when there is no room below, ending at `top` (above the owner)
// if there is room there, else shifted up; also up from above an owner laid
// out past the view's bottom. One wider or taller than the view keeps its
// leading top corner in it: the top right, right to left.
inline Rect fitted_flyout(Rect flyout, Rect view, double top, bool right_to_left) {
  flyout.x = fitted(flyout.x, flyout.width, view.x, view.right(), right_to_left);
  if (const double above = top - flyout.height; flyout.bottom() > view.bottom() && above >= view.y) flyout.y = above;
  flyout.y = fitted(flyout.y, flyout.height, view.y, view.bottom());
  return flyout;
}

// The box of `e`'s window in `e`'s coordinates.
inline Rect window_box_in(const Element& e, const Window& window) {
  const Matrix from_window = e.transform_to_window().inverse();
  const Size client = window.client_size();
  const Point a = from_window.apply({0, 0}), b = from_window.apply({client.width, client.height});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// A flyout drawn below its owner (`flyout` in the owner's coordinates),
// kept inside the window, reading as its owner does.
inline Rect fitted_in_window(const Element& owner, Rect flyout) {
  const Window* window = owner.window();
  return window ? fitted_flyout(flyout, window_box_in(owner, *window), 0, is_right_to_left(owner)) : flyout;
}

// A flyout's panel: a light or dark face with a faint outline.
inline void paint_overlay_panel(cairo_t* cr, Rect box, bool dark) {
  cairo_rectangle(cr, box.x, box.y, box.width, box.height);
  dark ? cairo_set_source_rgb(cr, 0.17, 0.17, 0.17) : cairo_set_source_rgb(cr, 0.98, 0.98, 0.98);
  cairo_fill_preserve(cr);
  const double ink = dark ? 1 : 0;
  cairo_set_source_rgba(cr, ink, ink, ink, 0.12);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

}  // namespace orv_ui
