// The records of the native cells a tree-piece node has realised: making,
// binding, sizing and cleaning them, and what the layout pass asks of them.

#include "list/cell_frames.hpp"
#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/tree/tree.hpp"

namespace orv_core::tree {

TreeCell* Tree::tree_cell(NodeId id, std::uint64_t handle) {
  auto it = tree_entries_.find(id);
  if (it == tree_entries_.end()) return nullptr;
  auto cell = it->second.cells.find(handle);
  return cell == it->second.cells.end() ? nullptr : &cell->second;
}

std::optional<CellNode> Tree::tree_make_cell(NodeId id, std::uint64_t handle, NativeHandle view) {
  if (!tree_entries_.contains(id)) return std::nullopt;
  if (TreeCell* record = tree_cell(id, handle)) {
    // The cell shows a row again: lookups may find its content once more.
    restore_element_ids(record->cell);
    return CellNode{record->cell, false, record->scope, record->setter};
  }
  // The native cell is the node's view, so nothing is created on the native
  // side; the record waits for the content (tree_bind_row).
  TreeNode n;
  n.native_view = view;
  n.kind = "orv.list_cell";
  n.layout = layout::tree_cell_layout();
  Scope scope = Scope::new_child();
  n.owner = scope;
  return CellNode{insert_node(std::move(n)), true, std::move(scope), nullptr};
}

void Tree::tree_bind_row(NodeId id, std::uint64_t handle, NodeId cell, CellContent content) {
  auto it = tree_entries_.find(id);
  auto& [scope, setter] = content;
  if (it == tree_entries_.end()) {
    // The tree piece went while the content was built: no record would
    // ever lead to this cell again.
    discard_cell(cell, scope);
    return;
  }
  it->second.cells.insert_or_assign(handle, TreeCell{std::nullopt, std::nullopt, std::nullopt,
                                                     std::nullopt, cell, scope, std::move(setter)});
}

void Tree::layout_tree_cell(NodeId id, std::uint64_t handle, double width) {
  TreeCell* record = tree_cell(id, handle);
  if (!record) return;
  NodeId cell = record->cell;
  list::note_cell_width(*this, cell, record->laid_out_width, width);
  const double height = record->fixed_height ? *record->fixed_height
                                             : list::measured_cell_height(*this, cell, width);
  record->height = height;
  list::place_cell(*this, cell, width, height);
}

void Tree::tree_layout_row(NodeId id, std::uint64_t handle) {
  TreeCell* record = tree_cell(id, handle);
  if (!record) return;
  layout_tree_cell(id, handle, record->offered_width.value_or(list::default_cell_width(*this, id)));
}

void Tree::tree_set_row_value(NodeId id, std::uint64_t handle, double width) {
  TreeCell* record = tree_cell(id, handle);
  if (!record) return;
  record->offered_width = width;
  layout_tree_cell(id, handle, width);
}

void Tree::tree_row_update(NodeId id, std::uint64_t handle, double width, double height) {
  TreeCell* record = tree_cell(id, handle);
  if (!record) return;
  if (record->fixed_height != height) {
    record->fixed_height = height;
    invalidate_subtree_measure(record->cell);
  }
  record->offered_width = width;
  layout_tree_cell(id, handle, width);
}

double Tree::tree_row_value(NodeId id, std::uint64_t handle) const {
  auto it = tree_entries_.find(id);
  if (it == tree_entries_.end()) return 0;
  auto cell = it->second.cells.find(handle);
  return cell == it->second.cells.end() ? 0 : cell->second.height.value_or(0);
}

void Tree::tree_row_cleanup(NodeId id, std::uint64_t handle) {
  // A recycled cell must not answer lookups by element id for the row it
  // showed; reuse restores them.
  if (TreeCell* record = tree_cell(id, handle)) retire_element_ids(record->cell);
}

std::vector<NodeId> Tree::drop_tree_entry(NodeId id) {
  auto it = tree_entries_.find(id);
  if (it == tree_entries_.end()) return {};
  TreeEntry entry = std::move(it->second);
  tree_entries_.erase(it);
  std::vector<NodeId> cells;
  for (auto& [handle, record] : entry.cells) {
    // Its clean-ups may use the tree, which is in use now.
    run_when_free([scope = record.scope] { scope.dispose(); });
    cells.push_back(record.cell);
  }
  return cells;
}

std::vector<layout::CellRef> Tree::tree_cells_needing_layout() const {
  std::vector<layout::CellRef> pending;
  for (const auto& [id, entry] : tree_entries_)
    for (const auto& [handle, record] : entry.cells)
      if (const TreeNode* n = node(record.cell); n && n->needs_layout) pending.emplace_back(id, handle);
  return pending;
}

void Tree::forget_tree_cell_layouts() {
  for (auto& [id, entry] : tree_entries_)
    for (auto& [handle, record] : entry.cells) record.laid_out_width.reset();
}

}  // namespace orv_core::tree
