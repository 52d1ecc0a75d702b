#pragma once
// The driver entries through which the native tree of a tree-piece node
// realises and sizes its cells, through the shell's try wrappers.

#include <memory>

#include "orv/core/list/tree_config.hpp"
#include "orv/core/tree/node_ops.hpp"

namespace orv_core::shell {

// Fills the cell entries of a tree-piece node's driver. They hold the
// configuration and the node's id, never the tree.
void add_tree_cell_entries(list::TreeDriver& driver, tree::NodeId tree,
                           std::shared_ptr<const tree::TreeState> state);

}  // namespace orv_core::shell
