// Popovers shown over anchors: sizing from the anchor's window, the window
// root entry that lets the layout pass place them, one popover per anchor,
// and dismissal; toasts.

#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "layout/layout_fixture.hpp"
#include "tree_fixture.hpp"

namespace orv_core::layout {
namespace {

struct Popover : LayoutFixture {
  // A native button in the main window, and native popover contents whose
  // natural size the test chooses.
  NodeId anchor_in(NodeId parent) { return node(parent, native_leaf_layout(), {}, true, "orv.button"); }
  NodeId content(Size natural) { return probe(kDetached, natural, {}, std::nullopt, true); }
  NativeHandle view_of(NodeId id) { return *tree->native_view(id); }
  std::size_t shown() { return fake->calls_of("show_popover").size(); }
};

TEST(Popovers, SizeComesFromTheMainWindowAndIsClamped) {
  struct Case {
    Size natural;
    Size shown;
  };
  for (const Case& c : {Case{{500, 900}, {320, 836}}, Case{{0, 0}, {1, 1}}, Case{{200, 300}, {200, 300}}}) {
    Popover f;
    f.tree->resize_root(1040, 860);
    NodeId anchor = f.anchor_in(f.root);
    NodeId content = f.content(c.natural);
    ASSERT_TRUE(f.tree->show_popover(anchor, content));
    EXPECT_EQ(f.fake->calls_of("show_popover").back(),
              fmt::format("show_popover({}, {}, {}, {}, {})", f.view_of(anchor), f.view_of(content),
                          c.shown.width, c.shown.height, content.to_word()));
    // The content is placed at once and has its own entry for later passes.
    EXPECT_EQ(f.frame(content), (Rect{0, 0, c.shown.width, c.shown.height}));
    ASSERT_EQ(f.tree->window_roots().size(), 2u);
    const tree::WindowRoot& entry = f.tree->window_roots().back();
    EXPECT_EQ(entry.root, content);
    EXPECT_EQ(entry.link, anchor);
    EXPECT_EQ(entry.width, c.shown.width);
    EXPECT_EQ(entry.height, c.shown.height);
    EXPECT_TRUE(f.tree->layout_dirty());
    f.tree->layout_if_dirty();
  }
}

TEST(Popovers, NestedPopoverTakesItsLimitsFromTheOuterAnchorsWindow) {
  Popover f;
  f.tree->resize_root(1040, 860);
  auto second = f.tree->open_window(tree::TreeFixture::window_spec("Second", 300, 500), false);
  ASSERT_TRUE(second);
  NodeId outer_anchor = f.anchor_in(*second);
  NodeId outer = f.content({100, 100});
  ASSERT_TRUE(f.tree->show_popover(outer_anchor, outer));

  NodeId inner_anchor = f.anchor_in(outer);
  NodeId inner = f.content({500, 900});
  ASSERT_TRUE(f.tree->show_popover(inner_anchor, inner));
  EXPECT_EQ(f.tree->window_roots().back().width, 276);   // 300 - 24
  EXPECT_EQ(f.tree->window_roots().back().height, 476);  // 500 - 24
}

TEST(Popovers, RefusalsChangeNothing) {
  Popover f;
  NodeId anchor = f.anchor_in(f.root);
  NodeId first = f.content({50, 50});
  ASSERT_TRUE(f.tree->show_popover(anchor, first));

  // A second popover for the same anchor.
  EXPECT_FALSE(f.tree->show_popover(anchor, f.content({50, 50})));
  // An anchor with no view under it, stale or plain.
  NodeId bare = f.node(f.root, native_leaf_layout());
  f.node(bare, native_leaf_layout());
  f.node(bare, native_leaf_layout());
  EXPECT_FALSE(f.tree->show_popover(bare, f.content({50, 50})));
  EXPECT_FALSE(f.tree->show_popover(tree::NodeId{999, 1}, f.content({50, 50})));
  // A content without its own view.
  NodeId other_anchor = f.anchor_in(f.root);
  EXPECT_FALSE(f.tree->show_popover(other_anchor, f.node(kDetached, native_leaf_layout())));
  EXPECT_EQ(f.shown(), 1u);
  EXPECT_EQ(f.tree->window_roots().size(), 2u);

  // The backend's own refusal.
  f.fake->show_popover_answer = false;
  EXPECT_FALSE(f.tree->show_popover(other_anchor, f.content({50, 50})));
  EXPECT_EQ(f.tree->window_roots().size(), 2u);
  f.fake->show_popover_answer = true;
  EXPECT_TRUE(f.tree->show_popover(other_anchor, f.content({50, 50})));
}

TEST(Popovers, DismissalRemovesTheContentAndFreesTheAnchor) {
  Popover f;
  NodeId anchor = f.anchor_in(f.root);
  NodeId shown = f.content({50, 50});
  NodeId child = f.probe(shown, {10, 10}, {}, std::nullopt, true);
  ASSERT_TRUE(f.tree->show_popover(anchor, shown));
  const NativeHandle shown_view = f.view_of(shown);

  // A content that is not the anchor's popover still goes, the popover stays.
  NodeId stray = f.content({50, 50});
  f.tree->dismiss_popover(anchor, stray);
  EXPECT_FALSE(f.tree->contains(stray));
  EXPECT_TRUE(f.fake->calls_of("close_popover").empty());
  EXPECT_EQ(f.tree->window_roots().size(), 2u);
  EXPECT_FALSE(f.tree->show_popover(anchor, f.content({50, 50})));

  f.tree->dismiss_popover(anchor, shown);
  EXPECT_EQ(f.fake->calls_of("close_popover"), std::vector<std::string>{fmt::format("close_popover({})", shown_view)});
  EXPECT_FALSE(f.tree->contains(shown));
  EXPECT_FALSE(f.tree->contains(child));
  EXPECT_EQ(f.tree->window_roots().size(), 1u);
  f.tree->layout_if_dirty();  // no entry names the removed content
  EXPECT_TRUE(f.tree->show_popover(anchor, f.content({50, 50})));

  // Dismissing what is already gone does nothing.
  f.tree->dismiss_popover(anchor, shown);
  EXPECT_EQ(f.fake->calls_of("close_popover").size(), 1u);
}

// Whatever takes an open popover away (its anchor, an ancestor of the
// anchor, or the content on its own) closes its flyout once, drops its
// window-root entry and releases its views, nested popovers included.
TEST(Popovers, RemovingTheAnchorOrTheContentClosesThePopoverOnce) {
  for (const char* removed : {"anchor", "anchor's parent", "content"}) {
    SCOPED_TRACE(removed);
    Popover f;
    NodeId holder = f.node(f.root, native_leaf_layout(), {}, true);
    NodeId anchor = f.anchor_in(holder);
    NodeId outer = f.content({50, 50});
    ASSERT_TRUE(f.tree->show_popover(anchor, outer));
    NodeId inner_anchor = f.anchor_in(outer);
    NodeId inner = f.content({20, 20});
    ASSERT_TRUE(f.tree->show_popover(inner_anchor, inner));
    const NativeHandle outer_view = f.view_of(outer), inner_view = f.view_of(inner);
    const std::string which(removed);
    f.tree->remove_node(which == "anchor" ? anchor : which == "content" ? outer : holder);
    f.tree->layout_if_dirty();
    std::vector<std::string> closes = f.fake->calls_of("close_popover");
    std::sort(closes.begin(), closes.end());
    std::vector<std::string> expected{fmt::format("close_popover({})", outer_view),
                                      fmt::format("close_popover({})", inner_view)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(closes, expected);
    EXPECT_FALSE(f.tree->contains(outer));
    EXPECT_FALSE(f.tree->contains(inner));
    EXPECT_EQ(f.tree->window_roots().size(), 1u);
    for (NativeHandle view : {outer_view, inner_view})
      EXPECT_NE(std::find(f.fake->disposed().begin(), f.fake->disposed().end(), view), f.fake->disposed().end());
    if (which == "content") {
      EXPECT_TRUE(f.tree->show_popover(anchor, f.content({50, 50})));
    }
  }
}

}  // namespace
}  // namespace orv_core::layout

namespace orv_core::tree {
namespace {

TEST_F(TreeFixture, ToastsGoToTheViewUnderTheNode) {
  NodeId wrapper = group(root);
  NodeId button = view(wrapper);
  tree->show_toast(wrapper, "Saved");
  EXPECT_EQ(fake->calls_of("show_toast"),
            std::vector<std::string>{fmt::format("show_toast({}, \"Saved\")", handle(button))});
  tree->show_toast(group(root), "lost");  // nothing native under it
  EXPECT_EQ(fake->calls_of("show_toast").size(), 1u);
}

}  // namespace
}  // namespace orv_core::tree
