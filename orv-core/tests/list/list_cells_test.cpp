/*
 * Checks how a tree keeps track of the cells a native list has bound. Binding records a cell node
 * under a native handle, and that record links the otherwise detached cell to its list for
 * ownership, direction and element id lookups. The tests then clear, reuse or release the handle,
 * or remove or reconfigure the list, and look at which nodes and records are left.
 */
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tree_fixture.hpp"

namespace orv_core::list {
namespace {

using tree::NodeId;

// A configured list with one bound cell whose content is a button; the cell
// node is a detached root, reachable only through the list's cell map.
struct ListCellsFixture : tree::TreeFixture {
  ListCellsFixture() {
    list = view(root, "orv.list");
    ListConfig c;
    c.row_count = [] { return 1; };
    c.row_key = [](std::uint64_t) { return 11; };
    tree->list_configure(list, std::move(c));
    cell = make("orv.list_cell", true);
    content = view(cell);
  }
  // The 5 and 11 matter to the reuse test: list_make_cell with the same pair keeps the cell, while
  // 6 and 12 count as another class.
  void bind(std::uint64_t handle) { tree->list_bind_row(list, handle, cell, {}, 5, 11); }

  NodeId list, cell, content;
};

TEST_F(ListCellsFixture, BoundCellsAreOwnedByTheirList) {
  EXPECT_EQ(tree->cell_root_owner(cell), std::nullopt);
  bind(7);
  EXPECT_EQ(tree->cell_root_owner(cell), list);
  EXPECT_EQ(tree->cell_root_owner(content), std::nullopt) << "only cell roots are owned";
  EXPECT_THAT(tree->list_rows_snapshot(list), ::testing::ElementsAre(7u));
}

// The cell has no parent in the tree, so is_rtl can only find the direction by stepping from the
// cell to its owning list.
TEST_F(ListCellsFixture, WalksUpFromCellContentContinueAtTheList) {
  bind(7);
  tree->set_layout_direction(list, 1);
  EXPECT_TRUE(tree->is_rtl(content));
}

TEST_F(ListCellsFixture, DirectionChangesReachTheCellViews) {
  bind(7);
  // Drops the calls made during setup and binding, so a match below must come from the direction
  // change.
  fake->clear_calls();
  tree->set_layout_direction(list, 1);
  EXPECT_THAT(fake->calls_of("set_flow_direction"),
              ::testing::Contains(fmt::format("set_flow_direction({}, orv.button, true)",
                                              handle(content))));
}

TEST_F(ListCellsFixture, UnboundAndStaleCellsHideTheirElementIds) {
  tree->set_element_id(content, "row.title");
  bind(7);
  ASSERT_EQ(tree->find_by_element_id("row.title"), content);
  // Clearing keeps the record under handle 7 but marks it as showing no row: the value reads 0 and
  // the content's id is no longer found, while the owner is still known.
  tree->list_clear_row_value(list, 7);
  EXPECT_EQ(tree->find_by_element_id("row.title"), std::nullopt);
  EXPECT_EQ(tree->list_row_value(list, 7), 0);
  EXPECT_TRUE(tree->list_rows_snapshot(list).empty()) << "an unbound cell is not shown";
  EXPECT_EQ(tree->cell_root_owner(cell), list) << "but its record stays for reuse";
}

TEST_F(ListCellsFixture, ReleasingACellRemovesItsNodes) {
  bind(7);
  tree->list_release_row(list, 7);
  EXPECT_FALSE(tree->contains(cell));
  EXPECT_FALSE(tree->contains(content));
  EXPECT_EQ(tree->cell_root_owner(cell), std::nullopt);
  tree->list_release_row(list, 7);  // unknown handles do nothing
}

// The native list hands back one of its cells for another class of row (a
// header cell reused for the empty state): the old content's views leave
// the native cell, which takes the new content.
TEST_F(ListCellsFixture, ACellReusedForAnotherClassLetsGoOfItsOldViews) {
  bind(7);
  // Both handles are read now because the second list_make_cell removes the content node, and the
  // expected call still has to name its view.
  const auto cell_view = handle(cell), content_view = handle(content);
  fake->clear_calls();
  const auto same = tree->list_make_cell(list, 7, cell_view, 5, 11);
  ASSERT_TRUE(same && !same->fresh);
  EXPECT_TRUE(fake->calls_of("detach_native").empty()) << "a cell of the same class keeps its content";
  const auto other = tree->list_make_cell(list, 7, cell_view, 6, 12);
  ASSERT_TRUE(other && other->fresh);
  EXPECT_THAT(fake->calls_of("detach_native"),
              ::testing::ElementsAre(fmt::format("detach_native({}, {})", cell_view, content_view)));
  EXPECT_FALSE(tree->contains(content));
}

TEST_F(ListCellsFixture, RemovingTheListRemovesItsCells) {
  bind(7);
  tree->remove_node(list);
  EXPECT_FALSE(tree->contains(cell));
  EXPECT_FALSE(tree->contains(content));
}

TEST_F(ListCellsFixture, BindingWithoutAListEntryStoresNothing) {
  // This node has the list type but never went through list_configure, so there is nowhere to
  // store the binding.
  NodeId other = view(root, "orv.list");
  tree->list_bind_row(other, 3, cell, {}, 5, 11);
  EXPECT_EQ(tree->cell_root_owner(cell), std::nullopt);
  EXPECT_TRUE(tree->list_rows_snapshot(other).empty());
}

TEST_F(ListCellsFixture, ReconfiguringDropsTheCellRecords) {
  bind(7);
  tree->list_configure(list, ListConfig{});
  EXPECT_EQ(tree->cell_root_owner(cell), std::nullopt);
  EXPECT_TRUE(tree->list_rows_snapshot(list).empty());
  EXPECT_FALSE(tree->contains(cell)) << "the new native list never releases the old cells";
  EXPECT_FALSE(tree->contains(content));
}

}  // namespace
}  // namespace orv_core::list
