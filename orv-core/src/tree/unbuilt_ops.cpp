// Operations whose subsystems (layout traits, popovers, menus, toolbars,
// scrolling, layout direction and drag axes, lists, tree pieces, drag and
// drop, context menus) are not part of this tree yet. Until they are, each answers as it
// would for a node that has none of that state: nothing happens, queries
// answer none, false, 0 or an empty list.

#include "orv/core/tree/tree.hpp"

namespace orv_core::tree {

std::optional<CellNode> Tree::list_make_cell(NodeId, std::uint64_t, NativeHandle, std::uint8_t,
                                             std::uint64_t) {
  return std::nullopt;
}
void Tree::list_layout_row(NodeId, std::uint64_t) {}
void Tree::list_set_row_value(NodeId, std::uint64_t, double) {}
BoundCells Tree::list_rows(NodeId) const { return {}; }


}  // namespace orv_core::tree
