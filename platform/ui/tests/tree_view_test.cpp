// The tree view over hierarchies as deep as an application's data can make
// them: a folder chain or an org chart where each node is the only child of
// the last. Showing, collapsing, clearing and dropping such a tree must not
// cost stack in proportion to its depth, and filling a tree one node at a
// time (a folder of ten thousand files) or expanding and collapsing it one
// node at a time (an "expand all") must not rebuild every row per node.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "orv/testing/small_stack.hpp"
#include "orv/ui/tree_view.hpp"

namespace orv_ui {
namespace {

using orv::testing::run_on_small_stack;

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
    SCOPED_TRACE(::testing::Message() << c.depth << (c.expanded ? " expanded" : " collapsed"));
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

// A node appended under itself or its own descendant would make a loop
// that every later walk of the rows follows forever: it is refused, and the
// tree shows what it showed before.
TEST(TreeViewCycle, ANodeUnderItselfOrItsDescendantIsRefused) {
  struct Case {
    const char* what;
    bool placed;         // the chain is in the tree before the append
    std::size_t under;   // the depth of the parent in the chain, from 0
  };
  for (const Case c : {Case{"itself", true, 0}, Case{"its child", true, 1}, Case{"its deepest node", true, 99},
                       Case{"a chain not yet placed, under its end", false, 99}}) {
    SCOPED_TRACE(c.what);
    std::shared_ptr<TreeView> tree = TreeView::create();
    Chain nodes = chain(100, true);
    std::shared_ptr<TreeViewNode> top = nodes.top;
    if (c.placed) {
      ASSERT_TRUE(tree->append(tree->root_node(), top));
    }
    TreeViewNode* parent = top.get();
    for (std::size_t i = 0; i < c.under; ++i) parent = parent->children.front().get();
    const std::size_t rows = tree->root().child()->children().size();
    const auto refused = tree->append(*parent, top);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, kInvalidArgument);
    EXPECT_EQ(refused.error().message, "node cannot contain itself");
    EXPECT_EQ(parent->children.size(), c.under == 99 ? 0u : 1u);
    tree->refresh();
    EXPECT_EQ(tree->root().child()->children().size(), rows);
    // A fresh node still goes under the same parent.
    EXPECT_TRUE(tree->append(*parent, std::make_shared<TreeViewNode>()));
  }
  std::shared_ptr<TreeView> tree = TreeView::create();
  EXPECT_FALSE(tree->append(tree->root_node(), nullptr));
}

TEST(TreeViewFill, NodesAddedOneAtATimePlaceTheirOwnRowsOnly) {
  enum class Shape { flat, chain, under_collapsed, into_the_middle };
  constexpr std::size_t kNodes = 1'000;
  for (const Shape shape : {Shape::flat, Shape::chain, Shape::under_collapsed, Shape::into_the_middle}) {
    SCOPED_TRACE(::testing::Message() << "shape " << int(shape));
    std::shared_ptr<TreeView> tree = TreeView::create();
    std::vector<TreeViewNode*> expected;  // the rows, top to bottom
    auto add = [&](TreeViewNode& parent, bool expanded) -> TreeViewNode& {
      auto node = std::make_shared<TreeViewNode>();
      node->expanded = expanded;
      TreeViewNode& added = *node;
      tree->append(parent, std::move(node));
      return added;
    };
    TreeViewNode& first = add(tree->root_node(), shape != Shape::under_collapsed);
    expected.push_back(&first);
    TreeViewNode* last = nullptr;
    if (shape == Shape::into_the_middle) last = &add(tree->root_node(), true);
    const std::size_t before = tree->refresh_count();
    TreeViewNode* parent = &first;
    for (std::size_t i = 0; i < kNodes; ++i) {
      TreeViewNode& node = add(shape == Shape::flat ? tree->root_node() : *parent, true);
      if (shape != Shape::under_collapsed) expected.push_back(&node);
      if (shape == Shape::chain) parent = &node;
    }
    if (last) expected.push_back(last);
    EXPECT_EQ(tree->refresh_count(), before);
    const auto rows = tree->root().child()->children();
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
      ASSERT_EQ(rows[i].get(), tree->container_from_node(*expected[i])) << i;
    // The rows a full rebuild makes are the same rows.
    tree->refresh();
    for (std::size_t i = 0; i < rows.size(); ++i)
      ASSERT_EQ(rows[i].get(), tree->container_from_node(*expected[i])) << i;
  }
}

TEST(TreeViewExpansion, ExpandingOrCollapsingEveryNodeInTurnPlacesTheirOwnRowsOnly) {
  enum class Order { expand_parents_first, collapse_children_first, collapse_parents_first };
  constexpr std::size_t kNodes = 1'000, kEntries = 8;
  for (const Order order : {Order::expand_parents_first, Order::collapse_children_first, Order::collapse_parents_first}) {
    SCOPED_TRACE(::testing::Message() << "order " << int(order));
    const bool expand = order == Order::expand_parents_first;
    std::shared_ptr<TreeView> tree = TreeView::create();
    // Folders of eight entries, node i under node (i - 1) / 8.
    std::vector<TreeViewNode*> nodes;
    for (std::size_t i = 0; i < kNodes; ++i) {
      auto node = std::make_shared<TreeViewNode>();
      node->expanded = !expand;
      nodes.push_back(node.get());
      tree->append(i == 0 ? tree->root_node() : *nodes[(i - 1) / kEntries], std::move(node));
    }
    tree->set_selected_nodes({nodes[kNodes / 2]});
    std::vector<TreeViewNode*> turns = nodes;
    if (order == Order::collapse_children_first) std::ranges::reverse(turns);
    const std::size_t before = tree->refresh_count();
    for (TreeViewNode* node : turns) tree->set_expanded(*node, expand);
    EXPECT_EQ(tree->refresh_count(), before);
    // The rows, their order, selection and tab stop are those a full
    // rebuild gives.
    const auto rows = tree->root().child()->children();
    std::vector<Element*> placed(rows.size());
    std::vector<bool> selected(rows.size()), tab_stops(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      placed[i] = rows[i].get();
      selected[i] = rows[i]->get_color(Prop::background).a != 0;
      tab_stops[i] = rows[i]->get_bool(Prop::is_tab_stop);
    }
    ASSERT_EQ(rows.size(), expand ? kNodes : 1);
    tree->refresh();
    ASSERT_EQ(tree->root().child()->children().size(), placed.size());
    for (std::size_t i = 0; i < placed.size(); ++i) {
      const Element& row = *tree->root().child()->children()[i];
      ASSERT_EQ(&row, placed[i]) << i;
      EXPECT_EQ(row.get_color(Prop::background).a != 0, selected[i]) << i;
      EXPECT_EQ(row.get_bool(Prop::is_tab_stop), tab_stops[i]) << i;
    }
  }
}

// A handler may add nodes while the node it was called for has its new
// state but not yet its rows: a folder closing that makes its parent load a
// sibling. The rows still end as the nodes call for, with no row twice.
TEST(TreeViewExpansion, ANodeAddedFromACollapseHandlerLeavesTheCollapsedRowsHidden) {
  std::shared_ptr<TreeView> tree = TreeView::create();
  auto make = [](bool expanded) {
    auto node = std::make_shared<TreeViewNode>();
    node->expanded = expanded;
    return node;
  };
  auto top = make(true), folder = make(true), file = make(false), sibling = make(false);
  tree->append(tree->root_node(), top);
  tree->append(*top, folder);
  tree->append(*folder, file);
  tree->on_collapsed = [&](TreeViewNode& node) {
    if (&node == folder.get()) tree->append(*top, sibling);
  };
  auto rows = [&] {
    std::vector<const Element*> out;
    for (const auto& row : tree->root().child()->children()) out.push_back(row.get());
    return out;
  };
  auto row_of = [&](const std::shared_ptr<TreeViewNode>& node) -> const Element* {
    return tree->container_from_node(*node);
  };
  tree->set_expanded(*folder, false);
  EXPECT_EQ(row_of(file), nullptr);
  EXPECT_EQ(rows(), (std::vector{row_of(top), row_of(folder), row_of(sibling)}));
  tree->set_expanded(*folder, true);
  EXPECT_EQ(rows(), (std::vector{row_of(top), row_of(folder), row_of(file), row_of(sibling)}));
  tree->set_expanded(*top, false);
  EXPECT_EQ(rows(), (std::vector{row_of(top)}));
}

}  // namespace
}  // namespace orv_ui
