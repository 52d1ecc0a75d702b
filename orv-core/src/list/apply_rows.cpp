/*
 * Turns a change of a list's rows into native updates: both row sets become display keys,
 * list_diff compares them, and the tree receives either a full reload or the single operations.
 * The result tells which happened.
 */
#include "orv/core/list/apply_rows.hpp"

#include "orv/core/list/diff.hpp"
#include "orv/core/list/display_layout.hpp"
#include "orv/core/list/list_layout.hpp"

namespace orv_core::list {

RowsApplied list_apply_rows(tree::NodeOps& tree, tree::NodeId list, const RowKeys& old_rows,
                            const RowKeys& new_rows) {
  auto state = tree.list_state(list);
  // A node without list state is left alone and reported as Unchanged.
  if (!state) return RowsApplied::Unchanged;
  const auto flags = decoration_flags(state->config);
  // Without decorations or sections the display keys are the row keys.
  thread_local std::vector<std::uint64_t> old_buffer, new_buffer;
  // The returned span may point into buffer, so old and new keys need separate buffers until
  // list_diff is done.
  auto keys_of = [&](const RowKeys& rows, std::vector<std::uint64_t>& buffer) {
    if (!flags.any() && !rows.sections) return std::span<const std::uint64_t>(rows.rows);
    display_keys_into(buffer, rows.rows, rows.sections ? &*rows.sections : nullptr, flags);
    return std::span<const std::uint64_t>(buffer);
  };
  auto diff = list_diff(keys_of(old_rows, old_buffer), keys_of(new_rows, new_buffer));
  if (std::holds_alternative<Reload>(diff)) {
    tree.list_reload(list);
    return RowsApplied::Reloaded;
  }
  auto& ops = std::get<std::vector<RowOp>>(diff);
  if (ops.empty()) return RowsApplied::Unchanged;
  tree.list_apply_update(list, std::move(ops));
  return RowsApplied::Changed;
}

}  // namespace orv_core::list
