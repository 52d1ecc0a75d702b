#pragma once
// The thread's registry of list layouts, by list node: what code outside the
// tree (event translation, rebinding cells) reads a list's display layout
// through, without taking the tree. It holds the layouts weakly: a layout
// lives while its list entry or the native list's driver holds it.

#include <memory>

#include "orv/core/list/list_layout.hpp"

namespace orv_core::list {

// A new dirty, empty layout for the list, registered for its node in place
// of any earlier one.
SharedListLayout list_layout_register(NodeId list, std::shared_ptr<const tree::ListState> state);
// Drops the entries whose layouts are gone, then keeps `layout` for the node.
void list_layout_store(NodeId list, const SharedListLayout& layout);
// The node's layout while some owner still holds it, else none.
SharedListLayout list_layout_for(NodeId list);

}  // namespace orv_core::list
