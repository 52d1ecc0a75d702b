#pragma once
// The row side of a List: the items with their row keys, shared by the list,
// its cells and its configuration; the two signals a built cell shows its
// row through; and the cell build and rebind. A cell's content is built
// once; when the native list reuses the cell for another row only the two
// signals are written, and the content's effects follow.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "orv/core/list/apply_rows.hpp"
#include "orv/core/list/list_config.hpp"
#include "orv/core/shell/node_wrappers.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/pieces/bind_effect.hpp"
#include "orv/pieces/piece.hpp"
#include "orv/pieces/scoped_build.hpp"
#include "orv/pieces/structure/row_key.hpp"
#include "orv/reactive/scope.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/spec/color/color_ref.hpp"

namespace orv_pieces::structure {

// What a built cell shows: the row's item and its key value (not the row
// key). Content reads both only through these signals, never a row index.
template <class T, class K>
struct ListRowState {
  orv_reactive::Signal<T> item;
  orv_reactive::Signal<K> key;
};

// A list's items as the application hands them over: shared, never copied
// by the list.
template <class T>
using SharedItems = std::shared_ptr<const std::vector<T>>;

// The items of a built list with their row keys, index-aligned.
template <class T, class K>
struct ListRows {
  std::function<SharedItems<T>()> items_fn;
  std::function<K(const T&)> key_fn;
  std::function<std::uint64_t(const T&)> section_fn;  // sectioned lists only
  SharedItems<T> items = std::make_shared<const std::vector<T>>();
  std::vector<std::uint64_t> keys;
  std::vector<std::uint64_t> sections;

  std::uint64_t count() const { return items->size(); }
  std::uint64_t key_at(std::uint64_t row) const { return row < keys.size() ? keys[row] : 0; }
  std::uint64_t section_at(std::uint64_t row) const {
    return row < sections.size() ? sections[row] : 0;
  }

  // Calls the items function in the caller's tracking context and keeps
  // the items, their keys and section keys. Answers the keys.
  orv_core::list::RowKeys refresh() {
    SharedItems<T> next = items_fn();
    if (!next) next = std::make_shared<const std::vector<T>>();
    std::vector<std::uint64_t> next_keys;
    next_keys.reserve(next->size());
    for (const T& item : *next) next_keys.push_back(row_key_of(key_fn(item)));
    std::vector<std::uint64_t> next_sections;
    if (section_fn) {
      next_sections.reserve(next->size());
      for (const T& item : *next) next_sections.push_back(section_fn(item));
    }
    items = std::move(next);
    orv_core::list::RowKeys out{next_keys, std::nullopt};
    keys = std::move(next_keys);
    if (section_fn) out.sections = next_sections;
    sections = std::move(next_sections);
    return out;
  }

  // Changes the list's own view of its rows (a native move or delete the
  // items function does not know of yet) on a copy: the shared items may
  // still be the application's.
  template <class Change>
  void change_items(Change change) {
    auto copy = std::make_shared<std::vector<T>>(*items);
    change(*copy);
    items = std::move(copy);
  }

  // A copy of row `row` and its key value; none past the end. The copy is
  // taken before any signal is written, so effects that read the rows
  // while the signals notify see a consistent list.
  std::optional<std::pair<T, K>> row(std::uint64_t row) const {
    if (row >= items->size()) return std::nullopt;
    const T& item = (*items)[row];
    return std::pair<T, K>(item, key_fn(item));
  }

  // The row's two signals under the current scope; none past the end.
  std::optional<ListRowState<T, K>> new_row_state(std::uint64_t index) const {
    auto found = row(index);
    if (!found) return std::nullopt;
    auto item = orv_reactive::Signal<T>::create(std::move(found->first));
    auto key = orv_reactive::Signal<K>::create(std::move(found->second));
    return ListRowState<T, K>{item, key};
  }
};

using CellAppearance = std::optional<orv_spec::ColorRef>;

// Everything a cell build needs of its list.
template <class T, class K>
struct CellBuild {
  using RowState = ListRowState<T, K>;
  std::shared_ptr<ListRows<T, K>> rows;
  std::function<AnyPiece(const RowState&)> builder;
  std::function<CellAppearance(const RowState&)> appearance;
  std::uint8_t cell_flag = 0;
  orv_reactive::Scope list_scope;
};

// Sends a cell's appearance now, then again under the current scope
// whenever what it reads changes and the record differs from the one sent
// last (a NaN component always differs).
template <class Compute, class Send>
void follow_cell_appearance(Compute compute, Send send) {
  CellAppearance first = orv_reactive::untrack([&] { return compute(); });
  send(first);
  bind_effect<CellAppearance>(std::move(compute), std::move(send), std::move(first));
}

// Points a cell's row state at row `index`: the key signal first, then the
// item. Past the end the cell keeps showing its previous row.
template <class T, class K>
void rebind_cell(const ListRows<T, K>& rows, const ListRowState<T, K>& state,
                 std::uint64_t index) {
  auto found = rows.row(index);
  if (!found) return;
  state.key.set(std::move(found->second));
  state.item.set(std::move(found->first));
}

// Builds the cell for row `index` in `cell` under a scope of its own, a
// child of the list's scope, which the tree disposes with the cell.
template <class T, class K>
orv_core::list::BuiltContent make_cell(const CellBuild<T, K>& build, std::uint64_t index,
                                       NodeId cell) {
  const auto scope = orv_reactive::Scope::new_child_of(build.list_scope);
  // A list whose scope has ended builds nothing more: the content would run
  // with no scope to end it, reading state that may be gone.
  if (!build.list_scope.is_alive()) return {scope, nullptr};
  return with_scope_or_dispose(scope, [&]() -> orv_core::list::BuiltContent {
    std::optional<ListRowState<T, K>> state = build.rows->new_row_state(index);
    if (!state) return {scope, nullptr};
    if (build.appearance) {
      follow_cell_appearance(
          [appearance = build.appearance, s = *state] { return appearance(s); },
          [cell, flag = build.cell_flag](const CellAppearance& look) {
            orv_core::shell::backend_call([&](orv_core::tree::NodeOps& t) {
              t.note_cell_reuse(cell, flag, orv_core::tree::AnyValue::of(look));
            });
          });
    } else if (build.cell_flag != 0) {
      orv_core::shell::tree_note_cell_reuse(cell);
    }
    orv_reactive::with_scope(orv_reactive::Scope::new_child(),
                             [&] { build.builder(*state).build(BuildCtx{cell}); });
    auto setter = std::make_shared<const std::function<void(std::uint64_t)>>(
        [rows = build.rows, s = *state](std::uint64_t row) { rebind_cell(*rows, s, row); });
    return {scope, std::move(setter)};
  });
}

}  // namespace orv_pieces::structure
