// The tree operations of tree-piece nodes: configuration, the updates the
// native tree receives, and guarded moves. Their cells are in tree_cells.cpp.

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
  // The earlier entry's cells are unreachable once it goes; left in the tree
  // they would still answer lookups by element id.
  for (NodeId cell : drop_tree_entry(id)) tree_remove_subtree(cell);
  tree_entries_.emplace(id, TreeEntry{state, {}});
  const auto& c = state->config;
  list::TreeDriver driver;
  driver.child_count = c.child_count;
  driver.child_key = c.child_key;
  driver.first_flag = c.first_flag;
  driver.second_flag = c.second_flag;
  driver.third_flag = c.third_flag;
  if (hooks_.tree_cell_entries) hooks_.tree_cell_entries(driver, id, state);
  driver.title = c.title;
  driver.extra_query = c.extra_query;
  driver.context_menu = c.context_menu;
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
