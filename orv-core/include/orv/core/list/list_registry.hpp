#pragma once
// The thread's registry of list layouts, by list node: what code outside the
// tree (event translation, rebinding cells) reads a list's display layout
// through, without taking the tree. It holds the layouts weakly: a layout
// lives while its list entry or the native list's driver holds it.

#include <memory>

#include "orv/core/list/list_layout.hpp"
#include "orv/core/list/row_actions.hpp"

namespace orv_core::list {

// A new dirty, empty layout for the list, registered for its node in place
// of any earlier one.
SharedListLayout list_layout_register(NodeId list, std::shared_ptr<const tree::ListState> state);
// Drops the entries whose layouts are gone, then keeps `layout` for the node.
void list_layout_store(NodeId list, const SharedListLayout& layout);
// The node's layout while some owner still holds it, else none.
SharedListLayout list_layout_for(NodeId list);

// A piece's own rule for reordering the rows of a list node (a navigation
// menu's guard), which the list's reorder operation asks instead of moving
// rows itself. Registering none removes the node's rule.
void register_reorder_handler(NodeId list, ReorderHandler guard);
ReorderHandler reorder_handler_for(NodeId list);

}  // namespace orv_core::list
