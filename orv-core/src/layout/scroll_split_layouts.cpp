// Scrolling containers and the navigation piece's split panes.

#include <cmath>

#include "layout/layout_util.hpp"
#include "orv/core/layout/builtin_layouts.hpp"

namespace orv_core::layout {
namespace {

using Children = std::span<const NodeId>;

// Lays out a scrolling container around one child, and sizes the panes of a split container from
// shared state. The scroll layout leaves the scrolling axis open when it measures, then reports
// the content size to the context before it places the child. The split layout reads its cells
// anew at each placing, so a change to them shows the next time it is placed. Frames go out
// through LayoutCx, and neither layout keeps results between calls.
class ScrollLayout final : public NodeLayout {
 public:
  ScrollLayout(Insets insets, bool horizontal) : in_(insets), horizontal_(horizontal) {}

  Size measure(LayoutCx& cx, Children children, Proposal p) const override {
    const double h = in_.leading + in_.trailing;
    const double v = in_.top + in_.bottom;
    // The scrolling axis is unconstrained.
    Proposal inner = horizontal_ ? Proposal{std::nullopt, detail::less(p.height, v)}
                                 : Proposal{detail::less(p.width, h), std::nullopt};
    Size s = detail::measure_first(cx, children, inner);
    // A proposed dimension is taken as is, however large the content; an absent one falls back to
    // content plus insets. A vertical scroll with insets of 10 all round, offered a width of 300
    // and no height, measures its child at width 280 and adds 20 to the height.
    return {p.width.value_or(s.width + h), p.height.value_or(s.height + v)};
  }

  void place(LayoutCx& cx, Children children, Rect b) const override {
    auto first = detail::first_of(children);
    if (!first) return;
    if (horizontal_) place_horizontal(cx, *first, b.width, b.height);
    else place_vertical(cx, *first, b.width, b.height);
  }

 private:
  void place_vertical(LayoutCx& cx, NodeId child, double w, double h) const {
    const double hi = in_.leading + in_.trailing;
    const double vi = in_.top + in_.bottom;
    Size s = cx.measure_child(child, {std::fmax(0.0, w - hi), std::nullopt});
    double usable = w;
    if (s.height + vi > h) {
      // A scroll bar that takes room narrows the content.
      if (double t = cx.scroll_bar_thickness(false, s.height); t > 0) {
        usable = std::fmax(0.0, w - t);
        // Narrower content may wrap and grow taller, so the first height no longer holds. With w =
        // 300 and a bar of 15, usable is 285 and the child is measured again within that, less the
        // insets. The bar is not reconsidered after this.
        s = cx.measure_child(child, {std::fmax(0.0, usable - hi), std::nullopt});
      }
    }
    // Short content is stretched to fill the viewport: a child 100 high with vertical insets of 20
    // in a height of 400 gives 400, and a child frame of 380. As the result is at least s.height +
    // vi, taking vi off again below needs no clamp.
    const double content_height = std::fmax(s.height + vi, h);
    cx.set_content_size(usable, content_height);
    cx.place_child(child, {in_.leading, in_.top, std::fmax(0.0, usable - hi), content_height - vi});
  }

  // The same steps as place_vertical with the axes swapped: a bar that takes room lowers the
  // usable height, and the child's width is then measured again.
  void place_horizontal(LayoutCx& cx, NodeId child, double w, double h) const {
    const double hi = in_.leading + in_.trailing;
    const double vi = in_.top + in_.bottom;
    Size s = cx.measure_child(child, {std::nullopt, std::fmax(0.0, h - vi)});
    double usable = h;
    if (s.width + hi > w) {
      if (double t = cx.scroll_bar_thickness(true, s.width); t > 0) {
        usable = std::fmax(0.0, h - t);
        s = cx.measure_child(child, {std::nullopt, std::fmax(0.0, usable - vi)});
      }
    }
    const double content_width = std::fmax(s.width + hi, w);
    cx.set_content_size(content_width, usable);
    cx.place_child(child, {in_.leading, in_.top, content_width - hi, std::fmax(0.0, usable - vi)});
  }

