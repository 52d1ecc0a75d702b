#pragma once
// A List built over the recording harness, with the native list the tree
// configured for it (FakeNativeList), the updates the tree sent it, and
// rows whose content is a label showing the row's item.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "orv/core/list/row_op.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tree/tree.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/structure/list.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/testing/fake_native_list.hpp"

namespace orv_pieces::structure::testing {

using orv_pieces::testing::PieceHarness;

// Counts the cells built and alive, and the labels their rows show.
struct CellCounter {
  int built = 0;
  int alive = 0;
};

// A row showing "item <item>": one label, rebound through the item signal.
template <class T, class K>
std::function<AnyPiece(const ListRowState<T, K>&)> label_rows(std::shared_ptr<CellCounter> count) {
  return [count](const ListRowState<T, K>& row) -> AnyPiece {
    ++count->built;
    ++count->alive;
    orv_reactive::Scope::current().on_cleanup([count] { --count->alive; });
    return leaves::LabelPiece(sources::TextSource::computed(
        [item = row.item] { return fmt::format("item {}", item.get()); }));
  };
}

struct ListFixture {
  PieceHarness h;
  std::unique_ptr<orv::testing::FakeNativeList> native;
  NodeId node;
  std::size_t updates_seen = 0;

  template <class T, class K>
  NodeId build(List<T, K> list) {
    node = h.build(std::move(list));
    native = std::make_unique<orv::testing::FakeNativeList>(
        h.backend->list_drivers.at(h.handle(node)));
    deliver();
    return node;
  }
  // Hands the native list what the tree sent it since the last call, and
  // answers those updates.
  std::vector<orv_core::list::ListUpdate> deliver() {
    std::vector<orv_core::list::ListUpdate> fresh;
    auto& updates = h.backend->list_updates;
    for (; updates_seen < updates.size(); ++updates_seen) {
      native->apply(updates[updates_seen].second);
      fresh.push_back(updates[updates_seen].second);
    }
    return fresh;
  }
  // The text the label in the cell showing display entry `index` shows now.
  std::string shown_text(std::uint64_t index) const {
    const auto handle = native->cell_at(index);
    return handle ? cell_text(*handle) : "<no cell>";
  }
  // The text the label in cell `handle` shows now.
  std::string cell_text(std::uint64_t handle) const {
    const NodeId cell = orv_core::shell::with_tree([&](orv_core::tree::NodeOps& t) {
      return dynamic_cast<orv_core::tree::Tree&>(t).list_cell(node, handle)->cell;
    });
    const auto children = h.children(cell);
    if (children.empty()) return "<empty cell>";
    std::string text = h.label_props(children.front()).text;
    for (const auto& update : h.label_updates(children.front()))
      if (const auto* t = std::get_if<orv_core::tree::LabelUpdate::Text>(&update.change))
        text = t->text;
    return text;
  }
};

// The cells a model test realised on the native list, each with the key of
// the display entry it was bound to, as a scrolling user leaves them.
struct RealisedCells {
  std::map<std::uint64_t, std::uint64_t> keys;  // cell handle to the display key it shows
  std::optional<std::pair<std::uint64_t, std::uint64_t>> range;

  // Realises entries `first` to `last`: an entry that has a cell already
  // keeps it; only the others get one bound to their row now.
  void realise(orv::testing::FakeNativeList& native, std::uint64_t first, std::uint64_t last) {
    std::vector<std::uint64_t> bound;
    for (std::uint64_t i = first; i <= last; ++i)
      if (!native.cell_at(i)) bound.push_back(i);
    native.realise(first, last, 320);
    for (std::uint64_t i : bound)
      if (const auto handle = native.cell_at(i)) keys[*handle] = native.keys()[i];
    range = {first, last};
  }
  // A scroll away: every cell unbound.
  void unbind_all(orv::testing::FakeNativeList& native) {
    native.unbind_all();
    keys.clear();
  }
  // Cells whose row is gone are the native list's to recycle, and a cell of
  // a key at more than one row may show any of them: neither shows anything
  // a model knows, from then on.
  void forget_gone(const std::vector<std::uint64_t>& display_keys) {
    std::erase_if(keys, [&](const auto& cell) { return std::ranges::count(display_keys, cell.second) != 1; });
  }
  // A reload binds the realised range again, as far as the entries reach.
  void rebind_after_reload(orv::testing::FakeNativeList& native) {
    unbind_all(native);
    if (!range || native.keys().empty()) return;
    const std::uint64_t count = native.keys().size();
    const std::uint64_t first = std::min(range->first, count - 1);
    const std::uint64_t last = std::min(range->second, count - 1);
    native.realise(first, last, 320);
    for (std::uint64_t i = first; i <= last; ++i)
      if (const auto handle = native.cell_at(i)) keys[*handle] = native.keys()[i];
  }
};

// Moves the item at `from` to `to`, as a reorder does.
template <class T>
void move_item(std::vector<T>& items, std::uint64_t from, std::uint64_t to) {
  T item = items[from];
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(from));
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(to), std::move(item));
}

// Hands the native list what the tree sent it since the last call, as a
// native list takes it, and follows the display keys it shows selected: a
// reload clears them and binds the realised cells again, row changes drop
// the keys and cells of entries that went, a selection names entries by
// display index. `heard`, when given, hears of each update first, with the
// entries it leaves and the selection as it stood before.
inline void settle_native_list(
    ListFixture& f, RealisedCells& cells, std::set<std::uint64_t>& selection,
    const std::function<void(const orv_core::list::ListUpdate&, const std::vector<std::uint64_t>&,
                             const std::set<std::uint64_t>&)>& heard = {}) {
  namespace list = orv_core::list;
  auto& updates = f.h.backend->list_updates;
  bool reloaded = false;
  for (; f.updates_seen < updates.size(); ++f.updates_seen) {
    const list::ListUpdate& update = updates[f.updates_seen].second;
    f.native->apply(update);
    const auto& keys = f.native->keys();
    if (heard) heard(update, keys, selection);
    if (std::holds_alternative<list::ListReload>(update)) {
      reloaded = true;
      selection.clear();
    } else if (std::holds_alternative<list::ListRowChanges>(update)) {
      std::erase_if(selection, [&](std::uint64_t key) { return std::ranges::find(keys, key) == keys.end(); });
      cells.forget_gone(keys);
    } else if (const auto* selected = std::get_if<list::ListSelection>(&update)) {
      selection.clear();
      for (std::uint64_t index : selected->display_indices) {
        if (index >= keys.size()) {
          ADD_FAILURE() << "selects entry " << index << " of " << keys.size();
          continue;
        }
        selection.insert(keys[index]);
      }
    }
  }
  if (reloaded) cells.rebind_after_reload(*f.native);
}

}  // namespace orv_pieces::structure::testing
