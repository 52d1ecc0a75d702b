#pragma once
// The node at the top of every window, the main one and those opened later.

#include "orv/core/tree/tree.hpp"

namespace orv_core::tree {

// A container laid out as its first child, owned by the root scope, and a
// layout boundary; the caller attaches it to its native window.
inline TreeNode window_root_node() {
  TreeNode root;
  root.kind = "orv.container";
  root.layout = layout::first_child_layout();
  root.owner = Scope::root();
  root.layout_boundary = 1;
  return root;
}

}  // namespace orv_core::tree
