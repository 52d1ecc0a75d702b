/*
 * Checks that a row move fails with its own error for a missing tree, a tree without a move pair
 * and a guard that answers true, and that changes to a tree node reach the fake backend.
 */
#include "orv/core/list/tree_rows.hpp"

#include <gtest/gtest.h>

#include "tree_fixture.hpp"

namespace orv_core::list {
namespace {

TEST(TreeMoveRow, GuardAnsweringTrueRefuses) {
  int moves = 0;
  bool refuse = false;
  tree::TreeState state;
  EXPECT_EQ(tree_move_row(nullptr, {}).error(), "no tree at this node");
  EXPECT_EQ(tree_move_row(&state, {}).error(), "tree is not movable");
  // The pair holds the guard, then the action. A guard result of true means refuse, so moves goes
  // up only once refuse is false again.
  state.config.move = TreeMovePair{[&](const TreeMove&) { return refuse; },
                                   [&](const TreeMove&) { ++moves; }};
  refuse = true;
  EXPECT_EQ(tree_move_row(&state, {7, true, 1, 0}).error(), "move denied by the guard");
  EXPECT_EQ(moves, 0);
  refuse = false;
  EXPECT_TRUE(tree_move_row(&state, {7, false, 0, std::nullopt}).has_value());
  EXPECT_EQ(moves, 1);
}

using TreePieceFixture = tree::TreeFixture;

TEST_F(TreePieceFixture, UpdatesReachItsNativeView) {
  tree::NodeId piece = view(root, "orv.tree");
  tree->tree_configure(piece, TreeConfig{});
  ASSERT_TRUE(tree->tree_state(piece));
  EXPECT_EQ(fake->calls_of("configure_tree").size(), 1u);
  tree->tree_set_expanded(piece, 4, 1);
  tree->tree_reveal_row(piece, 4);
  tree->tree_reload(piece);
  // Expanding, revealing and reloading send one update_view each.
  EXPECT_EQ(fake->calls_of("update_view").size(), 3u);
  tree->remove_node(piece);
  EXPECT_FALSE(tree->tree_state(piece));
}

}  // namespace
}  // namespace orv_core::list
