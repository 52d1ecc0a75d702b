// Scrolling through the tree: metrics and identified rows of scroll views,
// scroll_to on scroll views and lists, and revealing nodes inside scroll
// views and list cells.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "orv/core/list/display_layout.hpp"
#include "tree_fixture.hpp"

namespace orv_core::tree {
namespace {

struct Scrolling : TreeFixture {
  // A native scroll view of 400 x 300 in the main window.
  NodeId scroll_view(std::optional<Size> content) {
    NodeId id = view(root, "orv.scroll");
    tree->node(id)->frame = Rect{0, 0, 400, 300};
    tree->node(id)->content_size = content;
    return id;
  }
  NodeId framed(NodeId parent, bool native, Rect frame, std::optional<std::string> id = {},
                std::string_view kind = "orv.container") {
    NodeId made = make(kind, native);
    if (!parent.is_null()) tree->append_child(parent, made);
    tree->node(made)->frame = frame;
    if (id) tree->set_element_id(made, *id);
    return made;
  }
  std::string scrolled(NodeId id, Rect r, bool animated = false) {
    return fmt::format("scroll_to({}, {} {} {} {}, {})", handle(id), r.x, r.y, r.width, r.height,
                       animated ? "animated" : "still");
  }
  std::vector<std::string> scrolls() { return fake->calls_of("scroll_to"); }

