// The records of the native cells a list has realised: making (or reusing)
// cell nodes, binding, unbinding, marking stale and releasing them.

#include "orv/core/tree/tree.hpp"

namespace orv_core::tree {

ListCell* Tree::list_cell(NodeId id, std::uint64_t handle) {
  auto it = list_entries_.find(id);
  if (it == list_entries_.end()) return nullptr;
  auto cell = it->second.cells.find(handle);
  return cell == it->second.cells.end() ? nullptr : &cell->second;
}

void Tree::discard_cell(NodeId cell, const orv_reactive::Scope& content) {
  tree_remove_node(cell);
  // The content's clean-ups may reach the tree through its wrappers, which
  // refuse or stop while a tree call runs: the scope goes once it is free.
  run_when_free([scope = content] { scope.dispose(); });
}

void Tree::discard_list_cell(ListCell& record) {
  const CellContent content = std::move(record.content);
  discard_cell(record.cell, content.first);
}

std::optional<CellNode> Tree::list_make_cell(NodeId id, std::uint64_t handle, NativeHandle view,
                                             std::uint8_t kind, std::uint64_t display_key) {
  auto it = list_entries_.find(id);
  if (it == list_entries_.end() || !node(id)) return std::nullopt;
  auto& cells = it->second.cells;
  if (auto found = cells.find(handle); found != cells.end()) {
    ListCell& record = found->second;
    if (record.kind == kind && node(record.cell)) {
      record.bound = true;
      record.display_key = display_key;
      if (!record.stale) restore_element_ids(record.cell);
      return CellNode{record.cell, false, record.content.first, record.content.second};
    }
    // A cell of another class keeps nothing of its old content. The native
    // cell stays the list's and takes the new content, so the old content's
    // views leave it first.
    ListCell old = std::move(record);
    cells.erase(found);
    if (const TreeNode* c = node(old.cell)) {
      const std::vector<NodeId> children = c->children;
      for (NodeId child : children) detach_native_views(child, old.cell);
    }
    discard_list_cell(old);
  }
  Scope scope = Scope::new_child();
  NodeId cell = create_node("orv.list_cell", {}, list_cell_layout_for(id, kind), {}, false, false,
                            scope);
  // The cell's view is the native cell itself, which the native list owns.
  node(cell)->native_view = view;
  return CellNode{cell, true, scope, nullptr};
}

void Tree::list_bind_row(NodeId id, std::uint64_t handle, NodeId cell, CellContent content,
                         std::uint8_t kind, std::uint64_t display_key) {
  auto it = list_entries_.find(id);
  if (it == list_entries_.end()) {
    // The list went while the content was built (its handlers may do
    // anything): no record would ever lead to this cell again.
    discard_cell(cell, content.first);
    return;
  }
  it->second.cells.insert_or_assign(
      handle, ListCell{std::nullopt, std::nullopt, std::nullopt, cell, std::move(content),
                       display_key, true, false, kind});
}

std::vector<std::uint64_t> Tree::list_rows_snapshot(NodeId id) const {
  std::vector<std::uint64_t> handles;
  if (auto it = list_entries_.find(id); it != list_entries_.end())
    for (const auto& [handle, record] : it->second.cells)
      if (record.bound) handles.push_back(handle);
  return handles;
}

BoundCells Tree::list_rows(NodeId id) const {
  BoundCells rows;
  if (auto it = list_entries_.find(id); it != list_entries_.end())
    for (const auto& [handle, record] : it->second.cells)
      if (record.bound)
        rows.push_back({record.content.second, handle, record.display_key, record.kind});
  return rows;
}

double Tree::list_row_value(NodeId id, std::uint64_t handle) const {
  auto it = list_entries_.find(id);
  if (it == list_entries_.end()) return 0;
  auto cell = it->second.cells.find(handle);
  if (cell == it->second.cells.end() || !cell->second.bound) return 0;
  return cell->second.height.value_or(0);
}

void Tree::list_clear_row_value(NodeId id, std::uint64_t handle) {
  ListCell* record = list_cell(id, handle);
  if (!record) return;
  record->bound = false;
  record->height.reset();
  // An off-screen cell must not answer lookups by element id: the row it
  // showed may be gone, or shown by another cell.
  retire_element_ids(record->cell);
}

void Tree::list_row_cleanup(NodeId id, std::uint64_t handle) {
  ListCell* record = list_cell(id, handle);
  if (!record) return;
  record->stale = true;
  retire_element_ids(record->cell);
}

void Tree::list_release_row(NodeId id, std::uint64_t handle) {
  auto it = list_entries_.find(id);
  if (it == list_entries_.end()) return;
  auto cell = it->second.cells.find(handle);
  if (cell == it->second.cells.end()) return;
  // The record goes first, so the removal no longer sees the node as owned.
  ListCell old = std::move(cell->second);
  it->second.cells.erase(cell);
  discard_list_cell(old);
}

}  // namespace orv_core::tree
