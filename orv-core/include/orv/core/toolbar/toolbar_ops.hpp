#pragma once
// The changes that bring a native toolbar from one bar to the next: what
// the synchronisation sends and the tree reads the items' identifiers from.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "orv/core/toolbar/toolbar_item.hpp"

namespace orv_core::toolbar {

struct RemoveOp {
  std::string id;
  bool operator==(const RemoveOp&) const = default;
};
struct InsertOp {
  ToolbarItem item;
  std::uint32_t index = 0;  // its position in the new bar
  bool operator==(const InsertOp&) const = default;
};
using ToolbarOp = std::variant<RemoveOp, InsertOp>;
using ToolbarOps = std::vector<ToolbarOp>;

}  // namespace orv_core::toolbar
