// Sizing a list's realised cells: the native list offers each a width, the
// tree lays the cell out at it and stores the height the native list reads
// back. A height that moves after the native list has read it is pushed to
// the native list; the empty view follows the space the others leave.

#include <algorithm>
#include <cmath>

#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/layout/layout_hooks.hpp"
#include "orv/core/layout/layout_pass.hpp"
#include "orv/core/tree/tree.hpp"
#include "list/cell_frames.hpp"

namespace orv_core::tree {
namespace {

using list::CellKind;

bool is(std::uint8_t kind, CellKind expected) { return kind == static_cast<std::uint8_t>(expected); }

// The height of the bound cell of `kind`, or 0 when none shows.
double bound_height(const ListEntry& entry, CellKind kind) {
  // A bound cell that has not been laid out yet also counts as 0, so the space it will take is
  // left to the empty view until its own layout runs.
  for (const auto& [handle, record] : entry.cells)
    if (record.bound && is(record.kind, kind)) return record.height.value_or(0);
  return 0;
}

}  // namespace

// The side insets and the least height depend on the list having a native view. The configured
// insets are added on top: a native row with a configured leading inset of 8 gets 12 + 8 = 20,
// while the same row without a native view gets 8 and no least height.
layout::SharedLayout Tree::list_cell_layout_for(NodeId id, std::uint8_t kind) const {
  layout::Insets insets;
  double min_height = 0;
  const TreeNode* n = node(id);
  if (n && n->native_view) {
    if (is(kind, CellKind::Row) || is(kind, CellKind::SectionHeader)) {
      insets.leading = 12;
      insets.trailing = 12;
    }
    if (is(kind, CellKind::Row)) min_height = 40;
  }
  if (auto it = list_entries_.find(id); it != list_entries_.end()) {
    insets.leading += it->second.state->config.insets.leading;
    insets.trailing += it->second.state->config.insets.trailing;
  }
  return layout::list_cell_layout(insets, min_height);
}

// The offered width is stored even when the cell is not bound, in which case layout_row_cell
// returns without measuring. A later list_layout_row then lays the cell out at this width.
void Tree::list_set_row_value(NodeId id, std::uint64_t handle, double width) {
  ListCell* record = list_cell(id, handle);
  if (!record) return;
  record->offered_width = width;
  layout_row_cell(id, handle, width);
}

void Tree::list_layout_row(NodeId id, std::uint64_t handle) {
  ListCell* record = list_cell(id, handle);
  if (!record) return;
  layout_row_cell(id, handle, record->offered_width.value_or(list::default_cell_width(*this, id)));
}

// Gives a bound cell its height at `width`, stores it and places the cell. Handles that are
// unknown or unbound are ignored.
void Tree::layout_row_cell(NodeId id, std::uint64_t handle, double width) {
  auto it = list_entries_.find(id);
  if (it == list_entries_.end()) return;
  auto found = it->second.cells.find(handle);
  if (found == it->second.cells.end() || !found->second.bound) return;
  // Copies: measuring runs behaviours, which may reach the tree again.
  const std::shared_ptr<ListState> state = it->second.state;
  // This reference stays valid through measuring because `state` holds the configuration, even if
  // the list's entry is replaced meanwhile.
  const list::ListConfig& config = state->config;
  const NodeId cell = found->second.cell;
  const std::uint8_t kind = found->second.kind;
  list::note_cell_width(*this, cell, found->second.laid_out_width, width);

  auto measured = [&] { return list::measured_cell_height(*this, cell, width); };
  double height = 0;
  switch (static_cast<CellKind>(kind)) {
    case CellKind::Row:
      // A tag of 0 means fixed rows: the configured height is taken and the content is not
      // measured.
      height = config.row_height_tag != 0 ? measured() : config.fixed_row_height;
      break;
    case CellKind::TopSpacer: height = config.insets.top; break;
    case CellKind::BottomSpacer: height = config.insets.bottom; break;
    case CellKind::EmptyView: {
      // The frame and the entry are read before measured() runs, as measuring may alter both. With
      // a frame 600 high, insets of 10 and 10 and a header view of 50, 530 remains: content of 200
      // is stretched to 530, content of 700 keeps 700. Without a frame the content height decides.
      double remaining = 0;
      if (const TreeNode* n = node(id); n && n->frame) {
        const ListEntry& entry = it->second;
        remaining = n->frame->height - config.insets.top - config.insets.bottom;
        if (config.header_view) remaining -= bound_height(entry, CellKind::HeaderView);
        if (config.footer_view) remaining -= bound_height(entry, CellKind::FooterView);
      }
      height = std::max(measured(), std::max(0.0, remaining));
      break;
    }
    default: height = measured(); break;
  }

  // Measuring may have changed the tree: find the record again.
  ListCell* record = list_cell(id, handle);
  // The cell may have been dropped while it was measured, and then there is nothing left to store
  // or place.
  if (!record) return;
  const std::optional<double> previous = record->height;
  record->height = height;
  // A first height counts as changed but is not sent below, as there is no previous one. It still
  // makes the empty view resize when a header or footer view is laid out for the first time.
  const bool changed = !previous || std::abs(*previous - height) > layout::kFrameThreshold;
  const TreeNode* list_node = node(id);
  if (previous && changed && list_node && list_node->native_view)
    send_list_update(id, list::ListCellHeight{handle, height});

  // Placing happens even when the height stayed the same, since the width may differ.
  list::place_cell(*this, cell, width, height);

  // The empty view fills what the header and footer views leave.
  if (changed && (is(kind, CellKind::HeaderView) || is(kind, CellKind::FooterView))) {
    // The entry is looked up again because `it` dates from before the measuring.
    auto entry = list_entries_.find(id);
    if (entry == list_entries_.end()) return;
    auto empty = std::find_if(entry->second.cells.begin(), entry->second.cells.end(), [](const auto& c) {
      return c.second.bound && is(c.second.kind, CellKind::EmptyView);
    });
    // The call goes one level deep at most: an empty view is neither a header nor a footer view,
    // so it does not reach this block again.
    if (empty != entry->second.cells.end())
      layout_row_cell(id, empty->first, empty->second.offered_width.value_or(width));
  }
}

void Tree::list_forget_cell_layouts() {
  for (auto& [id, entry] : list_entries_)
    for (auto& [handle, record] : entry.cells) {
      // Only the width of the last layout is dropped. The offered width and the height stay, so a
      // new layout can reuse the offer and compare heights. The cell's layout object is rebuilt
      // too, since it has the insets and least height baked in.
      record.laid_out_width.reset();
      if (TreeNode* n = node(record.cell)) n->layout = list_cell_layout_for(id, record.kind);
    }
}

// Returns identifiers instead of references, so the caller can lay cells out while the entries
// change.
std::vector<std::pair<NodeId, std::uint64_t>> Tree::list_cells_needing_layout() const {
  std::vector<std::pair<NodeId, std::uint64_t>> cells;
  for (const auto& [id, entry] : list_entries_)
    for (const auto& [handle, record] : entry.cells)
      if (const TreeNode* n = node(record.cell); n && n->needs_layout) cells.emplace_back(id, handle);
  return cells;
}

}  // namespace orv_core::tree

namespace orv_core::layout {

bool default_list_has_empty_view(const tree::Tree& tree, NodeId list) {
  const auto state = tree.list_state(list);
  return state && state->config.empty_view.has_value();
}

std::vector<std::uint64_t> default_list_bound_cells(const tree::Tree& tree, NodeId list) {
  return tree.list_rows_snapshot(list);
}

std::vector<CellRef> default_list_cells_needing_layout(const tree::Tree& tree) {
  return tree.list_cells_needing_layout();
}

// The first call reaches only the cells in the list entries, so tree-piece cells need the second.
void default_forget_cell_layouts(tree::Tree& tree) {
  tree.list_forget_cell_layouts();
  forget_tree_cell_widths(tree);
}

}  // namespace orv_core::layout
