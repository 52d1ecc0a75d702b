#include "layout_kinds.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "control_input.hpp"
#include "flow_direction.hpp"
#include "orv/ui/layout.hpp"
#include "orv/ui/text_layout.hpp"

namespace orv_ui {
namespace {

// A closed combo box is as wide as its widest item (and the chevron) and
// shows its selected item; every item sits in the same box, inside the
// border and padding, with the chevron in place of the trailing padding;
// right to left, the chevron is on the left.
Thickness combo_chrome(const Element& e) {
  Thickness b = e.get_thickness(Prop::border_thickness), p = e.get_thickness(Prop::padding);
  Thickness c{b.left + p.left, b.top + p.top, b.right + kComboChevron, b.bottom + p.bottom};
  if (is_right_to_left(e)) std::swap(c.left, c.right);
  return c;
}

}  // namespace

Rect combo_content_box(const Element& e, Size size) {
  Thickness c = combo_chrome(e);
  return {c.left, c.top, std::max(0.0, size.width - c.horizontal()), std::max(0.0, size.height - c.vertical())};
}

namespace {

Size measure_combo(Element& e, Size available) {
  Thickness c = combo_chrome(e);
  Size inner{std::max(0.0, available.width - c.horizontal()), std::max(0.0, available.height - c.vertical())};
  Size size{};
  for (const auto& child : e.children()) {
    Size s = measure(*child, inner);
    size = {std::max(size.width, s.width), std::max(size.height, s.height)};
  }
  return {size.width + c.horizontal(), std::max(metrics::kButtonMinHeight, size.height + c.vertical())};
}

void arrange_combo(Element& e, Size size) {
  const Rect content = combo_content_box(e, size);
  for (const auto& child : e.children()) arrange_child(e, *child, content);
}

constexpr double kExpanderHeader = kExpanderHeaderHeight;

// An expander: the header row, then the content while expanded. The header
// holds its title inside the padding and, at its trailing end, a square as
// high as the row for the chevron; it is never narrower than that, open or
// closed.
Size measure_expander(Element& e, Size available) {
  const double chrome = e.get_thickness(Prop::padding).horizontal() + kExpanderHeader;
  const TextLayout& layout = e.text_layout(std::max(0.0, available.width - chrome));
  note_text_lines(e, layout);
  const double title = std::ceil(layout.size().width);
  const double header = title + chrome;
  Element* content = e.child();
  if (!content || !e.get_bool(Prop::is_expanded)) return {header, kExpanderHeader};
  Size s = measure(*content, {available.width, std::max(0.0, available.height - kExpanderHeader)});
  return {std::max(header, s.width), s.height + kExpanderHeader};
}

void arrange_expander(Element& e, Size size) {
  note_text_ink(e, {size.width, std::min(size.height, kExpanderHeader)});
  Element* content = e.child();
  if (!content) return;
  bool open = e.get_bool(Prop::is_expanded);
  arrange_child(e, *content, {0, kExpanderHeader, open ? size.width : 0, open ? std::max(0.0, size.height - kExpanderHeader) : 0});
}

// A split view with an inline pane: the pane takes its open length beside
// the content while open.
double pane_width(const Element& e, Size size) {
  return e.get_bool(Prop::is_pane_open) ? std::clamp(e.get_double(Prop::open_pane_length), 0.0, size.width) : 0;
}

Size measure_split_view(Element& e, Size available) {
  double pane = pane_width(e, available);
  auto children = e.children();
  Size content = children.size() > 0 ? measure(*children[0], {std::max(0.0, available.width - pane), available.height}) : Size{};
  Size side = children.size() > 1 ? measure(*children[1], {pane, available.height}) : Size{};
  return {content.width + pane, std::max(content.height, side.height)};
}

void arrange_split_view(Element& e, Size size) {
  double pane = pane_width(e, size);
  bool left = e.get_bool(Prop::pane_on_left);
  auto children = e.children();
  if (children.size() > 0) arrange_child(e, *children[0], {left ? pane : 0, 0, std::max(0.0, size.width - pane), size.height});
  if (children.size() > 1) arrange_child(e, *children[1], {left ? 0 : size.width - pane, 0, pane, size.height});
}

// The kinds that hold one content child inside their border and padding;
// measuring and arranging both ask, so the two cannot disagree.
bool is_decorated(Kind kind) {
  switch (kind) {
    case Kind::border:
    case Kind::content_control:
    case Kind::list_view_item:
    case Kind::button:
    case Kind::toggle_button:
    case Kind::radio_button:
    case Kind::combo_box_item: return true;
    default: return false;
  }
}

}  // namespace

Size measure_kind(Element& e, Size available) {
  if (is_decorated(e.kind())) return measure_decorated(e, available);
  switch (e.kind()) {
    case Kind::canvas: return measure_canvas(e);
    case Kind::stack_panel:
    case Kind::list_view: return measure_stack_panel(e, available);
    case Kind::grid: return measure_grid(e, available);
    case Kind::combo_box: return measure_combo(e, available);
    case Kind::expander: return measure_expander(e, available);
    case Kind::split_view: return measure_split_view(e, available);
    case Kind::viewbox: return measure_viewbox(e, available);
    case Kind::popup: return measure_popup(e);
    case Kind::scroll_viewer: return measure_scroll_viewer(e, available);
    default: return measure_leaf(e, available);
  }
}

void arrange_kind(Element& e, Size size) {
  if (is_decorated(e.kind())) return arrange_decorated(e, size);
  switch (e.kind()) {
    case Kind::canvas: return arrange_canvas(e);
    case Kind::stack_panel:
    case Kind::list_view: return arrange_stack_panel(e, size);
    case Kind::grid: return arrange_grid(e, size);
    case Kind::combo_box: return arrange_combo(e, size);
    case Kind::expander: return arrange_expander(e, size);
    case Kind::split_view: return arrange_split_view(e, size);
    case Kind::viewbox: return arrange_viewbox(e, size);
    case Kind::popup: return arrange_popup(e);
    case Kind::scroll_viewer: return arrange_scroll_viewer(e, size);
    case Kind::text_block: return note_text_ink(e, size);
    default: return;
  }
}

}  // namespace orv_ui
