/*
 * Lays out an element tree in two steps: measuring finds the size an element wants within an
 * offered space, and arranging then gives it its final slot, using the content size that measuring
 * left in its LayoutState. While a partial pass is running, both steps return early for an element
 * that is not due and gets the same input as before. A partial update measures the scheduled
 * elements first, climbs to their parents while sizes change, and then arranges from the top down.
 * The running pass and the nesting depths are kept per thread.
 */
#include "orv/ui/layout.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "damage.hpp"
#include "flow_direction.hpp"
#include "layout_kinds.hpp"
#include "layout_pass.hpp"
#include "nesting.hpp"
#include "orv/ui/window.hpp"

namespace orv_ui {
namespace {

// NaN marks a size that was not set; the caller picks the fallback that leaves its bound open,
// infinity for a maximum and zero for a minimum.
double or_auto(double explicit_value, double fallback) {
  return std::isnan(explicit_value) ? fallback : explicit_value;
}

struct Limits {
  double min_w, max_w, min_h, max_h;
};

// Explicit sizes narrow the min/max range, as the platform does.
Limits limits_of(const Element& e) {
  // The minimum beats the maximum, and both beat the explicit size: width 50 with minimum 80 and
  // maximum 200 gives 80 for both bounds. The maximum is narrowed first because the new minimum is
  // capped by it, which keeps min <= max, as std::clamp requires.
  double w = e.get_double(Prop::width), h = e.get_double(Prop::height);
  double min_w = e.get_double(Prop::min_width), max_w = e.get_double(Prop::max_width);
  double min_h = e.get_double(Prop::min_height), max_h = e.get_double(Prop::max_height);
  max_w = std::max(min_w, std::min(or_auto(w, kInf), max_w));
  min_w = std::max(min_w, std::min(or_auto(w, 0.0), max_w));
  max_h = std::max(min_h, std::min(or_auto(h, kInf), max_h));
  min_h = std::max(min_h, std::min(or_auto(h, 0.0), max_h));
  return {min_w, max_w, min_h, max_h};
}

bool collapsed(const Element& e) { return e.get_enum<Visibility>(Prop::visibility) == Visibility::collapsed; }

thread_local int measure_depth = 0;
thread_local int arrange_depth = 0;
// Null outside a pass; measure then never reuses a result and schedules the parent instead.
thread_local LayoutPass* running_pass = nullptr;

// Measured outside a pass, for its size alone: the next pass measures its
// parent again, which offers it its own space and arranges it again (the
// root offers and arranges itself). A parent already due is scheduled, or
// reached from its due ancestors, however often its children are measured.
void schedule_in_place(Element& e) {
  Window* window = e.window();
  if (!window) return;
  Element& measured_by = e.parent() ? *e.parent() : e;
  if (measured_by.layout().measure_due) return;
  measured_by.layout().measure_due = true;
  window->schedule_layout(measured_by);
}

// Takes the margin off the offered space, measures the content within the limits and adds the
// margin back. With 100 offered, margins of 10 on both sides and content that needs 120, the
// content is offered 80, content_desired is 120 and desired is capped at 100. The uncapped value
// is kept because place sizes the element from it.
Size measure_anew(Element& e, Size available) {
  LayoutState& state = e.layout();
  const NestingLevel level(measure_depth);
  if (collapsed(e) || !level.entered()) {
    state.desired = state.content_desired = {};
    return {};
  }
  Thickness margin = e.get_thickness(Prop::margin);
  Limits lim = limits_of(e);
  Size inner{std::max(0.0, available.width - margin.horizontal()),
             std::max(0.0, available.height - margin.vertical())};
  inner.width = std::clamp(inner.width, lim.min_w, lim.max_w);
  inner.height = std::clamp(inner.height, lim.min_h, lim.max_h);
  Size content = measure_kind(e, inner);
  content.width = std::clamp(content.width, lim.min_w, lim.max_w);
  content.height = std::clamp(content.height, lim.min_h, lim.max_h);
  state.content_desired = content;
  state.desired = {std::max(0.0, std::min(content.width + margin.horizontal(), available.width)),
                   std::max(0.0, std::min(content.height + margin.vertical(), available.height))};
  return state.desired;
}

// Unless it stretches without an explicit size, the element gets its measured content size, cut to
// the slot and then clamped to its limits. Content 80 wide in a 200 wide slot starts at 60 when
// centred and at 120 when right-aligned. A minimum larger than the slot wins, so a centred element
// then overhangs both sides.
void place(Element& e, Rect slot) {
  LayoutState& state = e.layout();
  const NestingLevel level(arrange_depth);
  if (collapsed(e) || !level.entered()) {
    state.slot = {slot.x, slot.y, 0, 0};
    state.ink = {};
    return;
  }
  Thickness margin = e.get_thickness(Prop::margin);
  Rect inner{slot.x + margin.left, slot.y + margin.top, std::max(0.0, slot.width - margin.horizontal()),
             std::max(0.0, slot.height - margin.vertical())};
  Limits lim = limits_of(e);
  auto h_align = e.get_enum<HorizontalAlignment>(Prop::horizontal_alignment);
  auto v_align = e.get_enum<VerticalAlignment>(Prop::vertical_alignment);
  double w = h_align == HorizontalAlignment::stretch && std::isnan(e.get_double(Prop::width))
                 ? inner.width
                 : std::min(state.content_desired.width, inner.width);
  double h = v_align == VerticalAlignment::stretch && std::isnan(e.get_double(Prop::height))
                 ? inner.height
                 : std::min(state.content_desired.height, inner.height);
  w = std::clamp(w, lim.min_w, lim.max_w);
  h = std::clamp(h, lim.min_h, lim.max_h);
  double x = inner.x, y = inner.y;
  if (h_align == HorizontalAlignment::center) x += (inner.width - w) / 2;
  if (h_align == HorizontalAlignment::right) x += inner.width - w;
  if (v_align == VerticalAlignment::center) y += (inner.height - h) / 2;
  if (v_align == VerticalAlignment::bottom) y += inner.height - h;
  state.slot = {x, y, w, h};
  arrange_kind(e, Size{w, h});
}

void arrange_in(Element& e, Rect slot, bool mirrored) {
  LayoutState& state = e.layout();
  LayoutPass* pass = running_pass;
  if (pass && !pass->whole && !state.arrange_due && state.arranged && state.arranged_in == slot &&
      state.arranged_mirrored == mirrored && state.measured_after == pass->whole_passes)
    return;
  // Called before the state below is overwritten, so the callback still sees the old slot.
  if (pass && pass->changing) pass->changing(e);
  state.arrange_due = false;
  state.arranged = true;
  state.arranged_in = slot;
  state.arranged_mirrored = mirrored;
  place(e, slot);
  // place works left to right, so the result is reflected within the slot afterwards: in a slot
  // from 0 to 200, an element placed from 10 to 60 moves to x = 140.
  if (mirrored) state.slot.x = slot.x + (slot.right() - state.slot.right());
  forget_drawn_bounds(e);
}

// The topmost collapsed ancestor of `e`, or null.
Element* hidden_by(Element& e) {
  Element* found = nullptr;
  // No early exit, as a later match lies higher up. The element itself is not tested, so one that
  // has just collapsed still gets measured and its parent learns of the new size.
  for (Element* a = e.parent(); a; a = a->parent())
    if (collapsed(*a)) found = a;
  return found;
}

std::size_t depth_of(const Element& e) {
  std::size_t depth = 0;
  for (const Element* a = e.parent(); a; a = a->parent()) ++depth;
  return depth;
}

// Measures `e` again in the space it had, then its parent while its size
// changes; a parent that is due anyway measures it itself.
void measure_up_from(Element& e, Size root_size) {
  for (Element* at = &e; at && at->layout().measure_due;) {
    Element* parent = at->parent();
    // The root has no parent to offer it space, so it takes the current root size, which may
    // differ from the one it was last measured in.
    if (!parent) {
      measure(*at, root_size);
      return;
    }
    LayoutState& state = at->layout();
    if (state.measured && !parent->layout().measure_due) {
      const Size desired = state.desired, content = state.content_desired;
      measure(*at, state.measured_in);
      // Both sizes are compared because desired is capped: content growing from 120 to 150 in a
      // space of 100 leaves desired at 100.
      if (state.desired == desired && state.content_desired == content) return;
    }
    // Without this mark, measure could return the parent's stored size and the change would stop
    // here.
    parent->layout().measure_due = true;
    at = parent;
  }
}

}  // namespace

Size measure(Element& e, Size available) {
  LayoutState& state = e.layout();
  LayoutPass* pass = running_pass;
  // Only a window's pass knows that nothing changed since: a measure of
  // its own measures anew.
  if (pass && !pass->whole && !state.measure_due && state.measured && state.measured_in == available &&
      state.measured_after == pass->whole_passes)
    return state.desired;
  if (pass && pass->changing) pass->changing(e);
  state.measure_due = false;
  state.measured = true;
  state.measured_in = available;
  if (pass) state.measured_after = pass->whole_passes;
  // A new measurement makes the old placement stale even if the size came out the same, since the
  // content may have changed inside.
  state.arrange_due = true;
  if (pass && !pass->whole) pass->measured.push_back(&e);
  const Size size = measure_anew(e, available);
  if (!pass) schedule_in_place(e);
  return size;
}

void arrange(Element& e, Rect slot) { arrange_in(e, slot, false); }

void arrange_mirrored(Element& e, Rect slot) { arrange_in(e, slot, true); }

// The parent's direction decides, not the child's own.
void arrange_child(const Element& parent, Element& child, Rect slot) {
  if (is_right_to_left(parent)) arrange_mirrored(child, slot);
  else arrange(child, slot);
}

// The previous pass is kept and put back on destruction, so passes can nest if they end in reverse
// order.
RunningLayoutPass::RunningLayoutPass(LayoutPass& pass) : outer_(std::exchange(running_pass, &pass)) {}

RunningLayoutPass::~RunningLayoutPass() { running_pass = outer_; }

void lay_out_scheduled(Element& root, Size size, std::vector<Weak<Element>>& scheduled, LayoutPass& pass) {
  // Strong references keep the elements alive through the pass; those that died or left this
  // window are dropped.
  std::vector<Ref<Element>> due;
  due.reserve(scheduled.size());
  for (const Weak<Element>& weak : scheduled)
    if (Ref<Element> e = weak.lock(); e && e->window() && e->window() == root.window()) due.push_back(std::move(e));
  scheduled.clear();
  for (const Ref<Element>& e : due) {
    // An earlier element's climb may already have measured this one.
    if (!e->layout().measure_due) continue;
    if (Element* hider = hidden_by(*e)) {
      // The whole path below the collapsed ancestor is marked, so that once it is shown again, no
      // stored size on the way down stops measuring before it reaches this element.
      for (Element* at = e.get(); at != hider; at = at->parent()) at->layout().measure_due = true;
      continue;
    }
    // After a whole pass, what is still due is what its parent does not
    // measure now (the content of a closed expander), and measures once
    // it does.
    if (!pass.whole) measure_up_from(*e, size);
  }
  // Arranged from the top down, a parent arranges its children first.
  std::vector<std::pair<std::size_t, Element*>> arranging;
  for (const Ref<Element>& e : due) arranging.push_back({depth_of(*e), e.get()});
  for (Element* e : pass.measured) arranging.push_back({depth_of(*e), e});
  // Sorted by depth alone, with the root at 0. Once a parent has arranged a child, the child's
  // arrange_due is clear and its own entry is skipped.
  std::ranges::stable_sort(arranging, {}, &std::pair<std::size_t, Element*>::first);
  for (auto [depth, e] : arranging) {
    LayoutState& state = e->layout();
    // Never arranged: its parent does not arrange it.
    if (!state.arrange_due || !state.arranged) continue;
    if (Element* hider = hidden_by(*e)) {
      for (Element* at = e; at != hider; at = at->parent()) at->layout().arrange_due = true;
      continue;
    }
    if (!e->parent()) arrange(*e, {0, 0, size.width, size.height});
    else arrange_in(*e, state.arranged_in, state.arranged_mirrored);
  }
}

// True for properties that matter to the parent's layout rather than to the element's own. Margin
// and width are not listed: a change in desired size reaches the parent through measure_up_from.
bool lays_out_parent(Prop prop) {
  switch (prop) {
    case Prop::visibility:
    case Prop::canvas_left:
    case Prop::canvas_top:
    case Prop::grid_row:
    case Prop::grid_column:
    case Prop::grid_row_span:
    case Prop::grid_column_span: return true;
    default: return false;
  }
}

}  // namespace orv_ui
