#pragma once
// The context a layout behaviour works through: it measures, places and
// inspects the node's children and talks to the node's own native view.
// Behaviours never touch the tree directly.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "orv/core/layout/node_layout.hpp"
#include "orv/core/tree/any_value.hpp"

namespace orv_core::tree {
class Tree;
}

namespace orv_core::layout {

// Insets and minimum height of a standard list row, read by form and
// section layouts.
struct RowMetrics {
  double top = 6;
  double leading = 16;
  double bottom = 6;
  double trailing = 16;
  double min_height = 44;
};

class LayoutCx {
 public:
  // A context for measuring or asking a baseline: no origin, no size.
  LayoutCx(tree::Tree& tree, NodeId node, bool right_to_left)
      : tree(tree), node(node), right_to_left(right_to_left) {}
  // A context for placing: the children's origin in the coordinate space of
  // the nearest native view, and the node's frame size.
  LayoutCx(tree::Tree& tree, NodeId node, double origin_x, double origin_y, double width,
           double height, bool right_to_left)
      : tree(tree), node(node), origin_x(origin_x), origin_y(origin_y), width(width),
        height(height), right_to_left(right_to_left) {}

  tree::Tree& tree;
  NodeId node;
  double origin_x = 0;
  double origin_y = 0;
  double width = 0;
  double height = 0;
  bool right_to_left = false;

  RowMetrics row_metrics() const { return {}; }
  void report_extent(double, std::uint64_t, std::uint64_t) {}
  Size measure_child(NodeId child, Proposal proposal);
  // Mirrored in right-to-left layout against the context's current width.
  void place_child(NodeId child, Rect rect);
  void place_child_unmirrored(NodeId child, Rect rect);
  // The default record for a stale child.
  LayoutTraits child_traits(NodeId child) const;
  std::vector<NodeId> child_children(NodeId child) const;
  // The native control's own size; 0 x 0 without a native view.
  Size native_size(Proposal proposal);
  std::optional<double> child_baseline(NodeId child, double width, double height);
  // Has `other`, anywhere in the tree, placed again (later in this pass
  // when the pass has not reached it yet, else in the next pass) and
  // measured again in the next pass. For a behaviour whose size and
  // placement follow state it shares with other nodes. Answers false when
  // that node is gone.
  bool measure_again(NodeId other);
  // Scrolling containers announce their content; later mirrored placements
  // use the content width.
  void set_content_size(double width, double height);
  // Scroll bars overlay their content in this system.
  double scroll_bar_thickness(bool, double) const { return 0; }
  void report_overflow(double, double) {}
  std::optional<tree::AnyValue> ancestor_value() const { return std::nullopt; }
};

// Calls `visit(child, traits)` for each of `children` in order, with every
// transparent group replaced by its own children, recursively. Groups nested
// in groups take no level of their own: a list of what is still to visit,
// not a nested call per group, holds the way through any run of them.
template <class Visit>
void for_each_flattened_child(const LayoutCx& cx, std::span<const NodeId> children, Visit&& visit) {
  for (NodeId child : children) {
    const LayoutTraits traits = cx.child_traits(child);
    if (!traits.transparent) {
      visit(child, traits);
      continue;
    }
    const std::vector<NodeId> inner = cx.child_children(child);
    std::vector<NodeId> pending(inner.rbegin(), inner.rend());
    while (!pending.empty()) {
      const NodeId at = pending.back();
      pending.pop_back();
      const LayoutTraits at_traits = cx.child_traits(at);
      if (at_traits.transparent) {
        const std::vector<NodeId> grandchildren = cx.child_children(at);
        pending.insert(pending.end(), grandchildren.rbegin(), grandchildren.rend());
      } else {
        visit(at, at_traits);
      }
    }
  }
}

// Appends `children` to `out`, replacing every transparent group by its own
// children, recursively and in order.
void layout_flatten_children(const LayoutCx& cx, std::span<const NodeId> children,
                             std::vector<NodeId>& out);

}  // namespace orv_core::layout
