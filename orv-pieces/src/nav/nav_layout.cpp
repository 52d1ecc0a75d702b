/*
 * Sizes the navigation area and lays its children over one another at the origin, with widths
 * chosen by mode and by each child's role.
 */
#include "orv/pieces/nav/nav_layout.hpp"

#include <cmath>

namespace orv_pieces::nav {

layout::Size NavLayout::measure(layout::LayoutCx&, std::span<const NodeId>, layout::Proposal proposal) const {
  return {proposal.width.value_or(480), proposal.height.value_or(640)};
}

double NavLayout::page_width(NodeId child, double width) const {
  const NavLayoutState& s = *state_;
  const bool sidebar = s.sidebar_page == child;
  const bool second = s.second_page == child;
  switch (s.mode) {
    case NavMode::Stack: return width;
    case NavMode::Tabs:
    case NavMode::Rail: return sidebar ? kSidebarWidth : second ? second_pane_width_ : width;
    case NavMode::Split: break;
  }
  if (sidebar) return kSidebarWidth;
  if (second) return second_pane_width_;
  // The second pane takes width from a split page only when gated. With width 300, no gutter and a
  // pane of 320, the result is clamped to 0 instead of -20.
  const double gutter = collapses_ && width < kCollapseWidth ? 0 : kGutter;
  const double pane = s.second_page && s.gated ? second_pane_width_ : 0;
  return std::fmax(0.0, width - gutter - pane);
}

void NavLayout::place(layout::LayoutCx& cx, std::span<const NodeId> children, layout::Rect bounds) const {
  for (NodeId child : children) {
    // A recorded page size overrides both the computed width and the full height; erasing it
    // brings those back at the next placement.
    if (auto sized = state_->page_sizes.find(child); sized != state_->page_sizes.end()) {
      cx.place_child_unmirrored(child, {0, 0, sized->second.width, sized->second.height});
      continue;
    }
    cx.place_child_unmirrored(child, {0, 0, page_width(child, bounds.width), bounds.height});
  }
}

}  // namespace orv_pieces::nav
