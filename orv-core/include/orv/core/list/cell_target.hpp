#pragma once
// What a display entry of a list shows, as the cell that realises it is told.

#include <cstdint>

#include "orv/core/list/list_layout.hpp"

namespace orv_core::list {

// What display entry i shows: its cell kind and the index its content is
// told (the row, a section's first row, 0 for a decoration).
struct CellTarget {
  CellKind kind = CellKind::Row;
  std::uint64_t index = 0;
};
CellTarget cell_target(ListLayout* layout, std::uint64_t display_index);

}  // namespace orv_core::list
