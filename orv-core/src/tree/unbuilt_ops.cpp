// Operations whose subsystems (layout traits, popovers, menus, toolbars,
// scrolling, layout direction and drag axes, lists, tree pieces, drag and
// drop, context menus) are not part of this tree yet. Until they are, each answers as it
// would for a node that has none of that state: nothing happens, queries
// answer none, false, 0 or an empty list.

#include "orv/core/tree/tree.hpp"

namespace orv_core::tree {

bool Tree::show_popover(NodeId, NodeId) { return false; }
void Tree::dismiss_popover(NodeId, NodeId) {}
void Tree::show_toast(NodeId id, std::string_view text) {
  if (auto view = view_under(id)) backend_->show_toast(*view, text);
}
void Tree::set_menu_bar(MenuItems) {}
void Tree::set_context_menu(NodeId, MenuItems) {}
std::uint32_t Tree::set_toolbar_items(NodeId, ToolbarItems) { return 0; }
bool Tree::set_toolbar(NodeId, ToolbarModel) { return false; }
std::optional<ScrollMetrics> Tree::scroll_metrics(NodeId) const { return std::nullopt; }
std::vector<std::pair<std::string, double>> Tree::scroll_row_offsets(NodeId) const { return {}; }
bool Tree::scroll_to(NodeId, ScrollTarget, bool) { return false; }
bool Tree::scroll_reveal(NodeId, bool) { return false; }

std::optional<CellNode> Tree::tree_make_cell(NodeId, std::uint64_t, NativeHandle) {
  return std::nullopt;
}
void Tree::tree_bind_row(NodeId, std::uint64_t, NodeId, CellContent) {}
void Tree::tree_layout_row(NodeId, std::uint64_t) {}
void Tree::tree_set_row_value(NodeId, std::uint64_t, double) {}
void Tree::tree_row_update(NodeId, std::uint64_t, double, double) {}
double Tree::tree_row_value(NodeId, std::uint64_t) const { return 0; }
void Tree::tree_row_cleanup(NodeId, std::uint64_t) {}


}  // namespace orv_core::tree
