#pragma once
// The layout pass: cached measuring and baselines, placement of one node and
// its subtree, and the pass over the window roots that NodeOps::layout_if_dirty
// runs. It works on the tree's nodes directly; behaviours reach it only
// through their LayoutCx.

#include <optional>

#include "orv/core/layout/node_layout.hpp"

namespace orv_core::tree {
class Tree;
}

namespace orv_core::layout {

// A native frame is resent only when one of its numbers moves by more than
// this; a difference that is not a number counts as a move.
inline constexpr double kFrameThreshold = 0.25;

bool frame_changed(const std::optional<Rect>& old_frame, const Rect& frame);

// Whether a list node placed at `frame` must lay its rows out again: width
// changes always do, height changes only when an empty-state view fills it.
bool list_rows_need_layout(const std::optional<Rect>& old_frame, const Rect& frame,
                           bool has_empty_view);

class LayoutPass {
 public:
  // Measuring and placing nest one call per tree level. A subtree nested
  // deeper than this (far beyond any real interface, but within what an
  // app could build in a loop) is left unmeasured and unplaced, with a
  // warning, rather than running the thread out of stack.
  static constexpr int kMaxDepth = 1024;

  // Answers from the node's cache unless it needs measuring; 0 x 0 for a
  // stale node or one past kMaxDepth.
  static Size measure_node(tree::Tree& tree, NodeId node, Proposal proposal);
  static std::optional<double> node_baseline(tree::Tree& tree, NodeId node, double width,
                                             double height);
  // Gives the node its frame (`rect` offset by the origin, in the space of
  // its nearest native view) and places its subtree. Roots are sized by
  // their host, so their native frame is never sent. `placer` is the
  // context of the ancestor whose behaviour places the node, if any.
  static void place_node(tree::Tree& tree, NodeId node, Rect rect, double origin_x,
                         double origin_y, bool as_root, const LayoutCx* placer = nullptr);
  // The size a popover gives its content: at most 320 wide and 24 units
  // smaller than the anchor's window, at least 1 in each dimension.
  static Size popover_size(tree::Tree& tree, NodeId anchor, NodeId content);

 private:
  friend class tree::Tree;
  static void run(tree::Tree& tree);
  static void invalidate_all(tree::Tree& tree);
  static bool direction_of(const tree::Tree& tree, NodeId node, const LayoutCx* placer);
  static void release_pending(tree::Tree& tree);
};

}  // namespace orv_core::layout
