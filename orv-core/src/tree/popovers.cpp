// Popovers and toasts: transient content shown over a node. A shown
// popover's content is a detached subtree with its own window-root entry,
// linked to its anchor, so the layout pass sizes and places it like a
// window's content.

#include "orv/core/layout/layout_pass.hpp"
#include "orv/core/tree/tree.hpp"

namespace orv_core::tree {

bool Tree::show_popover(NodeId anchor, NodeId content) {
  std::optional<NativeHandle> anchor_view = view_under(anchor);
  if (!anchor_view) return false;
  const TreeNode* c = node(content);
  if (!c || !c->native_view) return false;
  // One popover per anchor: the caller dismisses the shown one first.
  if (popovers_.contains(anchor)) return false;
  const NativeHandle content_view = *c->native_view;

  // Sized before the content has its entry, so the size limits come from
  // the window the anchor lives in.
  const layout::Size size = layout::LayoutPass::popover_size(*this, anchor, content);
  if (!backend_->show_popover(*anchor_view, content_view, size.width, size.height, content))
    return false;

  popovers_.emplace(anchor, content);
  window_roots_.push_back({content, anchor, size.width, size.height});
  layout_dirty_ = true;
  layout::LayoutPass::place_node(*this, content, {0, 0, size.width, size.height}, 0, 0, true);
  return true;
}

void Tree::dismiss_popover(NodeId anchor, NodeId content) {
  if (auto it = popovers_.find(anchor); it != popovers_.end() && it->second == content) {
    popovers_.erase(it);
    drop_window_root_entries(content);
    if (const TreeNode* c = node(content); c && c->native_view) backend_->close_popover(*c->native_view);
  }
  // The content goes even when it was not the anchor's popover: the caller
  // is done with it either way.
  if (contains(content)) tree_remove_node(content);
}

void Tree::show_toast(NodeId id, std::string_view text) {
  if (auto view = view_under(id)) backend_->show_toast(*view, text);
}

}  // namespace orv_core::tree
