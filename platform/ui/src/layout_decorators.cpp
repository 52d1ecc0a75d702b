// Border, ContentControl and Button, Viewbox, Popup and ScrollViewer.
#include <algorithm>
#include <cmath>
#include <utility>

#include "flow_direction.hpp"
#include "layout_kinds.hpp"
#include "orv/ui/layout.hpp"
#include "orv/ui/scroll_viewer.hpp"

namespace orv_ui {
namespace {

// Padding is given from the reading start: right to left, its left and
// right sides change places (a radio button's keeps its circle's room, a
// tab's its close button's, on the trailing side).
Thickness chrome(const Element& e) {
  Thickness b = e.get_thickness(Prop::border_thickness), p = e.get_thickness(Prop::padding);
  if (is_right_to_left(e)) std::swap(p.left, p.right);
  return {b.left + p.left, b.top + p.top, b.right + p.right, b.bottom + p.bottom};
}

}  // namespace

Size measure_decorated(Element& e, Size available) {
  Thickness c = chrome(e);
  Size inner{std::max(0.0, available.width - c.horizontal()), std::max(0.0, available.height - c.vertical())};
  Size child = e.child() ? measure(*e.child(), inner) : Size{};
  return {child.width + c.horizontal(), child.height + c.vertical()};
}

void arrange_decorated(Element& e, Size size) {
  if (!e.child()) return;
  Thickness c = chrome(e);
  arrange_child(e, *e.child(), {c.left, c.top, std::max(0.0, size.width - c.horizontal()),
                       std::max(0.0, size.height - c.vertical())});
}

Size stretch_scale(Stretch stretch, Size natural, Size available) {
  if (natural.width <= 0 || natural.height <= 0 || stretch == Stretch::none) return {1, 1};
  double sx = available.width / natural.width, sy = available.height / natural.height;
  bool fw = std::isfinite(sx), fh = std::isfinite(sy);
  if (!fw && !fh) return {1, 1};
  if (!fw) sx = sy;
  if (!fh) sy = sx;
  switch (stretch) {
    case Stretch::fill: return {sx, sy};
    case Stretch::uniform: return {std::min(sx, sy), std::min(sx, sy)};
    case Stretch::uniform_to_fill: return {std::max(sx, sy), std::max(sx, sy)};
    case Stretch::none: break;
  }
  return {1, 1};
}

Size measure_viewbox(Element& e, Size available) {
  if (!e.child()) return {};
  Size natural = measure(*e.child(), {kInf, kInf});
  Size s = stretch_scale(e.get_enum<Stretch>(Prop::stretch), natural, available);
  return {natural.width * s.width, natural.height * s.height};
}

void arrange_viewbox(Element& e, Size size) {
  if (!e.child()) return;
  Size natural = e.child()->layout().desired;
  Size s = stretch_scale(e.get_enum<Stretch>(Prop::stretch), natural, size);
  arrange_child(e, *e.child(), {0, 0, natural.width, natural.height});
  // Centred in the box, as the scaled child may not fill it.
  double dx = (size.width - natural.width * s.width) / 2, dy = (size.height - natural.height * s.height) / 2;
  e.layout().child_transform = Matrix::translation(dx, dy).after(Matrix::scaling(s.width, s.height));
}

// A popup takes no room in its parent; its child is laid out at the
// popup's offsets and drawn over the window.
Size measure_popup(Element& e) {
  if (e.child()) measure(*e.child(), {kInf, kInf});
  return {};
}

void arrange_popup(Element& e) {
  if (!e.child()) return;
  Size d = e.child()->layout().desired;
  arrange(*e.child(), {e.get_double(Prop::horizontal_offset), e.get_double(Prop::vertical_offset), d.width, d.height});
}

Size measure_scroll_viewer(Element& e, Size available) {
  bool h = e.get_enum<ScrollMode>(Prop::horizontal_scroll_mode) == ScrollMode::enabled;
  bool v = e.get_enum<ScrollMode>(Prop::vertical_scroll_mode) == ScrollMode::enabled;
  Size child = e.child() ? measure(*e.child(), {h ? kInf : available.width, v ? kInf : available.height}) : Size{};
  e.scroll().extent = child;
  return {std::min(child.width, available.width), std::min(child.height, available.height)};
}

void arrange_scroll_viewer(Element& e, Size size) {
  ScrollState& s = e.scroll();
  s.viewport = size;
  if (e.child()) {
    Size d = e.child()->layout().desired;
    arrange_child(e, *e.child(), {0, 0, std::max(d.width, size.width), std::max(d.height, size.height)});
    s.extent = {std::max(d.width, e.child()->layout().slot.right()), std::max(d.height, e.child()->layout().slot.bottom())};
  }
  // The offsets stay within the scrollable range when content shrinks.
  const double horizontal = s.horizontal_offset, vertical = s.vertical_offset;
  e.change_view(s.horizontal_offset, s.vertical_offset);
  if (s.horizontal_offset != horizontal || s.vertical_offset != vertical) report_coerced_view(e);
}

}  // namespace orv_ui
