#include "damage.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "calendar.hpp"
#include "drop_down_list.hpp"
#include "focus_visual.hpp"
#include "nesting.hpp"
#include "orv/ui/window.hpp"
#include "overlays.hpp"
#include "own_looks.hpp"
#include "path_builder.hpp"
#include "z_order.hpp"

namespace orv_ui {
namespace {

// Antialiasing, focus visuals and strokes centred on the edge reach a little
// past an element's box.
constexpr double kOverhang = 4;

// The limit on a mitred corner's length in stroke widths: cairo's own,
// which the painter keeps.
constexpr double kMiterLimit = 10;

// How much `m` stretches one way more than another: the ratio of its
// largest stretch to its smallest, 1 for a turn or an even scale.
double unevenness(const Matrix& m) {
  const double det = std::abs(m.xx * m.yy - m.xy * m.yx);
  // Flattened, it draws nothing.
  if (!(det > 0)) return 1;
  const double squares = m.xx * m.xx + m.xy * m.xy + m.yx * m.yx + m.yy * m.yy;
  const double largest = std::sqrt((squares + std::sqrt(std::max(0.0, squares * squares - 4 * det * det))) / 2);
  return std::max(1.0, largest * largest / det);
}

// How far a stroke of `thickness` can reach past the box; `m` is the
// element's transform to the window or the device, which an even scale sets
// apart. A path's sharp corner, mitred, reaches out by half a width over the
// sine of half its angle, which the limit keeps to half the limit in widths
// where cairo weighs it: on the device. A transform that stretches one way
// more than another widens some angles there, so a corner too sharp to mitre
// in the path's own units may mitre and reach further: the tangent of half
// its angle grows at most by the ratio of the stretches. Other strokes keep
// within a width. A path counts its mitres whatever its stroke and join are
// now: a change of either repaints where it drew before.
double stroke_reach(const Element& e, double thickness, const Matrix& m) {
  thickness = std::max(0.0, thickness);
  if (e.kind() != Kind::path) return thickness;
  const double uneven = unevenness(m);
  return thickness / 2 * std::sqrt(1 + uneven * uneven * (kMiterLimit * kMiterLimit - 1));
}

// How far past its box an element can draw, in its own units; `m` is its
// transform to the window or the device.
double overhang(const Element& e, const Matrix& m) {
  double reach = kOverhang + stroke_reach(e, e.get_double(Prop::stroke_thickness), m);
  Value shadow = e.get(Prop::shadow);
  if (auto* s = std::get_if<Shadow>(&shadow))
    reach += 2 * std::max(0.0, s->blur_radius) + std::max(std::abs(s->offset_x), std::abs(s->offset_y)) + 2;
  return reach;
}

Rect united(Rect a, Rect b) {
  if (a.width <= 0 || a.height <= 0) return b;
  if (b.width <= 0 || b.height <= 0) return a;
  const double x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return {x, y, std::max(a.right(), b.right()) - x, std::max(a.bottom(), b.bottom()) - y};
}

// The window-coordinate bounds of `area` widened by `reach`; `m` is the
// transform from its space to the window.
Rect window_bounds(Rect area, const Matrix& m, double reach) {
  const double left = area.x - reach, top = area.y - reach, right = area.right() + reach,
               bottom = area.bottom() + reach;
  double x1 = INFINITY, y1 = INFINITY, x2 = -INFINITY, y2 = -INFINITY;
  for (Point corner : {Point{left, top}, Point{right, top}, Point{left, bottom}, Point{right, bottom}}) {
    const Point p = m.apply(corner);
    x1 = std::min(x1, p.x), y1 = std::min(y1, p.y), x2 = std::max(x2, p.x), y2 = std::max(y2, p.y);
  }
  return {x1, y1, x2 - x1, y2 - y1};
}

// `area` with `other`, both counted even when flat: a line's bounds, or a
// box of no height, whose stroke still draws along its length.
Rect spanning(Rect area, Rect other) {
  const double x = std::min(area.x, other.x), y = std::min(area.y, other.y);
  return {x, y, std::max(area.right(), other.right()) - x, std::max(area.bottom(), other.bottom()) - y};
}

// What `e` draws over in its own coordinates: its box, the glyphs of its own
// text (a text block's, an expander's header), whose ink may reach further
// than the overhang past the box, a control's glyph, which keeps its size in
// a smaller box, and a path's geometry, which it draws where the geometry
// lies, also outside the box.
Rect drawn_area(const Element& e) {
  const Size size = e.actual_size();
  // The box counts flat too; ink and a glyph only where they draw.
  Rect area{0, 0, size.width, size.height};
  for (const Rect& extra : {e.layout().ink, control_glyph_box(e)})
    if (extra.width > 0 && extra.height > 0) area = spanning(area, extra);
  if (e.kind() != Kind::path && e.kind() != Kind::path_icon) return area;
  Value data = e.get(Prop::data);
  auto* geometry = std::get_if<GeometryRef>(&data);
  if (!geometry || !*geometry || (*geometry)->figures.empty()) return area;
  return spanning(area, geometry_bounds(**geometry));
}

// The bounds of what `e` draws widened by `reach`; `m` is its transform to
// the window.
Rect window_bounds(const Element& e, const Matrix& m, double reach) {
  return window_bounds(drawn_area(e), m, reach);
}

Rect window_bounds(const Element& e, const Matrix& m) { return window_bounds(e, m, overhang(e, m)); }
Rect window_bounds(const Element& e) { return window_bounds(e, e.transform_to_window()); }

// Where the list or calendar `e` holds open draws, in its coordinates, over
// the window and outside its box; empty while it has none open.
Rect flyout_box(const Element& e) {
  switch (e.kind()) {
    case Kind::combo_box:
    case Kind::auto_suggest_box: return open_list_box(e);
    case Kind::calendar_date_picker: return open_flyout_box(e);
    default: return {};
  }
}

// The window bounds of `e`'s open list or calendar; empty while it has none.
Rect flyout_bounds(const Element& e, const Matrix& m) {
  const Rect flyout = flyout_box(e);
  return flyout.width > 0 && flyout.height > 0 ? window_bounds(flyout, m, kOverhang) : Rect{};
}

// Where `e` itself draws, with the list or calendar it holds open, which
// moves and hides with it; `m` is its transform to the window.
Rect own_bounds(const Element& e, const Matrix& m) { return united(window_bounds(e, m), flyout_bounds(e, m)); }

thread_local int bounds_depth = 0;

// Where `e` and its descendants draw, in window coordinates; `to_window` is
// its transform to the window, from which its descendants' follow. With
// `known`, notes there the bounds of each subtree walked. What lies past the
// nesting limit is not drawn, so it draws nowhere.
Rect subtree_bounds(const Element& e, const Matrix& to_window, std::unordered_map<const Element*, Rect>* known) {
  const NestingLevel level(bounds_depth);
  if (!level.entered()) return {};
  Rect bounds = own_bounds(e, to_window);
  const Matrix children_space = to_window.after(e.layout().child_transform);
  for (const auto& child : e.children())
    if (!is_collapsed(*child))
      bounds = united(bounds, subtree_bounds(*child, children_space.after(local_transform(*child)), known));
  if (known) known->emplace(&e, bounds);
  return bounds;
}

Rect drawn_bounds(const Element& e) { return subtree_bounds(e, e.transform_to_window(), nullptr); }

// Where a change of a row of `owner`'s open list shows: the rows draw their
// text, which also sets how wide the list is, up to the window's width, so a
// wider list may narrow and leave its place: the rows' band across the window.
Rect row_change_bounds(const Element& owner) {
  const Matrix m = owner.transform_to_window();
  const Rect list = open_list_box(owner);
  if (list.width <= 0 || list.height <= 0 || !owner.window()) return flyout_bounds(owner, m);
  const Rect across = window_box_in(owner, *owner.window());
  return window_bounds(spanning(list, {across.x, list.y, across.width, list.height}), m, kOverhang);
}

// Where a change of `e` shows: where it and its descendants draw, and the
// open lists of the boxes it is a row of.
Rect changed_bounds(const Element& e) {
  Rect bounds = drawn_bounds(e);
  for (const Element* owner = e.parent(); owner; owner = owner->parent())
    bounds = united(bounds, row_change_bounds(*owner));
  return bounds;
}

// Empty when they do not overlap.
Rect intersected(Rect a, Rect b) {
  const double x = std::max(a.x, b.x), y = std::max(a.y, b.y);
  return {x, y, std::max(0.0, std::min(a.right(), b.right()) - x), std::max(0.0, std::min(a.bottom(), b.bottom()) - y)};
}

bool overlap(Rect a, Rect b) { return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom(); }

bool holds(Rect outer, Rect inner) {
  return outer.x <= inner.x && outer.y <= inner.y && outer.right() >= inner.right() && outer.bottom() >= inner.bottom();
}

// Whether `e` or a shown descendant draws over the window, outside the
// clips of its ancestors, as open popups and flyouts do.
bool draws_over_window(const Element& e) {
  if (is_collapsed(e)) return false;
  switch (e.kind()) {
    case Kind::popup: if (e.get_bool(Prop::is_open)) return true; break;
    case Kind::combo_box: if (e.get_bool(Prop::is_drop_down_open)) return true; break;
    case Kind::auto_suggest_box: if (e.get_bool(Prop::is_suggestion_list_open)) return true; break;
    case Kind::calendar_date_picker: if (e.get_bool(Prop::is_calendar_open)) return true; break;
    default: break;
  }
  return std::ranges::any_of(e.children(), [](const Ref<Element>& child) { return draws_over_window(*child); });
}

}  // namespace

bool moves_pixels(Prop prop) {
  // Drop-down lists and calendar flyouts draw below their box, outside it.
  return prop == Prop::render_transform || prop == Prop::shadow || prop == Prop::is_suggestion_list_open ||
         prop == Prop::is_drop_down_open || prop == Prop::is_calendar_open || prop == Prop::displayed_month;
}

void clip_to_device_pixels(cairo_t* cr, Rect area, double scale) {
  constexpr double slack = kPixelEdgeSlack;
  const double x1 = std::floor(area.x * scale + slack), y1 = std::floor(area.y * scale + slack);
  const double x2 = std::ceil(area.right() * scale - slack), y2 = std::ceil(area.bottom() * scale - slack);
  cairo_rectangle(cr, x1, y1, std::max(0.0, x2 - x1), std::max(0.0, y2 - y1));
  cairo_clip(cr);
}

namespace {

thread_local int drawn_depth = 0;

}  // namespace

std::optional<Rect> subtree_drawn_bounds(const Element& e) {
  const LayoutState& s = e.layout();
  if (s.drawn_known) return s.drawn_bounded ? std::optional(s.drawn) : std::nullopt;
  const NestingLevel level(drawn_depth);
  // A path's mitres reach further the more its transform to the device
  // stretches it; an open list keeps within the window wherever its owner is.
  bool bounded = level.entered() && e.kind() != Kind::path && !(flyout_box(e).width > 0) &&
                 !e.from_resources(Prop::render_transform) && !e.from_resources(Prop::shadow) &&
                 !e.from_resources(Prop::stroke_thickness) && !e.from_resources(Prop::data);
  Rect bounds;
  if (bounded) {
    bounds = window_bounds(e, Matrix{});
    const Matrix& c = e.layout().child_transform;
    for (const auto& child : e.children()) {
      if (is_collapsed(*child)) continue;
      const std::optional<Rect> drawn = subtree_drawn_bounds(*child);
      if (!drawn) {
        bounded = false;
        break;
      }
      bounds = united(bounds, window_bounds(*drawn, c.after(local_transform(*child)), 0));
    }
  }
  s.drawn_known = true;
  s.drawn_bounded = bounded;
  s.drawn = bounds;
  return bounded ? std::optional(bounds) : std::nullopt;
}

void forget_drawn_bounds(const Element& e) {
  // What is forgotten has its ancestors forgotten too.
  for (const Element* a = &e; a && a->layout().drawn_known; a = a->parent()) a->layout().drawn_known = false;
}

bool subtree_reaches_clip(cairo_t* cr, const Element& e) {
  const std::optional<Rect> drawn = subtree_drawn_bounds(e);
  if (!drawn) return true;
  double x1, y1, x2, y2;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  const Rect area = window_bounds(*drawn, local_transform(e), 0);
  return area.x < x2 && area.right() > x1 && area.y < y2 && area.bottom() > y1;
}

Rect DrawnBounds::of(const Element& e) {
  if (const auto found = known_.find(&e); found != known_.end()) return found->second;
  return subtree_bounds(e, e.transform_to_window(), &known_);
}

void clip_to_window_area(cairo_t* cr, Rect area, double scale) {
  cairo_matrix_t user;
  cairo_get_matrix(cr, &user);
  cairo_identity_matrix(cr);
  clip_to_device_pixels(cr, area, scale);
  cairo_set_matrix(cr, &user);
}

bool reaches_clip(cairo_t* cr, const Element& e) {
  double x1, y1, x2, y2;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  cairo_matrix_t device;
  cairo_get_matrix(cr, &device);
  const Rect area = drawn_area(e);
  const double reach = overhang(e, {device.xx, device.yx, device.xy, device.yy, device.x0, device.y0});
  return area.x - reach < x2 && area.right() + reach > x1 && area.y - reach < y2 && area.bottom() + reach > y1;
}

void RegionPass::take_in_box_if_cut(const Element& rounded, double radius) {
  // cairo's antialiasing of a clipped curve turns on where the clip cuts
  // the shape, also far from the curve: a region that reaches a corner's
  // curve may draw it otherwise than a full repaint unless it holds the
  // whole box. A region clear of the corners draws only straight sides,
  // which a clip cuts exactly.
  const Matrix m = rounded.transform_to_window();
  const Rect area = drawn_area(rounded);
  const double r = std::min({radius, area.width / 2, area.height / 2});
  const double reach = overhang(rounded, m);
  for (const Rect corner : {Rect{area.x, area.y, r, r}, Rect{area.right() - r, area.y, r, r},
                            Rect{area.x, area.bottom() - r, r, r}, Rect{area.right() - r, area.bottom() - r, r, r}}) {
    Rect drawn = window_bounds(corner, m, reach);
    if (shown) drawn = intersected(drawn, *shown);
    if (overlap(drawn, region)) return take_in_if_cut(own_bounds(rounded, m), true);
  }
}

void RegionPass::take_in_text_if_cut(const Element& text, Rect bounds, double scale) {
  // Most text lies far from the region, and its glyphs' ink costs more to
  // find than its box.
  if (!overlap(bounds, region)) return;
  const std::optional<Rect> ink = text_ink_box(text);
  if (!ink) return take_in_if_cut(bounds, true);
  if (!(ink->width > 0 && ink->height > 0)) return;
  // A glyph lands on the device pixel nearest its place and antialiases the
  // pixels its outline touches, and the region's clip keeps every device
  // pixel it touches: two device pixels around the ink hold them all.
  const double margin = 2 / scale;
  const Rect glyphs = window_bounds(*ink, text.transform_to_window(), 0);
  take_in_if_cut({glyphs.x - margin, glyphs.y - margin, glyphs.width + 2 * margin, glyphs.height + 2 * margin}, true);
}

void RegionPass::take_in_if_cut(Rect bounds, bool where_shown) {
  // What a clipping box leaves of it may end a rounding error past the
  // region's edge where both meet the box's.
  Rect within = region;
  if (where_shown && shown) {
    bounds = intersected(bounds, *shown);
    within = {region.x - 1e-6, region.y - 1e-6, region.width + 2e-6, region.height + 2e-6};
  }
  if (overlap(bounds, region) && !holds(within, bounds)) cut = united(cut, bounds);
}

void RegionPass::take_in_focus_ring_if_cut(const Element& focused) {
  // The overhang takes in the ring with its antialiasing.
  take_in_if_cut(own_bounds(focused, focused.transform_to_window()), false);
}

void RegionPass::take_in_flyouts_if_cut(Window& window) {
  auto holds_open = [](const Element& e) {
    const Rect flyout = flyout_box(e);
    return flyout.width > 0 && flyout.height > 0;
  };
  for (const Element* owner : shown_flyout_owners_where(window, holds_open))
    take_in_if_cut(flyout_bounds(*owner, owner->transform_to_window()), false);
}

void RegionPass::take_in_clip_if_cut(const Element& clipping, double scale) {
  const Matrix m = clipping.transform_to_window();
  const Rect box = window_bounds(clipping, m, 0);
  auto whole = [scale](double at) { return std::abs(at * scale - std::round(at * scale)) < 1e-6; };
  const CornerRadius r = clipping.get_corner_radius(Prop::corner_radius);
  const bool square = m.xy == 0 && m.yx == 0 && std::max({r.top_left, r.top_right, r.bottom_right, r.bottom_left}) <= 0;
  // A square clip on whole device pixels keeps whole pixels, as the region does.
  if (square && whole(box.x) && whole(box.y) && whole(box.right()) && whole(box.bottom())) return;
  take_in_if_cut(box, true);
}

void RegionPass::clip_to(const Element& clipping) {
  const Rect box = window_bounds(clipping, clipping.transform_to_window(), 0);
  shown = shown ? intersected(*shown, box) : box;
}

FlyoutPlaces open_flyout_places(Window& window) {
  FlyoutPlaces places;
  for (Element* owner : window.flyout_owners())
    if (flyout_box(*owner).width > 0 && owner->is_shown_in_tree())
      places.emplace_back(Ref<Element>(owner), flyout_bounds(*owner, owner->transform_to_window()));
  return places;
}

void invalidate_moved_flyouts(Window& window, const FlyoutPlaces& before) {
  const FlyoutPlaces now = open_flyout_places(window);
  // Those where the other list has them elsewhere or not at all.
  auto repaint_unmatched = [&](const FlyoutPlaces& these, const FlyoutPlaces& others) {
    for (const auto& [owner, place] : these)
      if (std::ranges::find(others, std::pair{owner, place}) == others.end()) window.invalidate_region(place);
  };
  repaint_unmatched(before, now);
  repaint_unmatched(now, before);
}

void invalidate_view(const Element& viewer) {
  Window* window = viewer.window();
  if (!window) return;
  // Not laid out yet: where its box lies is unknown.
  if (!viewer.is_loaded() || draws_over_window(viewer)) return window->invalidate_render();
  window->invalidate_region(window_bounds(viewer, viewer.transform_to_window(), 0));
}

void invalidate_own_looks(const Element& e) {
  Window* window = e.window();
  if (!window) return;
  if (!e.is_loaded()) return window->invalidate_render();
  window->invalidate_region(window_bounds(e));
}

void invalidate_focus_ring(const Element& e) {
  Window* window = e.window();
  if (!window) return;
  if (!e.is_loaded()) return window->invalidate_render();
  // The overhang takes in the ring with its antialiasing.
  static_assert(kOverhang >= kFocusRingOutset + 1);
  window->invalidate_region(own_bounds(e, e.transform_to_window()));
}

void invalidate_stroke(const Element& e, double thickness) {
  Window* window = e.window();
  if (!window) return;
  if (!e.is_loaded()) return window->invalidate_render();
  const Matrix m = e.transform_to_window();
  window->invalidate_region(window_bounds(e, m, overhang(e, m) + stroke_reach(e, thickness, m)));
}

void Window::invalidate_region(Rect area) {
  if (!std::isfinite(area.x) || !std::isfinite(area.y) || !std::isfinite(area.width) || !std::isfinite(area.height))
    return invalidate_render();
  if (!render_dirty_) {
    damage_ = area;
    full_damage_ = false;
  } else if (!full_damage_) {
    damage_ = united(damage_, area);
  }
  render_dirty_ = true;
}

void Window::schedule_layout(Element& e) {
  if (e.window() != this) return;
  scheduled_.emplace_back(&e);
  layout_dirty_ = true;
}

namespace {

// Whether painting draws `e` where it lies: neither it nor an ancestor is
// collapsed, and it lies within the nesting limit.
bool placed(const Element& e) {
  int depth = 0;
  for (const Element* a = &e; a; a = a->parent(), ++depth)
    if (is_collapsed(*a)) return false;
  return depth <= kMaxNesting;
}

}  // namespace

void Window::note_changing(Element& e) {
  if (changed_index_.contains(&e)) return;
  // The ancestors up to the nearest one noted before are as they were.
  Matrix above;
  std::vector<const Element*> unchanged;
  for (const Element* a = e.parent(); a; a = a->parent()) {
    if (const auto noted = changed_index_.find(a); noted != changed_index_.end()) {
      above = changed_boxes_[noted->second].children_to_window;
      break;
    }
    unchanged.push_back(a);
  }
  for (auto a = unchanged.rbegin(); a != unchanged.rend(); ++a)
    above = above.after(local_transform(**a)).after((*a)->layout().child_transform);
  const Matrix to_window = above.after(local_transform(e));
  changed_index_.emplace(&e, changed_boxes_.size());
  // What arrived since the last pass has drawn nothing where it is.
  changed_boxes_.push_back({Ref<Element>(&e), placed(e) && e.layout().arranged, to_window,
                            to_window.after(e.layout().child_transform),
                            {own_bounds(e, to_window), e.layout().child_transform, e.scroll().extent,
                             e.scroll().viewport}});
}

void Window::damage_changed_boxes() {
  struct Moved {
    const Element* element;
    Matrix before, now;  // its transforms to the window
  };
  std::vector<Moved> moved;
  for (const ChangedBox& was : changed_boxes_) {
    const Element& e = *was.element;
    if (e.window() != this) {
      if (was.shown) invalidate_region(was.box.bounds);
      continue;
    }
    const Matrix to_window = e.transform_to_window();
    const bool shown = placed(e);
    const PlacedBox now{own_bounds(e, to_window), e.layout().child_transform, e.scroll().extent, e.scroll().viewport};
    if (!(shown && was.shown && now == was.box)) {
      if (shown) invalidate_region(now.bounds);
      if (was.shown) invalidate_region(was.box.bounds);
    }
    // Its descendants that layout left as they were moved with it, if it
    // moved them.
    const Matrix children = to_window.after(e.layout().child_transform);
    if (children == was.children_to_window || !(shown || was.shown)) continue;
    for (const auto& child : e.children())
      moved.push_back({child.get(), was.children_to_window.after(local_transform(*child)),
                       children.after(local_transform(*child))});
    while (!moved.empty()) {
      const Moved d = moved.back();
      moved.pop_back();
      if (changed_index_.contains(d.element) || is_collapsed(*d.element)) continue;
      const Rect before = own_bounds(*d.element, d.before), after = own_bounds(*d.element, d.now);
      if (!(before == after)) {
        if (shown) invalidate_region(after);
        if (was.shown) invalidate_region(before);
      }
      const Matrix& c = d.element->layout().child_transform;
      for (const auto& child : d.element->children())
        moved.push_back({child.get(), d.before.after(c).after(local_transform(*child)),
                         d.now.after(c).after(local_transform(*child))});
    }
  }
}

void Element::invalidate_measure() {
  forget_drawn_bounds(*this);
  if (!window_) return;
  // Not laid out yet: it drew nowhere, and where it will draw is repainted
  // once layout places it.
  if (!layout_.loaded) return schedule_measure();
  // Once the next paint covers the whole window, where the change shows adds
  // nothing, and finding it out walks every descendant: a panel gaining or
  // losing children one by one would pay its size for each.
  if (!(window_->render_dirty_ && window_->full_damage_)) window_->invalidate_region(changed_bounds(*this));
  schedule_measure();
}

void Element::schedule_measure() {
  if (!window_) return;
  // One already due is scheduled, or lies where measuring its due
  // ancestors reaches it, as all that arrived in the tree since the last
  // pass does.
  if (layout_.measure_due) return;
  if (!layout_.loaded) return window_->invalidate_layout();
  layout_.measure_due = true;
  window_->schedule_layout(*this);
}

void Element::invalidate_appearance() {
  if (!window_) return;
  // Not laid out since it arrived: it drew nowhere yet, and layout repaints
  // where it places it. Otherwise where it drew is unknown.
  if (!layout_.loaded) return layout_.measure_due ? void() : window_->invalidate_render();
  if (window_->render_dirty_ && window_->full_damage_) return;
  window_->invalidate_region(changed_bounds(*this));
}

namespace {

// Kinds that only lay their children out and draw nothing of them
// themselves: a change of their children shows only where boxes change.
bool only_lays_out_children(Kind kind) {
  switch (kind) {
    case Kind::canvas:
    case Kind::grid:
    case Kind::stack_panel:
    case Kind::border:
    case Kind::viewbox:
    case Kind::popup:
    case Kind::scroll_viewer: return true;
    default: return false;
  }
}

}  // namespace

void Element::invalidate_child_list() {
  forget_drawn_bounds(*this);
  if (!window_) return;
  // Not laid out since it arrived: layout repaints where it places it.
  if (!layout_.loaded && layout_.measure_due) return;
  if (window_->render_dirty_ && window_->full_damage_) return;
  if (!layout_.loaded) return window_->invalidate_render();
  Rect bounds = only_lays_out_children(kind_) ? Rect{} : own_bounds(*this, transform_to_window());
  for (const Element* owner = this; owner; owner = owner->parent())
    if (flyout_box(*owner).width > 0) bounds = united(bounds, row_change_bounds(*owner));
  // Nothing else to repaint still asks for a paint, which lays out first.
  window_->invalidate_region(bounds);
}

}  // namespace orv_ui
