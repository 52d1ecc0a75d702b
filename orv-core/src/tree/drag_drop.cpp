// Drag sources, drop targets and context menus: registered with the native
// view, and kept by the tree so automation can drop on a node or open its
// menu without a pointer.

#include "orv/base/log.hpp"
#include "orv/core/tree/tree.hpp"

namespace orv_core::tree {

void Tree::set_drag_source(NodeId id, DragPayloadProvider provider) {
  if (const TreeNode* n = node(id); n && n->native_view) backend_->set_drag_source(*n->native_view, provider);
}

void Tree::set_drop_target(NodeId id, orv_spec::DropTarget target) {
  // An entry for a node that is gone could never be removed with it and
  // would keep its callbacks for the life of the tree.
  if (!contains(id)) return;
  drop_targets_.insert_or_assign(id, target);
  if (const TreeNode* n = node(id); n && n->native_view) backend_->set_drop_target(*n->native_view, target);
}

std::optional<orv_spec::DropTarget> Tree::drop_target_of(NodeId id) const {
  auto it = drop_targets_.find(id);
  if (it == drop_targets_.end()) return std::nullopt;
  return it->second;
}

void Tree::set_context_menu_fn(NodeId id, MenuBuilder builder) {
  auto target = context_menu_target(id);
  if (!target) {
    ORV_LOG(orv::log::warn, "orv_core::tree",
            "context_menu_fn on a subtree with no native view — menu dropped");
    return;
  }
  context_menus_.insert_or_assign(id, builder);
  context_menus_.insert_or_assign(*target, std::move(builder));
}

void Tree::set_context_menu_provider(NodeId id, MenuBuilder builder) {
  if (!contains(id)) return;  // as for drop targets
  context_menu_providers_.insert_or_assign(id, builder);
  if (const TreeNode* n = node(id); n && n->native_view)
    backend_->set_context_menu_provider(*n->native_view, id, builder);
}

std::optional<MenuBuilder> Tree::context_menu_for(NodeId id) const {
  NodeId current = id;
  while (const TreeNode* n = node(current)) {
    if (!context_menu_providers_.empty())
      if (auto it = context_menu_providers_.find(current); it != context_menu_providers_.end())
        return it->second;
    if (!context_menus_.empty())
      if (auto it = context_menus_.find(current); it != context_menus_.end()) return it->second;
    if (n->parent == current) break;
    current = n->parent;
  }
  return std::nullopt;
}

}  // namespace orv_core::tree
