// Read-only questions about nodes.

#include "orv/core/tree/tree.hpp"

namespace orv_core::tree {

std::size_t Tree::child_count(NodeId id) const {
  const TreeNode* n = node(id);
  return n ? n->children.size() : 0;
}

std::optional<NodeId> Tree::first_child(NodeId id) const {
  const TreeNode* n = node(id);
  if (!n || n->children.empty()) return std::nullopt;
  return n->children.front();
}

// A missing node and a root look the same here. List cells are detached roots, so their list is
// found through cell_root_owner instead.
std::optional<NodeId> Tree::parent(NodeId id) const {
  const TreeNode* n = node(id);
  if (!n || n->parent.is_null()) return std::nullopt;
  return n->parent;
}

std::optional<std::string> Tree::kind(NodeId id) const {
  const TreeNode* n = node(id);
  return n ? std::optional<std::string>(n->kind) : std::nullopt;
}

std::optional<std::string> Tree::element_id(NodeId id) const {
  const TreeNode* n = node(id);
  return n ? n->element_id : std::nullopt;
}

std::optional<NativeHandle> Tree::native_view(NodeId id) const {
  const TreeNode* n = node(id);
  return n ? n->native_view : std::nullopt;
}

std::optional<Rect> Tree::frame(NodeId id) const {
  const TreeNode* n = node(id);
  return n ? n->frame : std::nullopt;
}

std::optional<NodeValues> Tree::node_values(NodeId id) const {
  const TreeNode* n = node(id);
  if (!n) return std::nullopt;
  NodeValues values = n->values;
  // Only the returned copy is switched off; the node keeps its own enabled value, which
  // send_enabled_state reads when the subtree is enabled again.
  if (is_disabled(id)) values.enabled = 0;
  return values;
}

std::optional<orv_spec::NodeProps> Tree::node_props(NodeId id) const {
  const TreeNode* n = node(id);
  return n ? std::optional<orv_spec::NodeProps>(n->props) : std::nullopt;
}

std::optional<AccessibilityDescription> Tree::read_accessibility(NodeId id) {
  const TreeNode* n = node(id);
  if (!n || !n->native_view) return std::nullopt;
  return backend_->read_accessibility(*n->native_view);
}

// Combines what the views from the node up to its root report: opacities multiply, offsets add,
// and the background is the nearest one found. A view at opacity 0.5 inside another at 0.5 gives
// 0.25. A property no view reports stays empty.
std::optional<NativeVisualState> Tree::read_native_state(NodeId id) {
  if (!contains(id)) return std::nullopt;
  NativeVisualState out;
  for (NodeId current = id; const TreeNode* n = node(current); current = n->parent) {
    if (!n->native_view) continue;
    NativeVisualState part = backend_->query_view(*n->native_view);
    if (part.opacity) out.opacity = out.opacity.value_or(1.0) * *part.opacity;
    if (part.offset) {
      auto sum = out.offset.value_or(std::pair{0.0, 0.0});
      out.offset = std::pair{sum.first + part.offset->first, sum.second + part.offset->second};
    }
    // Bounds are never combined, so a node without a view of its own has none.
    if (current == id) out.bounds = part.bounds;
    if (!out.background) out.background = part.background;
  }
  return out;
}

std::vector<AccessibilityRecord> Tree::accessibility_snapshot() {
  std::vector<AccessibilityRecord> records;
  nodes_.for_each([&](orv::ArenaKey, const TreeNode& n) {
    if (!n.element_id || !n.native_view) return;
    records.push_back({*n.element_id, n.props, n.kind, backend_->read_accessibility(*n.native_view)});
  });
  return records;
}

// Ids may repeat across windows. A match in the active window wins; otherwise the first match met
// anywhere is returned.
std::optional<NodeId> Tree::find_by_element_id(std::string_view text) const {
  std::optional<NodeId> active = hooks_.active_window_root ? hooks_.active_window_root() : std::nullopt;
  NodeId scope_root = active ? *active : main_root();

  // The window a node belongs to: the root of a window_roots entry reached
  // by walking up, leaving list cells for their lists.
  auto window_of = [&](NodeId id) -> std::optional<NodeId> {
    NodeId current = id;
    while (const TreeNode* n = node(current)) {
      // Tested before the parent, so a shown popover's content counts as its own window, not as
      // part of its anchor's.
      if (is_window_root(current)) return current;
      if (n->parent.is_null()) {
        // Any other parentless node belongs to no window, so a match below it can only serve as
        // the fallback.
        if (n->kind != "orv.list_cell") return std::nullopt;
        auto owner = cell_root_owner(current);
        if (!owner) return std::nullopt;
        current = *owner;
        continue;
      }
      current = n->parent;
    }
    return std::nullopt;
  };

  std::optional<NodeId> first;
  std::optional<NodeId> found;
  nodes_.for_each([&](orv::ArenaKey key, const TreeNode& n) {
    if (found) return;
    // A node without an element_id differs from every text, even an empty one.
    if (n.element_id != text && n.element_alias != text) return;
    NodeId id = NodeId::from_key(key);
    if (window_of(id) == scope_root) {
      found = id;
    } else if (!first) {
      first = id;
    }
  });
  return found ? found : first;
}

// Lists the vertical positions of identified descendants, with offset added. An identified node is
// recorded but not entered, a child without a frame is skipped with its whole subtree, and
// unidentified lists and scroll views are not entered.
std::vector<std::pair<std::string, double>> Tree::collect_offset_anchors(NodeId id, double offset) const {
  std::vector<std::pair<std::string, double>> anchors;
  auto walk = [&](auto& self, NodeId parent, double base) -> void {
    const TreeNode* p = node(parent);
    if (!p) return;
    for (NodeId child : p->children) {
      const TreeNode* c = node(child);
      if (!c || !c->frame) continue;
      double y = c->frame->y + base;
      if (c->element_id) {
        anchors.emplace_back(*c->element_id, y);
      } else if (c->kind != "orv.list" && c->kind != "orv.scroll") {
        // Frames are relative to the nearest native view.
        self(self, child, c->native_view ? y : base);
      }
    }
  };
  walk(walk, id, offset);
  return anchors;
}

bool Tree::dismiss_toolbar_flyout(NodeId id) {
  const TreeNode* n = node(id);
  // The node only gates the call: the backend is not told which one asked.
  return n && n->native_view && backend_->dismiss_toolbar_flyout();
}

void Tree::nav_state_changed(bool) {}

}  // namespace orv_core::tree
