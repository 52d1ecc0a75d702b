#include <gtest/gtest.h>

#include "tree_fixture.hpp"

namespace orv_core::tree {
namespace {

using Handlers = TreeFixture;

struct CountingHandler : NodeHandler {
  void handle(const NativeEvent&) override {}
};

TEST_F(Handlers, HandlersKeepRegistrationOrderAndAreShared) {
  NodeId node = group(root);
  auto first = std::make_shared<CountingHandler>();
  auto second = std::make_shared<CountingHandler>();
  tree->add_handler(node, first);
  tree->add_handler(node, second);
  auto list = tree->handlers(node);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], first);
  EXPECT_EQ(list[1], second);
  EXPECT_EQ(first.use_count(), 3) << "the tree's copy and the answer's copy";
}

// A chain of `depth` single-child non-native containers under the root,
// ending in a native button.
NodeId chain(TreeFixture& f, int depth, NodeId& top) {
  top = f.group(f.root);
  NodeId current = top;
  for (int i = 1; i < depth; ++i) current = f.group(current);
  return f.view(current);
}

TEST_F(Handlers, NativeTargetLooksAtMostSixteenNodesDown) {
  NodeId top;
  NodeId button = chain(*this, 15, top);
  EXPECT_EQ(tree->native_target(top), button) << "the 16th node examined";
  NodeId deeper_top;
  chain(*this, 16, deeper_top);
  EXPECT_EQ(tree->native_target(deeper_top), std::nullopt);
  NodeId fork = group(root);
  view(fork);
  view(fork);
  EXPECT_EQ(tree->native_target(fork), std::nullopt);
}

TEST_F(Handlers, WrapperChainKeepsTheNearestSixteenAndStopsAtNativeOrForkingParents) {
  NodeId top;
  NodeId button = chain(*this, 20, top);
  auto wrappers = tree->wrapper_chain(button);
  ASSERT_EQ(wrappers.size(), 16u);
  EXPECT_EQ(wrappers.front(), *tree->parent(button));

  NodeId native_parent = view(root);
  NodeId leaf = group(native_parent);
  EXPECT_TRUE(tree->wrapper_chain(leaf).empty());

  NodeId fork = group(root);
  NodeId a = group(fork);
  group(fork);
  EXPECT_TRUE(tree->wrapper_chain(a).empty());
}

TEST_F(Handlers, EventTargetWithoutListenersIsNone) {
  NodeId button = view(group(root));
  EXPECT_EQ(tree->event_target(button, 12), std::nullopt);
}

TEST_F(Handlers, LinksAndRedirects) {
  NodeId outer = group(root);
  NodeId inner = view(outer);
  tree->link_decorated(inner, inner);
  tree->set_redirect(inner, inner);
  EXPECT_EQ(tree->redirect_target(inner), inner) << "self links record nothing";

  NodeId stand_in = view(root);
  tree->set_redirect(outer, stand_in);
  EXPECT_EQ(tree->redirect_target(outer), stand_in);
  tree->remove_node(stand_in);
  EXPECT_EQ(tree->redirect_target(outer), outer) << "a removed target no longer stands in";
}

}  // namespace
}  // namespace orv_core::tree
