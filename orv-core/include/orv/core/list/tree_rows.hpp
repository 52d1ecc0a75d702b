#pragma once
// Moving a tree-piece row for automation, guarded by the configuration.

#include <expected>
#include <string>

#include "orv/core/list/tree_config.hpp"

namespace orv_core::list {

std::expected<void, std::string> tree_move_row(const tree::TreeState* state, const TreeMove& move);

}  // namespace orv_core::list
