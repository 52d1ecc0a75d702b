#pragma once
// Telling a list node's native list that its rows changed: the smallest
// change list when the diff finds one, else a reload.

#include <cstdint>
#include <optional>
#include <vector>

#include "orv/core/tree/node_ops.hpp"

namespace orv_core::list {

struct RowKeys {
  std::vector<std::uint64_t> rows;
  std::optional<std::vector<std::uint64_t>> sections;  // one per row, in sectioned lists
};

enum class RowsApplied : std::uint8_t { Unchanged = 0, Changed = 1, Reloaded = 2 };

// Compares the display keys of both row sets, decorations and section
// headers included, and sends the changes or a reload.
RowsApplied list_apply_rows(tree::NodeOps& tree, tree::NodeId list, const RowKeys& old_rows,
                            const RowKeys& new_rows);
// The same on the thread's tree, through its wrappers; unless the list was
// reloaded, the realised cells then learn their new indices.
RowsApplied list_apply_rows(tree::NodeId list, const RowKeys& old_rows, const RowKeys& new_rows);

// Tells the content of every bound cell whose entry survived a row change
// the index it now shows, then lays those cells out again. Cells whose
// display key is gone are left for the native list to recycle.
void list_rebind_cells(tree::NodeId list);

}  // namespace orv_core::list
