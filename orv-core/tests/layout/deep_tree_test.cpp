// A tree nested far deeper than any interface: the layout pass stops at its
// depth limit, with one warning a pass, and the walks that attach native
// views go through any depth, instead of running out of stack.

#include "layout/layout_fixture.hpp"
#include "orv/testing/log_capture.hpp"

namespace orv_core::layout {
namespace {

struct DeepCase {
  const char* name;
  SharedLayout (*layout)();
  bool native;
};

// A chain of `depth` nodes under the root, built from the bottom up so that
// no append walks the whole chain above it.
std::vector<NodeId> chain(LayoutFixture& f, const DeepCase& c, int depth) {
  std::vector<NodeId> nodes(static_cast<std::size_t>(depth));
  NodeId below = NodeId::null();
  for (int i = depth - 1; i >= 0; --i) {
    NodeId id = f.node(kDetached, c.layout(), {}, c.native, c.native ? "orv.button" : "orv.container");
    if (!below.is_null()) f.tree->append_child(id, below);
    nodes[static_cast<std::size_t>(i)] = below = id;
  }
  f.tree->append_child(f.root, nodes.front());
  return nodes;
}

TEST(DeepTree, LayoutStopsAtTheDepthLimit) {
  const DeepCase cases[] = {
      {"padding", [] { return padding_layout({1, 1, 1, 1}); }, false},
      {"native padding", [] { return padding_layout({1, 1, 1, 1}); }, true},
      {"stack", [] { return stack_layout({}); }, false},
      {"overlay", [] { return overlay_layout(false, 0); }, false},
      {"scroll", [] { return scroll_layout({}, false); }, true},
  };
  // Deep enough to overflow an 8 MB stack one call per level.
  constexpr int kDepth = 20000;
  for (const DeepCase& c : cases) {
    SCOPED_TRACE(c.name);
    orv::testing::LogCapture log;
    LayoutFixture f;
    const std::vector<NodeId> nodes = chain(f, c, kDepth);
    f.tree->layout_if_dirty();
    EXPECT_TRUE(f.tree->frame(nodes[LayoutPass::kMaxDepth - 10]).has_value());
    EXPECT_FALSE(f.tree->frame(nodes.back()).has_value());
    EXPECT_EQ(log.messages("orv_core::layout"),
              std::vector<std::string>{"nodes nested more than 1024 levels deep are not laid out"});

    // A later pass warns again, and the chain can still be removed.
    f.tree->invalidate_layout(nodes.back());
    f.tree->layout_if_dirty();
    EXPECT_EQ(log.messages("orv_core::layout").size(), 2u);
    f.tree->remove_node(nodes.front());
    EXPECT_FALSE(f.tree->contains(nodes.back()));
  }
}

// Just within the limit, every node is laid out and nothing is said.
TEST(DeepTree, ChainWithinTheLimitIsLaidOutWhole) {
  orv::testing::LogCapture log;
  LayoutFixture f;
  const std::vector<NodeId> nodes =
      chain(f, {"padding", [] { return padding_layout({0, 0, 0, 0}); }, false}, LayoutPass::kMaxDepth - 2);
  f.tree->layout_if_dirty();
  EXPECT_TRUE(f.tree->frame(nodes.back()).has_value());
  EXPECT_TRUE(log.messages("orv_core::layout").empty());
}

// Once the chain is short enough again, the part that was cut off is laid
// out: what sat just above the cut, measured and placed without it, is not
// answered from its caches or skipped as placed already.
TEST(DeepTree, ACutSubtreeIsLaidOutOnceTheTreeIsShallowEnough) {
  orv::testing::LogCapture log;
  LayoutFixture f;
  const std::vector<NodeId> nodes =
      chain(f, {"padding", [] { return padding_layout({0, 0, 0, 0}); }, false}, LayoutPass::kMaxDepth + 50);
  f.tree->layout_if_dirty();
  ASSERT_FALSE(f.tree->frame(nodes.back()).has_value());

  // The top hundred go; the rest moves up under the root, just as it was.
  f.tree->move_node(nodes[100], f.root);
  f.tree->remove_node(nodes.front());
  f.tree->layout_if_dirty();
  EXPECT_TRUE(f.tree->frame(nodes.back()).has_value());
}

// The same when only placing was cut: a chain sized from its caches, moved
// while too deep, still moves whole once it is shallow enough again.
TEST(DeepTree, ACutPlacementIsMadeGoodOnceTheTreeIsShallowEnough) {
  orv::testing::LogCapture log;
  LayoutFixture f;
  const DeepCase plain{"padding", [] { return padding_layout({0, 0, 0, 0}); }, false};
  const std::vector<NodeId> nodes = chain(f, plain, LayoutPass::kMaxDepth - 5);
  f.tree->layout_if_dirty();
  ASSERT_TRUE(f.tree->frame(nodes.back()).has_value());

  // Twenty more levels above it, then moved aside as a holder would move it.
  const NodeId extra = f.node(kDetached, plain.layout());
  NodeId bottom = extra;
  for (int i = 1; i < 20; ++i) bottom = f.node(bottom, plain.layout());
  f.tree->move_node(nodes.front(), bottom);
  f.tree->append_child(f.root, extra);
  f.tree->layout_if_dirty();
  const Rect aside{10, 0, 800, 600};
  LayoutPass::place_node(*f.tree, extra, aside, 0, 0, false);
  ASSERT_EQ(f.frame(nodes.front()).x, 10);

  // Back where it was, and still aside.
  f.tree->move_node(nodes.front(), f.root);
  f.tree->remove_node(extra);
  LayoutPass::place_node(*f.tree, nodes.front(), aside, 0, 0, false);
  EXPECT_EQ(f.frame(nodes.back()).x, 10);
}

// Transparent groups take no level of their own: the stack or overlay
// holding a long run of them nested in each other lays out what they hold.
TEST(DeepTree, ARunOfNestedTransparentGroupsIsFlattened) {
  const struct {
    const char* name;
    SharedLayout (*layout)();
  } holders[] = {
      {"stack", [] { return stack_layout({}); }},
      {"overlay", [] { return overlay_layout(false, 0); }},
  };
  for (const auto& holder : holders) {
    SCOPED_TRACE(holder.name);
    LayoutFixture f;
    const NodeId leaf = f.node(kDetached, padding_layout({0, 0, 0, 0}));
    NodeId top = leaf;
    for (int i = 0; i < 200000; ++i) {
      const NodeId group = f.node(kDetached, first_child_layout(), traits_with(transparent));
      f.tree->append_child(group, top);
      top = group;
    }
    const NodeId holding = f.node(f.root, holder.layout());
    f.tree->append_child(holding, top);
    f.tree->layout_if_dirty();
    EXPECT_TRUE(f.tree->frame(leaf).has_value());
  }
}

// A native view below a long run of plain containers reaches the native
// view above them as it joins, a sibling after the run takes its place
// after it, and the view leaves with the run.
TEST(DeepTree, ANativeViewBelowDeepContainersIsAttachedAndDetached) {
  LayoutFixture f;
  NodeId leaf = f.node(kDetached, native_leaf_layout(), {}, true, "orv.button");
  NodeId top = leaf;
  for (int i = 0; i < 200000; ++i) {
    NodeId container = f.node(kDetached, padding_layout({0, 0, 0, 0}));
    f.tree->append_child(container, top);
    top = container;
  }
  f.tree->append_child(f.root, top);
  NodeId after = f.node(f.root, native_leaf_layout(), {}, true, "orv.button");
  const NativeHandle view = *f.tree->native_view(leaf);
  EXPECT_EQ(f.fake->view(f.root_view).children, (std::vector<NativeHandle>{view, *f.tree->native_view(after)}));
  f.tree->remove_node(top);
  EXPECT_FALSE(f.fake->view(view).parent.has_value());
  EXPECT_FALSE(f.tree->contains(leaf));
}

}  // namespace
}  // namespace orv_core::layout
