/*
 * Builds a layout node and a native node under one root through a shared BuildSite, then checks
 * the order of the steps and what the tree and the fake backend hold.
 */
#include <gtest/gtest.h>

#include "orv/core/tree/build.hpp"
#include "tree_fixture.hpp"

namespace orv_core::tree {
namespace {

using Building = TreeFixture;

TEST_F(Building, NodesAreCreatedThenAppendedWithTheShellInBetween) {
  std::vector<std::size_t> children_seen;
  // Runs once per node and counts the root's children: 0, then 1, so each call comes before its
  // own node is appended.
  BuildSite site{*tree, root, [&] { children_seen.push_back(tree->child_count(root)); }};
  NodeId layout_node = build_layout_node(site, layout::native_leaf_layout(), {}, 1);
  NodeId button = build_native_node(site, "orv.button", AnyValue::of(ButtonProps{"Go"}), {});
  EXPECT_EQ(children_seen, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(tree->kind(layout_node), "orv.layout");
  EXPECT_FALSE(tree->native_view(layout_node));
  EXPECT_EQ(tree->node(layout_node)->layout_boundary, 1);
  EXPECT_EQ(tree->node(root)->children, (std::vector<NodeId>{layout_node, button}));
  EXPECT_EQ(fake->view(handle(button)).context_word, button.to_word());
  EXPECT_EQ(tree->node(button)->layout, layout::native_leaf_layout());
}

}  // namespace
}  // namespace orv_core::tree
