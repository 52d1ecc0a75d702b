// The list operations of the tree: configuration, updates sent to the
// native list, scrolling, selection and the option byte.

#include <algorithm>

#include "orv/core/list/list_registry.hpp"
#include "orv/core/list/row_actions.hpp"
#include "orv/core/tree/tree.hpp"

namespace orv_core::tree {
namespace {

// With a layout, the driver's indices are display indices and count decorations and headers;
// without one they are plain row indices. The closures share ownership of the state or layout, so
// these live as long as the driver does.
list::ListDriver make_driver(NodeId id, const std::shared_ptr<ListState>& state,
                             const list::SharedListLayout& layout, const ShellHooks& hooks) {
  list::ListDriver driver;
  if (layout) {
    driver.count = [layout] { return layout->current().len(); };
    driver.display_key = [layout](std::uint64_t i) { return layout->display_key(i); };
    // Which optional entries exist is settled here, from the configuration at this moment.
    if (list::decoration_flags(state->config).any())
      driver.is_decoration = [layout](std::uint64_t i) {
        return layout->current().entry_at(i).kind == list::DisplayKind::Decoration;
      };
    if (state->config.sections)
      driver.is_section_header = [layout](std::uint64_t i) {
        return layout->current().entry_at(i).kind == list::DisplayKind::SectionHeader;
      };
  } else {
    driver.count = [state] { return state->config.row_count(); };
    driver.display_key = [state](std::uint64_t i) { return state->config.row_key(i); };
  }
  if (hooks.list_cell_entries) hooks.list_cell_entries(driver, id, state, layout);
  list::add_row_action_entries(driver, state, layout);
  return driver;
}

}  // namespace

list::SharedListLayout Tree::list_layout(NodeId id) const {
  auto it = list_entries_.find(id);
  return it == list_entries_.end() ? nullptr : it->second.layout;
}

void Tree::list_configure(NodeId id, ListConfig config) {
  auto state = std::make_shared<ListState>(ListState{std::move(config)});
  list::SharedListLayout layout;
  if (state->config.wants_layout()) layout = list::list_layout_register(id, state);
  // The old entry leaves the map before its cells are discarded, so removing their nodes no longer
  // finds them recorded under this list.
  if (auto old = list_entries_.extract(id)) {
    // The new driver's native list knows nothing of the old cells.
    for (auto& [handle, record] : old.mapped().cells) discard_list_cell(record);
  }
  // Starting with was_empty true means a list that is empty from the outset is not scrolled to its
  // empty view; only a later change from filled to empty does that.
  list_entries_.insert_or_assign(id, ListEntry{state, {}, layout, true});
  auto driver = make_driver(id, state, layout, hooks_);
  if (const TreeNode* n = node(id); n && n->native_view)
    backend_->configure_list(*n->native_view, std::move(driver));
}

std::shared_ptr<ListState> Tree::list_state(NodeId id) const {
  auto it = list_entries_.find(id);
  return it == list_entries_.end() ? nullptr : it->second.state;
}

void Tree::send_list_update(NodeId id, list::ListUpdate update) {
  const TreeNode* n = node(id);
  if (!n || !n->native_view) return;  // nothing native to tell
  backend_->update_view(*n->native_view, "orv.list", AnyValue::of(std::move(update)), Animation{});
}

// Acts on the change from filled to empty, not on emptiness itself: row counts 3, 0, 0 over
// successive calls scroll once, at the second.
void Tree::check_empty_view(NodeId id) {
  auto it = list_entries_.find(id);
  if (it == list_entries_.end()) return;
  auto& entry = it->second;
  if (!entry.state->config.empty_view) {
    entry.was_empty = false;
    return;
  }
  bool empty = entry.state->config.row_count() == 0;
  bool became_empty = empty && !entry.was_empty;
  entry.was_empty = empty;
  if (!became_empty || !entry.layout) return;
  if (auto at = entry.layout->current().find_decoration(list::Decoration::EmptyView)) {
    // Scroll to the empty view without mapping its index as a row.
    const TreeNode* n = node(id);
    if (!n || !n->native_view) return;
    list::ListScrollRequest request{true, *at, false, 0};
    // The update is the fallback for when the backend does not take the direct scroll request.
    if (!backend_->scroll_list(*n->native_view, request))
      send_list_update(id, list::ListScrollTo{*at});
  }
}

void Tree::list_reload(NodeId id) {
  // Marked before the update goes out, because the native list reads counts and keys back through
  // the driver and would otherwise get the cached layout. The empty view check comes last, so its
  // scroll follows the update that brings the view in.
  if (auto layout = list_layout(id)) layout->mark_dirty();
  send_list_update(id, list::ListReload{});
  check_empty_view(id);
}

void Tree::list_apply_update(NodeId id, RowOps ops) {
  if (auto layout = list_layout(id)) layout->mark_dirty();
  send_list_update(id, list::ListRowChanges{std::move(ops)});
  check_empty_view(id);
}

// Takes operations in row indices and shifts them to display indices when the list has a layout.
void Tree::list_apply_row_ops(NodeId id, RowOps ops) {
  auto it = list_entries_.find(id);
  if (it == list_entries_.end()) return;
  const auto& entry = it->second;
  if (entry.layout) {
    // Row positions cannot be mapped across section headers or an empty
    // view that comes and goes: the native list reads everything again.
    if (entry.state->config.sections || entry.state->config.empty_view) {
      list_reload(id);
      return;
    }
    // With no sections or empty view, this is the number of leading decorations, whether or not
    // the layout already reflects the new rows. With a top spacer and a header view it is 2, so an
    // insert at row 0 goes out at position 2.
    auto start = entry.layout->current().rows_start();
    for (auto& op : ops) {
      op.position += start;
      if (op.kind == list::RowOp::Move) op.destination += start;
    }
  }
  list_apply_update(id, std::move(ops));
}

void Tree::list_scroll_to_row(NodeId id, bool has_row, std::uint64_t row, std::uint8_t alignment,
                              std::uint8_t animated) {
  auto it = list_entries_.find(id);
  if (it == list_entries_.end()) return;
  auto count = it->second.state->config.row_count();
  if (count == 0) return;
  std::uint64_t index = 0;
  if (has_row) {
    // A row past the end scrolls to the last one: row 99 of 10 becomes 9, and is then mapped to
    // its display index. The empty list has returned above, so count - 1 cannot wrap.
    index = std::min(row, count - 1);
    if (auto& layout = it->second.layout) index = layout->current().display_of_row(index).value_or(index);
  }
  scroll_list_node(id, has_row ? std::optional(index) : std::nullopt, alignment, animated != 0);
}

// Rows the layout does not hold are dropped from the selection; without a layout the indices are
// sent as given.
void Tree::list_set_selection(NodeId id, std::vector<std::uint64_t> rows) {
  if (auto layout = list_layout(id)) {
    std::vector<std::uint64_t> displayed;
    for (auto row : rows)
      if (auto at = layout->current().display_of_row(row)) displayed.push_back(*at);
    rows = std::move(displayed);
  }
  send_list_update(id, list::ListSelection{std::move(rows)});
}

void Tree::list_set_editing(NodeId id, std::uint8_t mode) {
  send_list_update(id, list::ListOption{mode});
}

}  // namespace orv_core::tree
