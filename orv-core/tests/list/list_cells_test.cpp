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

TEST_F(ListCellsFixture, WalksUpFromCellContentContinueAtTheList) {
  bind(7);
  tree->set_layout_direction(list, 1);
  EXPECT_TRUE(tree->is_rtl(content));
}

TEST_F(ListCellsFixture, BindingWithoutAListEntryStoresNothing) {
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
}

}  // namespace
}  // namespace orv_core::list
