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

}  // namespace orv_core::list
