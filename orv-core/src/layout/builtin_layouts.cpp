// The behaviours the tree itself gives nodes: window roots and native leaves.
// They answer a zero size and place nothing until the layout pass measures
// through a LayoutCx.

#include "orv/core/layout/node_layout.hpp"

namespace orv_core::layout {
namespace {

class InertLayout final : public NodeLayout {
 public:
  Size measure(LayoutCx&, std::span<const NodeId>, Proposal) const override { return {}; }
  void place(LayoutCx&, std::span<const NodeId>, Rect) const override {}
};

}  // namespace

SharedLayout first_child_layout() {
  static const SharedLayout layout = std::make_shared<InertLayout>();
  return layout;
}

SharedLayout native_leaf_layout() {
  static const SharedLayout layout = std::make_shared<InertLayout>();
  return layout;
}

}  // namespace orv_core::layout