  Insets in_;
  bool horizontal_;
};

class SplitLayout final : public NodeLayout {
 public:
  explicit SplitLayout(SplitLayoutState state) : s_(std::move(state)) {}

  Size measure(LayoutCx&, Children, Proposal p) const override {
    // The children have no say in the size; an absent dimension gets a fixed default.
    return {p.width.value_or(480), p.height.value_or(640)};
  }

  void place(LayoutCx& cx, Children children, Rect b) const override {
    // Read once before the loop, so all panes of one placing are sized from the same values.
    const std::uint8_t style = read(s_.style);
    const NodeId sidebar = read(s_.sidebar);
    const NodeId inspector = read(s_.inspector);
    // The sidebar's share is dropped when the bounds are narrower than collapse_width. At exactly
    // that width, or with no collapse_width set, it is kept.
    const double sidebar_reserve =
        s_.collapse_width && *s_.collapse_width > b.width ? 0 : kSidebarReserve;
    // A version of 0 stands for no node. The inspector takes room from the content just in style
    // 0, and while its shown flag is 1.
    const bool inspector_reserved = style == 0 && inspector.version != 0 && read(s_.inspector_shown) == 1;
    const double inspector_reserve = inspector_reserved ? s_.inspector_width : 0;
    const double content = std::fmax(0.0, b.width - sidebar_reserve - inspector_reserve);
    for (NodeId child : children) {
      // The native navigation control positions the panes; this only sizes them.
      cx.place_child_unmirrored(child, pane_frame(child, style, sidebar, inspector, content, b));
    }
  }

 private:
  template <class T>
  static T read(const std::shared_ptr<orv::BorrowCell<T>>& cell) {
    // Returns a copy, so no borrow of the cell outlasts the call.
    return *cell->borrow("already mutably borrowed: split layout state");
  }

  // Picks a pane's size: an override first, then the style and the pane's role. Style 1 gives the
  // full bounds to any pane; in the other styles the sidebar and inspector get their own widths,
  // and the rest get the content width in style 0 or the full width otherwise.
  Rect pane_frame(NodeId child, std::uint8_t style, NodeId sidebar, NodeId inspector,
                  double content, Rect b) const {
    {
      // The block ends this borrow before the rest runs, and the caller places the child after the
      // return, so the overrides are not borrowed during placing.
      auto overrides = s_.size_overrides->borrow("already mutably borrowed: split size overrides");
      if (auto it = overrides->find(child); it != overrides->end())
        return {0, 0, it->second.width, it->second.height};
    }
    double width = b.width;
    const bool is_sidebar = sidebar.version != 0 && child == sidebar;
    const bool is_inspector = inspector.version != 0 && child == inspector;
    if (style != 1) {
      if (is_sidebar) width = kSidebarWidth;
      else if (is_inspector) width = s_.inspector_width;
      else if (style == 0) width = content;
    }
    return {0, 0, width, b.height};
  }

  SplitLayoutState s_;
};

}  // namespace

SharedLayout scroll_layout(Insets insets, bool horizontal) {
  return std::make_shared<ScrollLayout>(insets, horizontal);
}

// Starts in style 1 with neither sidebar nor inspector set, so panes without an override fill the
// bounds. size_overrides must not be null, since pane_frame borrows from it unchecked. Copies of
// the state share the cells, but inspector_width is a plain value and is fixed for a layout once
// split_layout has taken the state.
SplitLayoutState split_layout_state_new(
    std::shared_ptr<orv::BorrowCell<SplitLayoutState::SizeOverrides>> size_overrides) {
  SplitLayoutState state;
  state.size_overrides = std::move(size_overrides);
  state.style = std::make_shared<orv::BorrowCell<std::uint8_t>>(1);
  state.sidebar = std::make_shared<orv::BorrowCell<NodeId>>();
  state.inspector = std::make_shared<orv::BorrowCell<NodeId>>();
  state.inspector_shown = std::make_shared<orv::BorrowCell<std::uint8_t>>(1);
  state.inspector_width = 300;
  return state;
}

SharedLayout split_layout(SplitLayoutState state) {
  return std::make_shared<SplitLayout>(std::move(state));
}

}  // namespace orv_core::layout
