// The tree view over hierarchies as deep as an application's data can make
// them: a folder chain or an org chart where each node is the only child of
// the last. Showing, collapsing, clearing and dropping such a tree must not
// cost stack in proportion to its depth.

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "orv/ui/tree_view.hpp"

namespace orv_ui {
namespace {

// Runs body on a thread with the stack a thread gets by default on Windows,
// 1 MiB; sanitizer builds spend several times as much stack on the same
// frames.
void run_on_small_stack(std::function<void()> body) {
#if defined(__SANITIZE_ADDRESS__)
  constexpr std::size_t kStack = std::size_t{16} << 20;
#else
  constexpr std::size_t kStack = std::size_t{1} << 20;
#endif
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kStack);
  pthread_t thread;
  const auto run = [](void* p) -> void* {
    (*static_cast<std::function<void()>*>(p))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, &body), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

struct Chain {
  std::shared_ptr<TreeViewNode> top;
  TreeViewNode* bottom = nullptr;
};

// `depth` nodes, each the only child of the one before.
Chain chain(std::size_t depth, bool expanded) {
  Chain out{std::make_shared<TreeViewNode>(), nullptr};
  TreeViewNode* at = out.top.get();
  at->expanded = expanded;
  for (std::size_t i = 1; i < depth; ++i) {
    auto next = std::make_shared<TreeViewNode>();
    next->expanded = expanded;
    next->parent = at;
    at->children.push_back(next);
    at = next.get();
  }
  out.bottom = at;
  return out;
}

TEST(TreeViewDepth, AChainShowsCollapsesClearsAndDropsOnASmallStack) {
  struct Case {
    std::size_t depth;
    bool expanded;
  };
  // Every row of an expanded chain is shown, so the deepest case stays
  // collapsed to keep the test quick; it still has to be torn down.
  for (const Case c : {Case{10'000, true}, Case{10'000, false}, Case{100'000, false}}) {
    SCOPED_TRACE(testing::Message() << c.depth << (c.expanded ? " expanded" : " collapsed"));
    run_on_small_stack([&] {
      std::shared_ptr<TreeView> tree = TreeView::create();
      Chain nodes = chain(c.depth, c.expanded);
      TreeViewNode* bottom = nodes.bottom;
      TreeViewNode& top = *nodes.top;
      tree->append(tree->root_node(), std::move(nodes.top));
      EXPECT_NE(tree->container_from_node(top), nullptr);
      EXPECT_EQ(tree->container_from_node(*bottom) != nullptr, c.expanded);
      tree->set_expanded(top, !c.expanded);
      EXPECT_EQ(tree->container_from_node(*bottom), nullptr);
      tree->clear();
      EXPECT_EQ(tree->container_from_node(top), nullptr);
      // A tree dropped with its nodes still in it.
      tree->append(tree->root_node(), chain(c.depth, c.expanded).top);
      tree.reset();
    });
  }
}

}  // namespace
}  // namespace orv_ui
