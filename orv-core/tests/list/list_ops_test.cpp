/*
 * Checks what a list node sends to its native side when rows change, scroll, get selected or are
 * reloaded. Callers speak in row positions and the native list in display indices, which also
 * count spacers, the empty view and the footer. The tree queues its updates in the fake backend.
 * Some tests deliver them to a fake native list and compare keys, others read the queue directly.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "orv/core/list/apply_rows.hpp"
#include "orv/testing/fake_native_list.hpp"
#include "tree_fixture.hpp"

namespace orv_core::list {
namespace {

using tree::NodeId;

// A native list node over rows the test edits; the native side is a
// FakeNativeList driven by the driver the tree handed over.
struct ListOpsFixture : tree::TreeFixture {
  // The callbacks read the fixture's rows live, so a test can change rows before the list is told.
  ListConfig config() {
    ListConfig c;
    c.row_count = [this] { return rows.size(); };
    c.row_key = [this](std::uint64_t row) { return rows[row]; };
    return c;
  }
  void configure(ListConfig c) {
    list = view(root, "orv.list");
    tree->list_configure(list, std::move(c));
    // The driver is stored under the list's view handle during list_configure, so it can only be
    // looked up afterwards.
    native.emplace(fake->list_drivers.at(handle(list)));
  }
  // Delivers what the tree sent since the last call to the native list.
  void deliver() {
    for (auto& [view, update] : fake->list_updates) native->apply(update);
    // Without this, the next delivery would apply the same changes a second time.
    fake->list_updates.clear();
  }
  RowsApplied change_rows(std::vector<std::uint64_t> next) {
    // The old keys must be copied before rows is replaced, since the diff runs from before to the
    // new rows.
    RowKeys before{rows, std::nullopt};
    rows = std::move(next);
    auto applied = list_apply_rows(*tree, list, before, RowKeys{rows, std::nullopt});
    deliver();
    return applied;
  }
  std::vector<std::uint64_t> expected_keys(DecorationFlags flags) const {
    return display_keys_for(rows, nullptr, flags);
  }

  std::vector<std::uint64_t> rows = {1, 2, 3};
  NodeId list;
  std::optional<orv::testing::FakeNativeList> native;
};

TEST_F(ListOpsFixture, RowChangesReachTheNativeList) {
  configure(config());
  EXPECT_EQ(native->keys(), rows);
  EXPECT_EQ(change_rows({1, 2, 3}), RowsApplied::Unchanged);
  EXPECT_TRUE(fake->updates().empty());
  EXPECT_EQ(change_rows({3, 1, 2, 4}), RowsApplied::Changed);
  EXPECT_EQ(native->keys(), rows);
  EXPECT_EQ(change_rows({}), RowsApplied::Reloaded);
  EXPECT_EQ(native->keys(), rows);
  EXPECT_EQ(native->reloads(), 2u);
}

TEST_F(ListOpsFixture, DecoratedListsDiffTheirDisplayKeys) {
  auto c = config();
  c.insets.top = 8;
  c.footer_view = [](NodeId) { return BuiltContent{}; };
  c.empty_view = [](NodeId) { return BuiltContent{}; };
  configure(std::move(c));
  // These match the config: top spacer, empty view and footer on, header and bottom spacer off.
  DecorationFlags flags{true, false, true, true, false};
  EXPECT_EQ(native->keys(), expected_keys(flags));

  // Removing the last row shows the empty view and scrolls to it once.
  EXPECT_EQ(change_rows({1, 2}), RowsApplied::Changed);
  // Emptying the rows is still a Changed here, as the spacer and footer keep the display keys from
  // being empty. The undecorated list above reloads instead.
  EXPECT_EQ(change_rows({}), RowsApplied::Changed);
  EXPECT_EQ(native->keys(), expected_keys(flags));
  EXPECT_EQ(fake->calls_of("scroll_list").size(), 1u);
  // The entries are now spacer 0, empty view 1 and footer 2, hence the scroll to 1.
  EXPECT_EQ(fake->calls_of("scroll_list").back(), fmt::format("scroll_list({}, true, 1, false, 0)", handle(list)));
  // Having rows again rearms the scroll, so running out a second time scrolls once more, also
  // through a plain reload.
  rows = {5};
  tree->list_reload(list);
  rows = {};
  tree->list_reload(list);
  EXPECT_EQ(fake->calls_of("scroll_list").size(), 2u);
}

TEST_F(ListOpsFixture, ScrollingSelectionAndRowOpsUseDisplayIndices) {
  auto c = config();
  c.insets.top = 4;
  c.insets.bottom = 4;
  rows = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  configure(std::move(c));

  // Row 100 is clamped to the last row, 9, and the top spacer shifts it to display index 10.
  tree->list_scroll_to_row(list, true, 100, 0, 1);
  tree->list_scroll_to_row(list, false, 0, 0, 1);
  // Rows 0 and 3 become 1 and 4; row 99 does not exist and is dropped.
  tree->list_set_selection(list, {0, 3, 99});
  tree->list_apply_row_ops(list, {RowOp::remove(0), RowOp::move(1, 2)});
  ASSERT_EQ(fake->list_updates.size(), 4u);
  EXPECT_EQ(std::get<ListScrollTo>(fake->list_updates[0].second).display_index, 10u);  // row 9
  EXPECT_TRUE(std::holds_alternative<ListScrollToEnd>(fake->list_updates[1].second));
  EXPECT_EQ(std::get<ListSelection>(fake->list_updates[2].second).display_indices,
            (std::vector<std::uint64_t>{1, 4}));
  EXPECT_EQ(std::get<ListRowChanges>(fake->list_updates[3].second).ops,
            (std::vector<RowOp>{RowOp::remove(1), RowOp::move(2, 3)}));

  rows.clear();
  // Emptied so that the check below sees only what scrolling a list without rows sends, which is
  // nothing.
  fake->list_updates.clear();
  tree->list_scroll_to_row(list, true, 0, 0, 0);
  EXPECT_TRUE(fake->list_updates.empty());
}

// Section headers sit among the rows, so no fixed shift turns a row position into a display index
// as the spacer's did.
TEST_F(ListOpsFixture, SectionedListsReloadForRowPositions) {
  auto c = config();
  c.sections = SectionPair{[](std::uint64_t) { return 1u; }, nullptr};
  configure(std::move(c));
  tree->list_apply_row_ops(list, {RowOp::insert(0)});
  ASSERT_EQ(fake->list_updates.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<ListReload>(fake->list_updates[0].second));
}

TEST_F(ListOpsFixture, RemovedListForgetsItsState) {
  configure(config());
  ASSERT_TRUE(tree->list_state(list));
  tree->remove_node(list);
  EXPECT_FALSE(tree->list_state(list));
  // The keys differ, yet the answer is Unchanged because the list has no state left to apply them
  // to.
  EXPECT_EQ(list_apply_rows(*tree, list, RowKeys{{1}, std::nullopt}, RowKeys{{2}, std::nullopt}),
            RowsApplied::Unchanged);
}

}  // namespace
}  // namespace orv_core::list
