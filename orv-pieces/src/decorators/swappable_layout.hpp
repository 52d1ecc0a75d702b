#pragma once
// A node layout whose behaviour a binding effect can replace: the node keeps
// this one, and its measure, place and baseline go to the behaviour in the
// shared slot, which the effect rewrites before marking the node for layout.

#include <memory>
#include <span>

#include "orv/core/layout/node_layout.hpp"

namespace orv_pieces::decorators {

using orv_core::layout::SharedLayout;

using LayoutSlot = std::shared_ptr<SharedLayout>;

class SwappableLayout final : public orv_core::layout::NodeLayout {
 public:
  explicit SwappableLayout(LayoutSlot slot) : slot_(std::move(slot)) {}
  using LayoutCx = orv_core::layout::LayoutCx;
  using Children = std::span<const orv_core::layout::NodeId>;

  orv_core::layout::Size measure(LayoutCx& cx, Children children,
                                 orv_core::layout::Proposal proposal) const override {
    return (*slot_)->measure(cx, children, proposal);
  }
  void place(LayoutCx& cx, Children children, orv_core::layout::Rect bounds) const override {
    (*slot_)->place(cx, children, bounds);
  }
  std::optional<double> baseline(LayoutCx& cx, Children children, double width,
                                 double height) const override {
    return (*slot_)->baseline(cx, children, width, height);
  }

 private:
  LayoutSlot slot_;
};

}  // namespace orv_pieces::decorators