  // A native list of `rows` rows keyed 100, 101, …
  NodeId list_node(std::uint64_t rows, bool header_view = false,
                   std::function<std::uint64_t(std::uint64_t)> section_key = {}) {
    NodeId id = view(root, "orv.list");
    list::ListConfig config;
    config.row_count = [rows] { return rows; };
    config.row_key = [](std::uint64_t row) { return 100 + row; };
    if (header_view) config.header_view = [](NodeId) { return list::BuiltContent{}; };
    if (section_key) config.sections = list::SectionPair{std::move(section_key), {}};
    tree->list_configure(id, std::move(config));
    return id;
  }
  // A bound cell of the list showing `display_key`, with a framed child.
  NodeId cell(NodeId list, std::uint64_t handle_word, std::uint8_t kind, std::uint64_t display_key) {
    NodeId made = framed(NodeId::null(), false, {0, 0, 320, 44}, {}, "orv.list_cell");
    tree->list_bind_row(list, handle_word, made, {}, kind, display_key);
    return framed(made, true, {8, 4, 100, 20});
  }
  std::vector<std::string> list_scrolls() { return fake->calls_of("scroll_list"); }
};

TEST_F(Scrolling, MetricsNeedAFrameAndAContentSize) {
  NodeId with_content = scroll_view(Size{400, 2000});
  auto metrics = tree->scroll_metrics(with_content);
  ASSERT_TRUE(metrics);
  EXPECT_EQ(metrics->viewport, (Size{400, 300}));
  EXPECT_EQ(metrics->content, (Size{400, 2000}));
  EXPECT_EQ(tree->scroll_metrics(scroll_view(std::nullopt)), std::nullopt);
  EXPECT_EQ(tree->scroll_metrics(group(root)), std::nullopt);
  EXPECT_EQ(tree->scroll_metrics(NodeId{999, 1}), std::nullopt);
}

TEST_F(Scrolling, RowOffsetsStopAtIdentifiedChildrenAndNestedScrollers) {
  NodeId scroll = scroll_view(Size{400, 2000});
  framed(scroll, false, {0, 10, 400, 20}, "row:1");
  NodeId identified = framed(scroll, true, {0, 30, 400, 20}, "row:2");
  framed(identified, false, {0, 5, 10, 10}, "row:2:inner");  // not entered
  NodeId plain = framed(scroll, false, {0, 50, 400, 40});  // no view: same base
  framed(plain, false, {0, 60, 400, 20}, "row:3");
  NodeId native = framed(scroll, true, {0, 100, 400, 40});  // its own space
  framed(native, false, {0, 7, 400, 20}, "row:4");
  NodeId nested_list = framed(scroll, true, {0, 140, 400, 100}, {}, "orv.list");
  framed(nested_list, false, {0, 0, 400, 20}, "inside:list");
  NodeId nested_scroll = framed(scroll, true, {0, 240, 400, 100}, {}, "orv.scroll");
  framed(nested_scroll, false, {0, 0, 400, 20}, "inside:scroll");
  NodeId unframed = make("orv.container", false);
  tree->append_child(scroll, unframed);
  framed(unframed, false, {0, 0, 1, 1}, "skipped");

  using Offsets = std::vector<std::pair<std::string, double>>;
  EXPECT_EQ(tree->scroll_row_offsets(scroll),
            (Offsets{{"row:1", 10}, {"row:2", 30}, {"row:3", 60}, {"row:4", 107}}));
  EXPECT_TRUE(tree->scroll_row_offsets(NodeId{999, 1}).empty());
}

TEST_F(Scrolling, EdgesAndOffsetsOfAScrollView) {
  struct Case {
    ScrollTarget target;
    bool right_to_left;
    Rect rect;
  };
  const Case cases[] = {
      {ScrollEdge::Top, false, {0, 0, 1, 1}},
      {ScrollEdge::Bottom, false, {0, 1999, 1, 1}},
      {ScrollEdge::Leading, false, {0, 0, 1, 1}},
      {ScrollEdge::Trailing, false, {799, 0, 1, 1}},
      {ScrollEdge::Leading, true, {799, 0, 1, 1}},
      {ScrollEdge::Trailing, true, {0, 0, 1, 1}},
      {ScrollOffset{12, 340}, false, {12, 340, 400, 300}},
  };
  for (const Case& c : cases) {
    NodeId scroll = scroll_view(Size{800, 2000});
    if (c.right_to_left) tree->set_layout_direction(scroll, 1);
    fake->clear_calls();
    EXPECT_TRUE(tree->scroll_to(scroll, c.target, false));
    EXPECT_EQ(scrolls(), std::vector<std::string>{scrolled(scroll, c.rect)}) << c.target.index();
  }
}

TEST_F(Scrolling, ScrollViewsWithoutContentOrMotion) {
  // No frame and no content size: the viewport is empty and stands in for
  // the content.
  NodeId bare = view(root, "orv.scroll");
  EXPECT_TRUE(tree->scroll_to(bare, ScrollEdge::Bottom, true));
  EXPECT_TRUE(tree->scroll_to(bare, ScrollOffset{5, 6}, true));
  EXPECT_EQ(scrolls(), (std::vector<std::string>{scrolled(bare, {0, 0, 1, 1}, true),
                                                 scrolled(bare, {5, 6, 0, 0}, true)}));

  ShellHooks hooks;
  hooks.reduce_motion = [] { return true; };
  tree->set_shell_hooks(std::move(hooks));
  fake->clear_calls();
  EXPECT_TRUE(tree->scroll_to(bare, ScrollEdge::Top, true));
  EXPECT_EQ(scrolls(), std::vector<std::string>{scrolled(bare, {0, 0, 1, 1}, false)});

  NodeId viewless = make("orv.scroll", false);
  tree->append_child(root, viewless);
  EXPECT_FALSE(tree->scroll_to(viewless, ScrollEdge::Top, false));
  EXPECT_FALSE(tree->scroll_to(view(root), ScrollEdge::Top, false));  // not a scroller
  EXPECT_FALSE(tree->scroll_to(NodeId{999, 1}, ScrollEdge::Top, false));
}

TEST_F(Scrolling, ListsScrollToTheirEndsOnly) {
  NodeId empty = list_node(0);
  EXPECT_TRUE(tree->scroll_to(empty, ScrollEdge::Top, true));
  EXPECT_TRUE(tree->scroll_to(empty, ScrollEdge::Bottom, true));
  EXPECT_FALSE(tree->scroll_to(empty, ScrollEdge::Leading, true));
  EXPECT_TRUE(list_scrolls().empty());

  NodeId rows = list_node(5);
  const NativeHandle h = handle(rows);
  EXPECT_TRUE(tree->scroll_to(rows, ScrollEdge::Top, true));
  EXPECT_TRUE(tree->scroll_to(rows, ScrollEdge::Bottom, false));
  EXPECT_FALSE(tree->scroll_to(rows, ScrollOffset{0, 10}, false));
  EXPECT_FALSE(tree->scroll_to(rows, ScrollEdge::Trailing, false));
  EXPECT_EQ(list_scrolls(), (std::vector<std::string>{fmt::format("scroll_list({}, true, 0, true, 1)", h),
                                                      fmt::format("scroll_list({}, false, 0, false, 0)", h)}));
  // The fake does not scroll lists itself, so the tree told the list.
  ASSERT_EQ(fake->list_updates.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<list::ListScrollTo>(fake->list_updates[0].second));
  EXPECT_TRUE(std::holds_alternative<list::ListScrollToEnd>(fake->list_updates[1].second));

  NodeId unconfigured = view(root, "orv.list");
  EXPECT_FALSE(tree->scroll_to(unconfigured, ScrollEdge::Top, false));
}

TEST_F(Scrolling, ScrollingToAnElementRevealsIt) {
  NodeId scroll = scroll_view(Size{400, 2000});
  NodeId content = framed(scroll, true, {0, 0, 400, 2000});
  NodeId row = framed(content, false, {10, 900, 100, 20});
  framed(row, true, {3, 4, 50, 10}, "trip:row");
  EXPECT_TRUE(tree->scroll_to(NodeId::null(), ScrollToElement{"trip:row"}, false));
  // The view-less row adds nothing; the native content adds its origin (0, 0).
  EXPECT_EQ(scrolls(), std::vector<std::string>{scrolled(scroll, {3, 4, 50, 10})});
  EXPECT_FALSE(tree->scroll_to(scroll, ScrollToElement{"nowhere"}, false));
}

TEST_F(Scrolling, RevealWalksNativeFramesUpToTheScrollView) {
  NodeId scroll = scroll_view(Size{400, 2000});
  NodeId card = framed(scroll, true, {20, 600, 300, 200});
  NodeId inner = framed(card, true, {10, 30, 200, 100});
  NodeId leaf = framed(inner, true, {5, 6, 40, 20});
  EXPECT_TRUE(tree->scroll_reveal(leaf, true));
  EXPECT_EQ(scrolls(), std::vector<std::string>{scrolled(scroll, {35, 636, 40, 20}, true)});

  NodeId viewless_scroll = make("orv.scroll", false);
  tree->append_child(root, viewless_scroll);
  EXPECT_FALSE(tree->scroll_reveal(framed(viewless_scroll, true, {0, 0, 1, 1}), false));
  NodeId unframed = view(scroll);
  EXPECT_FALSE(tree->scroll_reveal(unframed, false));
  EXPECT_FALSE(tree->scroll_reveal(framed(root, true, {0, 0, 5, 5}), false));  // no scroller
  EXPECT_EQ(scrolls().size(), 1u);
}

TEST_F(Scrolling, RevealInsideAListCellScrollsToTheCellsEntry) {
  struct Case {
    const char* name;
    bool header_view;
    bool sections;
    std::uint8_t kind;
    std::uint64_t display_key;
    std::optional<std::uint64_t> display_index;  // none: refused
  };
  const std::uint64_t second_section = list::section_id(1, 0);
  const Case cases[] = {
      {"row without a layout", false, false, 5, 102, 2},
      {"row after a header view", true, false, 5, 102, 3},
      {"row no longer in the list", false, false, 5, 999, std::nullopt},
      {"header view decoration", true, false, 1, list::kDecorationKeyBase, 0},
      {"decoration the list lacks", true, false, 3, list::kDecorationKeyBase, std::nullopt},
      {"decoration without a layout", false, false, 1, 0, std::nullopt},
      {"section header", false, true, 6, second_section, 3},
      {"section header without a layout", false, false, 6, second_section, std::nullopt},
  };
  for (const Case& c : cases) {
    NodeId list = c.sections ? list_node(4, false, [](std::uint64_t row) { return row / 2; })
                             : list_node(4, c.header_view);
    NodeId inside = cell(list, 7, c.kind, c.display_key);
    fake->clear_calls();
    EXPECT_EQ(tree->scroll_reveal(inside, true), c.display_index.has_value()) << c.name;
    std::vector<std::string> expected;
    if (c.display_index)
      expected.push_back(fmt::format("scroll_list({}, true, {}, true, 0)", handle(list), *c.display_index));
    EXPECT_EQ(list_scrolls(), expected) << c.name;
  }
  // A detached node that is no cell root.
  NodeId loose = framed(NodeId::null(), true, {0, 0, 1, 1});
  EXPECT_FALSE(tree->scroll_reveal(loose, false));
}

}  // namespace
}  // namespace orv_core::tree
