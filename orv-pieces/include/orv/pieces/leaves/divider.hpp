#pragma once
// A separating line, horizontal or vertical, and the spacer: an empty
// layout node that takes the room left along its stack.

#include "orv/core/layout/node_layout.hpp"
#include "orv/pieces/piece.hpp"

namespace orv_pieces::leaves {

struct DividerPiece {
  bool vertical = false;
  NodeId build(BuildCtx ctx) &&;
};

struct SpacerPiece {
  NodeId build(BuildCtx ctx) &&;
};

// A vertical divider measures as the native (horizontal) line does with the
// proposal's sides exchanged.
class VerticalDividerLayout final : public orv_core::layout::NodeLayout {
 public:
  orv_core::layout::Size measure(orv_core::layout::LayoutCx& cx, std::span<const NodeId> children,
                                 orv_core::layout::Proposal proposal) const override;
  void place(orv_core::layout::LayoutCx&, std::span<const NodeId>,
             orv_core::layout::Rect) const override {}
};

}  // namespace orv_pieces::leaves
