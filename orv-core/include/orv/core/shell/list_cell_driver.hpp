#pragma once
// The driver entries through which a native list realises, sizes and
// releases its cells and reports the rows it shows. They reach the thread's
// tree only through the shell's tree-call wrappers, and do nothing while the
// tree is already in use (releases wait until it is free).

#include <memory>

#include "orv/core/list/list_driver.hpp"
#include "orv/core/list/list_layout.hpp"
#include "orv/core/tree/node_ops.hpp"

namespace orv_core::shell {

using tree::NodeId;

void add_list_cell_entries(list::ListDriver& driver, NodeId list,
                           std::shared_ptr<const tree::ListState> state,
                           list::SharedListLayout layout);

// Configures a list node on the thread's tree, which hands its native list
// the driver; then the shell catches up with what that reported.
void list_configure(NodeId list, tree::ListConfig config);

}  // namespace orv_core::shell
