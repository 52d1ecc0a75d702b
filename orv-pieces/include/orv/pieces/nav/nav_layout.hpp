#pragma once
// How the "orv.nav" element sizes its pages. The native navigation control
// positions them; this only gives each page its width: the sidebar its
// column, a second page beside the content its pane, content pages what is
// left in a split, or the full width.

#include <memory>
#include <optional>
#include <span>
#include <unordered_map>

#include "orv/core/layout/layout_cx.hpp"
#include "orv/core/layout/node_layout.hpp"
#include "orv/pieces/nav/nav_mode.hpp"

namespace orv_pieces::nav {

namespace layout = orv_core::layout;
using orv_core::tree::NodeId;

// The cells the navigation piece shares with its layout.
struct NavLayoutState {
  NavMode mode = NavMode::Split;
  std::optional<NodeId> sidebar_page;
  std::optional<NodeId> second_page;
  bool gated = true;  // the route shown is held by a gate: the second pane shows
  // Pages with a size of their own (a page that reported it).
  std::unordered_map<NodeId, layout::Size> page_sizes;
};

class NavLayout final : public layout::NodeLayout {
 public:
  static constexpr double kSidebarWidth = 240;
  static constexpr double kGutter = 241;  // the sidebar and its divider
  static constexpr double kCollapseWidth = 840;

  NavLayout(std::shared_ptr<const NavLayoutState> state, bool collapses, double second_pane_width)
      : state_(std::move(state)), collapses_(collapses), second_pane_width_(second_pane_width) {}

  layout::Size measure(layout::LayoutCx& cx, std::span<const NodeId> children,
                       layout::Proposal proposal) const override;
  void place(layout::LayoutCx& cx, std::span<const NodeId> children,
             layout::Rect bounds) const override;

  // The width a child gets in an element `width` wide.
  double page_width(NodeId child, double width) const;

 private:
  std::shared_ptr<const NavLayoutState> state_;
  bool collapses_;
  double second_pane_width_;
};

}  // namespace orv_pieces::nav
