/*
 * Checks diff_toolbar, which turns an old and a new bar into ops that remove and insert items and
 * updates that change an item in place. The fixed cases show which changes go which way and how
 * few ops a move takes. The property test replays the ops on random bars through apply_ops and
 * compares the outcome with the new bar.
 */
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>

#include "orv/core/toolbar/toolbar_sync.hpp"

namespace orv_core::toolbar {
namespace {

ToolbarItem button(std::string id, std::string label = "") {
  ToolbarItem item;
  item.id = std::move(id);
  item.label = std::move(label);
  item.action = 5;
  return item;
}

// Labels stay empty and the action is fixed, so items with the same id are equal and two such bars
// differ in members and order alone.
ToolbarItems bar_of(std::initializer_list<std::string> ids) {
  ToolbarItems bar;
  for (const std::string& id : ids) bar.push_back(button(id));
  return bar;
}

std::size_t count_removes(const ToolbarDiff& diff) {
  return std::ranges::count_if(diff.ops, [](const ToolbarOp& op) {
    return std::holds_alternative<RemoveOp>(op);
  });
}

// Applies the ops to the old ids as a native toolbar would.
std::vector<std::string> apply_ops(const ToolbarItems& old_bar, const ToolbarOps& ops) {
  // Ids are enough to check membership and order. An insert's index counts in the list as the
  // earlier ops left it, so the ops must be replayed in sequence.
  std::vector<std::string> ids;
  for (const ToolbarItem& item : old_bar) ids.push_back(item.id);
  for (const ToolbarOp& op : ops) {
    if (const auto* remove = std::get_if<RemoveOp>(&op))
      ids.erase(std::ranges::find(ids, remove->id));
    else {
      const auto& insert = std::get<InsertOp>(op);
      ids.insert(ids.begin() + insert.index, insert.item.id);
    }
  }
  return ids;
}

// Label and enabled state can change on a live item, so no op is sent. The updates follow the
// order of the bar: first the label of a, then the state of b.
TEST(ToolbarDiff, UpdatableChangesSendOnlyUpdates) {
  ToolbarItems old_bar{button("a", "A"), button("b", "B")};
  ToolbarItems new_bar = old_bar;
  new_bar[0].label = "A2";
  new_bar[1].enabled = false;
  const ToolbarDiff diff = diff_toolbar(old_bar, new_bar);
  EXPECT_TRUE(diff.ops.empty());
  ASSERT_EQ(diff.updates.size(), 2u);
  EXPECT_EQ(std::get<SetLabel>(diff.updates[0].change).label, "A2");
  EXPECT_FALSE(std::get<SetEnabled>(diff.updates[1].change).enabled);
}

// One remove and one insert move a single item past the other; removing and inserting both would
// take four ops.
TEST(ToolbarDiff, SwapMovesOneItem) {
  const ToolbarDiff diff = diff_toolbar(bar_of({"a", "b"}), bar_of({"b", "a"}));
  EXPECT_EQ(diff.ops.size(), 2u);
  EXPECT_EQ(count_removes(diff), 1u);
}

// Icon, placement and kind are not updated in place: the item is removed by id and inserted whole
// at its old index. The remove comes first, so the bar never holds the id twice.
TEST(ToolbarDiff, IdentityChangesReplaceTheItem) {
  const ToolbarItems old_bar = bar_of({"a"});
  std::vector<ToolbarItem> changed(3, old_bar[0]);
  changed[0].icon = menu::SymbolIcon{3};
  changed[1].placement = ToolbarPlacement::Primary;
  changed[2].kind = ToggleKind{};
  for (const ToolbarItem& item : changed) {
    const ToolbarDiff diff = diff_toolbar(old_bar, {item});
    EXPECT_EQ(diff.ops, (ToolbarOps{RemoveOp{"a"}, InsertOp{item, 0}}));
  }
}

TEST(ToolbarDiff, StatefulKindsSendTheirUpdatesInOrder) {
  ToolbarItem search = button("s");
  search.kind = SearchFieldKind{"pa", "Find", {"Paris"}};
  ToolbarItem next = search;
  next.kind = SearchFieldKind{"par", "Find…", {"Paris", "Parma"}};
  next.label = "Search";
  const ToolbarDiff diff = diff_toolbar({search}, {next});
  std::vector<std::size_t> kinds;
  // The numbers are positions in the variant of changes, so reordering its alternatives changes
  // what this test expects.
  for (const ToolbarItemUpdate& update : diff.updates) kinds.push_back(update.change.index());
  EXPECT_EQ(kinds, (std::vector<std::size_t>{1, 5, 7, 6}));  // text, suggestions, placeholder, label
}

// Both bars draw from the same twelve ids, so an id may be kept, moved, added or dropped, and
// either bar may be empty. Equal ids mean equal items here, hence no updates.
RC_GTEST_PROP(ToolbarDiff, OpsTurnTheOldBarIntoTheNewOne, ()) {
  // Some of twelve ids, in a random order.
  auto some_ids = [] {
    const auto kept = *rc::gen::container<std::vector<bool>>(12, rc::gen::arbitrary<bool>());
    const auto keys = *rc::gen::container<std::vector<int>>(12, rc::gen::arbitrary<int>());
    std::vector<int> ids;
    for (int id = 0; id < 12; ++id)
      if (kept[id]) ids.push_back(id);
    // The id breaks ties between equal keys, so the order is definite: keys 5, 2, 5 for ids 0, 1,
    // 2 give 1, 0, 2.
    std::ranges::sort(ids, [&](int a, int b) { return std::pair(keys[a], a) < std::pair(keys[b], b); });
    return ids;
  };
  const std::vector<int> old_ids = some_ids();
  const std::vector<int> new_ids = some_ids();
  ToolbarItems old_bar, new_bar;
  for (int id : old_ids) old_bar.push_back(button(std::to_string(id)));
  for (int id : new_ids) new_bar.push_back(button(std::to_string(id)));
  const ToolbarDiff diff = diff_toolbar(old_bar, new_bar);
  std::vector<std::string> expected;
  for (const ToolbarItem& item : new_bar) expected.push_back(item.id);
  RC_ASSERT(apply_ops(old_bar, diff.ops) == expected);
  RC_ASSERT(diff.updates.empty());
}

}  // namespace
}  // namespace orv_core::toolbar
