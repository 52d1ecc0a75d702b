// The records of the native cells a list has realised: binding, unbinding,
// marking stale and releasing them.

#include "orv/core/tree/tree.hpp"

namespace orv_core::tree {

ListCell* Tree::list_cell(NodeId id, std::uint64_t handle) {
  auto it = list_entries_.find(id);
  if (it == list_entries_.end()) return nullptr;
  auto cell = it->second.cells.find(handle);
  return cell == it->second.cells.end() ? nullptr : &cell->second;
}

void Tree::list_bind_row(NodeId id, std::uint64_t handle, NodeId cell, CellContent content,
                         std::uint8_t kind, std::uint64_t display_key) {
  auto it = list_entries_.find(id);
  if (it == list_entries_.end()) return;  // the content goes with `content`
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
  NodeId cell_node = cell->second.cell;
  // The record goes first, so the removal no longer sees the node as owned.
  it->second.cells.erase(cell);
  tree_remove_node(cell_node);
}

}  // namespace orv_core::tree
