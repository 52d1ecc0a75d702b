#pragma once
// Moving a tree-piece row for automation, guarded by the configuration, and
// the driver entries through which the native tree realises and sizes cells.

#include <expected>
#include <string>

#include "orv/core/list/tree_config.hpp"

namespace orv_core::list {

// Fills the cell entries of a tree-piece node's driver. They hold the
// configuration and the node's id, never the tree.
void add_tree_cell_entries(TreeDriver& driver, NodeId tree,
                           std::shared_ptr<const tree::TreeState> state);

std::expected<void, std::string> tree_move_row(const tree::TreeState* state, const TreeMove& move);

}  // namespace orv_core::list
