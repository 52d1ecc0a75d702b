// After a row change: realised cells whose entries survived are told their
// new indices, then sized again.

#include "orv/core/shell/rebind_cells.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "orv/core/list/list_registry.hpp"
#include "orv/core/shell/tree_access.hpp"

namespace orv_core::shell {

using list::CellKind;
using list::DisplayKind;
using list::DisplayLayout;
using list::ListConfig;
using list::RowKeys;
using list::RowsApplied;
using list::SharedListLayout;

namespace {

// The bound cells by display key, asked once for every entry of a long
// list: an entry no cell shows, nearly every one, costs a bit test.
class CellsByKey {
 public:
  explicit CellsByKey(const tree::BoundCells& cells) {
    by_key_.reserve(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
      by_key_.emplace_back(cells[i].display_key, i);
      mark(cells[i].display_key);
    }
    std::ranges::sort(by_key_);
  }

  // Calls `f` with each cell that shows `key`.
  template <class F>
  void each_showing(std::uint64_t key, F&& f) const {
    if (!marked(key)) return;
    auto it = std::ranges::lower_bound(by_key_, std::pair<std::uint64_t, std::size_t>{key, 0});
    for (; it != by_key_.end() && it->first == key; ++it) f(it->second);
  }

 private:
  // Keys may be small counts or hashes alike: multiplying spreads both.
  static std::size_t bit_of(std::uint64_t key) { return (key * 0x9E3779B97F4A7C15ull) >> 54; }
  void mark(std::uint64_t key) { bits_[bit_of(key) / 64] |= std::uint64_t{1} << (bit_of(key) % 64); }
  bool marked(std::uint64_t key) const { return bits_[bit_of(key) / 64] >> (bit_of(key) % 64) & 1; }

  std::vector<std::pair<std::uint64_t, std::size_t>> by_key_;  // sorted
  std::array<std::uint64_t, 16> bits_{};
};

}  // namespace

RowsApplied list_apply_rows(tree::NodeId list, const RowKeys& old_rows, const RowKeys& new_rows) {
  const RowsApplied applied = backend_call(
      [&](tree::NodeOps& t) { return list::list_apply_rows(t, list, old_rows, new_rows); });
  if (applied != RowsApplied::Reloaded) list_rebind_cells(list, new_rows.rows);
  return applied;
}

void list_rebind_cells(tree::NodeId list, std::span<const std::uint64_t> row_keys) {
  auto [state, cells] = backend_call(
      [&](tree::NodeOps& t) { return std::pair{t.list_state(list), t.list_rows(list)}; });
  if (!state || cells.empty()) return;
  const ListConfig& config = state->config;

  // The rows' keys, read once: the caller's when they are the rows the
  // list now has, else the configuration's.
  const std::uint64_t count = config.row_count ? config.row_count() : 0;
  std::vector<std::uint64_t> read;
  if (row_keys.size() != count) {
    read.reserve(count);
    for (std::uint64_t row = 0; row < count; ++row) read.push_back(config.row_key(row));
    row_keys = read;
  }

  const CellsByKey showing(cells);
  std::vector<std::optional<std::uint64_t>> taken(cells.size());
  // A key at two entries leaves open which one a cell showing it shows.
  bool ambiguous = false;
  auto give = [&](std::uint64_t key, std::uint64_t index) {
    showing.each_showing(key, [&](std::size_t cell) {
      ambiguous |= taken[cell].has_value();
      taken[cell] = index;
    });
  };
  if (SharedListLayout layout = list::list_layout_for(list)) {
    const DisplayLayout& current = layout->current();
    for (std::uint64_t i = 0; i < current.len(); ++i) {
      const list::DisplayEntry& entry = current.entries[i];
      const bool row = entry.kind == DisplayKind::Row && entry.index < row_keys.size();
      give(row ? row_keys[entry.index] : current.display_key(i, config.row_key), entry.index);
    }
  } else {
    for (std::uint64_t row = 0; row < count; ++row) give(row_keys[row], row);
  }

  // Rebinding by key would show one copy's content twice: the native list
  // binds every realised cell again by its place instead.
  if (ambiguous) {
    backend_call([&](tree::NodeOps& t) { t.list_reload(list); });
    return;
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
