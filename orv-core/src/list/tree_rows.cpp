// The tree operations of tree-piece nodes: configuration, the updates the
// native tree receives, and guarded moves.

#include "orv/core/list/tree_rows.hpp"

#include "orv/core/tree/tree.hpp"

namespace orv_core::list {

std::expected<void, std::string> tree_move_row(const tree::TreeState* state, const TreeMove& move) {
  if (!state) return std::unexpected("no tree at this node");
  const auto& config = state->config;
  if (!config.move) return std::unexpected("tree is not movable");
  // The guard answers true to refuse.
  if (config.move->guard(move)) return std::unexpected("move denied by the guard");
  config.move->move(move);
  return {};
}

}  // namespace orv_core::list

namespace orv_core::tree {

void Tree::tree_configure(NodeId id, TreeConfig config) {
  auto state = std::make_shared<TreeState>(TreeState{std::move(config)});
  tree_entries_.insert_or_assign(id, TreeEntry{state});
  const auto& c = state->config;
  list::TreeDriver driver{c.child_count, c.child_key, c.first_flag, c.second_flag, c.third_flag,
                          c.title, c.extra_query, nullptr, nullptr};
  if (c.move) {
    driver.move_guard = c.move->guard;
    driver.move = c.move->move;
  }
  if (const TreeNode* n = node(id); n && n->native_view)
    backend_->configure_tree(*n->native_view, std::move(driver));
}

std::shared_ptr<TreeState> Tree::tree_state(NodeId id) const {
  auto it = tree_entries_.find(id);
  return it == tree_entries_.end() ? nullptr : it->second.state;
}

void Tree::send_tree_update(NodeId id, list::TreeUpdate update) {
  const TreeNode* n = node(id);
  if (!n || !n->native_view) return;
  backend_->update_view(*n->native_view, "orv.tree", AnyValue::of(std::move(update)), Animation{});
}

void Tree::tree_reload(NodeId id) { send_tree_update(id, list::TreeReload{}); }

void Tree::tree_set_expanded(NodeId id, std::uint64_t key, std::uint8_t expanded) {
  send_tree_update(id, list::TreeSetExpanded{key, expanded});
}

void Tree::tree_set_selection(NodeId id, std::vector<std::uint64_t> keys) {
  send_tree_update(id, list::TreeSelection{std::move(keys)});
}

void Tree::tree_reveal_row(NodeId id, std::uint64_t key) { send_tree_update(id, list::TreeReveal{key}); }

}  // namespace orv_core::tree
