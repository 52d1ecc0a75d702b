// Element identifiers, aliases and tooltips on nodes, and the retiring of
// identifiers inside recycled cells.

#include "orv/core/tree/tree.hpp"

namespace orv_core::tree {

void Tree::set_element_id(NodeId id, std::string text) {
  TreeNode* n = node(id);
  if (!n) return;
  element_id_families_.emplace(element_id_scope(text));
  n->element_id = text;
  // The patch is merged into the node's props because the backend is handed the whole set below,
  // not just the identifier. The text is moved only here, after its two earlier uses.
  n->props.merge(orv_spec::NodeProps::element_id_patch(std::move(text)));
  if (n->native_view) {
    backend_->set_accessibility(*n->native_view, n->props);
    // Goes after the accessibility call, so a tooltip that was set is what the view is given last.
    if (n->tooltip_set) apply_tooltip(*n->native_view, *n);
  }
}

void Tree::set_element_alias(NodeId id, std::string text) {
  TreeNode* n = node(id);
  if (!n) return;
  element_id_families_.emplace(element_id_scope(text));
  n->element_alias = std::move(text);
}

std::vector<std::string> Tree::element_id_prefixes() const {
  return {element_id_families_.begin(), element_id_families_.end()};
}

void Tree::set_tooltip(NodeId id, std::string_view text) {
  auto owner = native_target(id);
  if (!owner) return;
  TreeNode* n = node(*owner);
  backend_->set_tooltip(*n->native_view, text);
  // Stays 1 even for an empty text, so a later identifier change sends the empty tooltip again.
  n->tooltip_set = 1;
  n->values.tooltip = text.empty() ? std::nullopt : std::optional<std::string>(text);
}

void Tree::apply_tooltip(NativeHandle view, const TreeNode& n) {
  backend_->set_tooltip(view, n.values.tooltip ? std::string_view(*n.values.tooltip) : "");
}

void Tree::retire_element_ids(NodeId top) {
  visit_subtree(top, [](NodeId, TreeNode& n) {
    // The exchange empties element_id; a plain move would leave the optional engaged. A node
    // without an identifier keeps what an earlier call retired.
    if (n.element_id) n.retired_element_id = std::exchange(n.element_id, std::nullopt);
  });
}

void Tree::restore_element_ids(NodeId top) {
  visit_subtree(top, [](NodeId, TreeNode& n) {
    if (!n.retired_element_id) return;
    // An identifier set since the retiring wins, and the retired one is dropped.
    if (!n.element_id) n.element_id = std::move(n.retired_element_id);
    n.retired_element_id.reset();
  });
}

}  // namespace orv_core::tree
