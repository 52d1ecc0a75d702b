#pragma once
// The driver entries through which a native list realises, sizes and
// releases its cells and reports the rows it shows. They reach the thread's
// tree only through the shell's tree-call wrappers, and do nothing while the
// tree is already in use (releases wait until it is free).

#include <memory>

#include "orv/core/list/list_driver.hpp"
#include "orv/core/list/list_layout.hpp"

namespace orv_core::list {

// What display entry i shows: its cell kind and the index its content is
// told (the row, a section's first row, 0 for a decoration).
struct CellTarget {
  CellKind kind = CellKind::Row;
  std::uint64_t index = 0;
};
CellTarget cell_target(ListLayout* layout, std::uint64_t display_index);

void add_cell_entries(ListDriver& driver, NodeId list, std::shared_ptr<const tree::ListState> state,
                      SharedListLayout layout);

// Configures a list node on the thread's tree, which hands its native list
// the driver; then the shell catches up with what that reported.
void list_configure(NodeId list, ListConfig config);

}  // namespace orv_core::list
