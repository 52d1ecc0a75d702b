#pragma once
// Navigation pages: the "orv.nav_page" nodes a navigation builds its pages
// under, which report their laid-out size so the navigation's layout gives
// them exactly that width; and the small operations the navigation runs on
// its pages and element.

#include <cstdint>
#include <memory>
#include <optional>

#include "orv/core/ambient/window_ambient.hpp"
#include "orv/core/layout/layout_cx.hpp"
#include "orv/core/layout/node_layout.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/pieces/nav/nav_layout.hpp"
#include "orv/pieces/piece.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces::nav {

// Creates the page node under ctx.parent; its size reports go into the
// layout state's page sizes, and a changed one lays the page out again.
NodeId nav_page_node_new(BuildCtx ctx, orv_core::tree::NavPageProps props,
                         std::shared_ptr<NavLayoutState> layout);

// Counts the reasons the navigation is held; tells the element only when the
// count leaves or reaches zero.
struct NavHoldCounter {
  NodeId nav;
  std::shared_ptr<std::uint64_t> count = std::make_shared<std::uint64_t>(0);
  void change(bool raise) const;
};

// Keeps the element's sidebar visibility in step with `visible`.
void nav_sidebar_visible_binding(NodeId nav, orv_reactive::Signal<bool> visible, bool shown_at_build);

// Sets `wide` on every size report of the node with a width above 0: true
// from `threshold` + 200 on.
void nav_page_width_watch(NodeId page, orv_reactive::Signal<bool> wide, double threshold);

// Lays `node` out again whenever the window's chrome metrics change (an
// overlaid title bar moves the panes that line up with it).
void relayout_on_chrome_change(NodeId node, NodeId window);

// The two panes of a navigation's split container.
struct SplitPositions {
  double first_width;
  double second_start;
  friend bool operator==(const SplitPositions&, const SplitPositions&) = default;
};
struct NavSplitState {
  std::optional<double> preferred_width;  // of the first pane
  double gap = 1;
  std::optional<NodeId> window;  // whose chrome the split lines up with
};
// Where a window's chrome puts the split, in window coordinates.
struct SplitChrome {
  double split_start = 0;  // the split's leading edge
  double split_width = 0;
  double window_width = 0;
  bool right_to_left = false;
};
// The chrome's split when its metrics ask for an aligned one: the first
// three measures are the split's leading edge, its width and the window
// width, honoured while the first two flags are set.
std::optional<SplitChrome> nav_split_chrome(const std::optional<orv_core::ambient::ChromeMetrics>& metrics,
                                            bool right_to_left);
// `origin` is the container's left edge in window coordinates, when known.
// Panes line up with the chrome unless that leaves either narrower than 200.
SplitPositions nav_split_positions(const NavSplitState& state, double width,
                                   const std::optional<SplitChrome>& chrome = std::nullopt,
                                   std::optional<double> origin = std::nullopt);

class NavSplitLayout final : public orv_core::layout::NodeLayout {
 public:
  explicit NavSplitLayout(NavSplitState state) : state_(state) {}
  orv_core::layout::Size measure(orv_core::layout::LayoutCx& cx, std::span<const NodeId> children,
                                 orv_core::layout::Proposal proposal) const override;
  void place(orv_core::layout::LayoutCx& cx, std::span<const NodeId> children,
             orv_core::layout::Rect bounds) const override;

 private:
  std::optional<SplitChrome> chrome(bool right_to_left) const;
  NavSplitState state_;
};

}  // namespace orv_pieces::nav
