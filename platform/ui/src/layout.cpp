#include "orv/ui/layout.hpp"

#include <algorithm>
#include <cmath>

#include "flow_direction.hpp"
#include "layout_kinds.hpp"
#include "nesting.hpp"

namespace orv_ui {
namespace {

double or_auto(double explicit_value, double fallback) {
  return std::isnan(explicit_value) ? fallback : explicit_value;
}

struct Limits {
  double min_w, max_w, min_h, max_h;
};

// Explicit sizes narrow the min/max range, as the platform does.
Limits limits_of(const Element& e) {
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

}  // namespace

Size measure(Element& e, Size available) {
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

void arrange(Element& e, Rect slot) {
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

void arrange_mirrored(Element& e, Rect slot) {
  arrange(e, slot);
  Rect& placed = e.layout().slot;
  placed.x = slot.x + (slot.right() - placed.right());
}

void arrange_child(const Element& parent, Element& child, Rect slot) {
  if (is_right_to_left(parent)) arrange_mirrored(child, slot);
  else arrange(child, slot);
}

}  // namespace orv_ui
