// After a row change: realised cells whose entries survived are told their
// new indices, then sized again.

#include "orv/core/shell/rebind_cells.hpp"

#include <optional>
#include <unordered_map>
#include <vector>

#include "orv/core/list/list_registry.hpp"
#include "orv/core/shell/tree_access.hpp"

namespace orv_core::shell {

using list::CellKind;
using list::DisplayLayout;
using list::ListConfig;
using list::RowKeys;
using list::RowsApplied;
using list::SharedListLayout;

RowsApplied list_apply_rows(tree::NodeId list, const RowKeys& old_rows, const RowKeys& new_rows) {
  const RowsApplied applied = backend_call(
      [&](tree::NodeOps& t) { return list::list_apply_rows(t, list, old_rows, new_rows); });
  if (applied != RowsApplied::Reloaded) list_rebind_cells(list);
  return applied;
}

void list_rebind_cells(tree::NodeId list) {
  auto [state, cells] = backend_call(
      [&](tree::NodeOps& t) { return std::pair{t.list_state(list), t.list_rows(list)}; });
  if (!state || cells.empty()) return;
  const ListConfig& config = state->config;

  std::unordered_map<std::uint64_t, std::vector<std::size_t>> holding;  // display key -> cells
  for (std::size_t i = 0; i < cells.size(); ++i) holding[cells[i].display_key].push_back(i);
  std::vector<std::optional<std::uint64_t>> taken(cells.size());
  auto give = [&](std::uint64_t key, std::uint64_t index) {
    if (auto it = holding.find(key); it != holding.end())
      for (std::size_t cell : it->second) taken[cell] = index;
  };
  if (SharedListLayout layout = list::list_layout_for(list)) {
    const DisplayLayout& current = layout->current();
    for (std::uint64_t i = 0; i < current.len(); ++i)
      give(current.display_key(i, config.row_key), current.entries[i].index);
  } else {
    const std::uint64_t count = config.row_count ? config.row_count() : 0;
    for (std::uint64_t row = 0; row < count; ++row) give(config.row_key(row), row);
  }

  std::vector<std::uint64_t> rebound;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (!taken[i]) continue;
    const auto kind = static_cast<CellKind>(cells[i].kind);
    if ((kind == CellKind::Row || kind == CellKind::SectionHeader) && cells[i].setter)
      (*cells[i].setter)(*taken[i]);
    rebound.push_back(cells[i].handle);
  }
  // Content updates its nodes from the new index before it is measured.
  orv_reactive::Runtime::current().drain();
  backend_call([&](tree::NodeOps& t) {
    for (std::uint64_t handle : rebound) t.list_layout_row(list, handle);
  });
}

}  // namespace orv_core::shell
