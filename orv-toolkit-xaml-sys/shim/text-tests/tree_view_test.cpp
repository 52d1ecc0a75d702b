// The tree element through the C interface: realised rows and their content
// width, selection reports posted once per change, unselectable nodes that
// put the selection back, and expansion reports outside updates.

#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "elements.hpp"
#include "orv/ui/test_control.hpp"
#include "records.hpp"
#include "text_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using orv_ui::Element;
using ::testing::ElementsAre;

struct TreeReports {
  std::vector<std::vector<uint64_t>> selections;
  std::vector<std::pair<uint64_t, int32_t>> expansions;
  static TreeReports& of(uint64_t ctx) { return *reinterpret_cast<TreeReports*>(ctx); }
  static void on_expanded(uint64_t ctx, uint64_t id, int32_t expanded) { of(ctx).expansions.emplace_back(id, expanded); }
  static void on_selection(uint64_t ctx, const uint64_t* ids, int32_t count) {
    of(ctx).selections.emplace_back(ids, ids + count);
  }
  static void on_relayout(ElementHandle*) {}
};

class TreeView : public TextWindowTest {
 protected:
  void make_tree(double width = 200, int32_t multiple = 0) {
    tree = orv_xaml_tree_new(uint64_t(&reports), 36, 0, 1, multiple, TreeReports::on_expanded,
                             TreeReports::on_selection, TreeReports::on_relayout);
    orv_xaml_set_geometry(tree, 0, 0, width, 400);
    orv_xaml_add_child(root, tree);
    // 1 (expanded) > 2 > 3; 4 unselectable; 5 whose parent is unknown.
    orv_xaml_tree_clear(tree);
    orv_xaml_tree_add_node(tree, 1, 0, 0, "Europe", 0, 0, 1);
    orv_xaml_tree_add_node(tree, 2, 1, 1, "France", 0, 0, 1);
    orv_xaml_tree_add_node(tree, 3, 2, 1, "Paris", 0, 0, 0);
    orv_xaml_tree_add_node(tree, 4, 0, 0, "Drafts", 0, 1, 0);
    orv_xaml_tree_add_node(tree, 5, 99, 1, "Lost", 1, 0, 0);
    orv_xaml_tree_end_update(tree);
    settle();
  }
  void TearDown() override {
    if (tree) {
      orv_xaml_tree_free(tree);
      orv_xaml_destroy_element(tree);
    }
    TextWindowTest::TearDown();
  }
  // Taps the middle of the node's content host (realising it first).
  void tap(uint64_t id) {
    double width = 0;
    ASSERT_EQ(orv_xaml_tree_is_realized(tree, id, &width), 1);
    settle();
    ElementHandle* host = orv_xaml_tree_content_host(tree, id);
    Element* e = element_of(host);
    window().update_layout();
    orv_ui::Point at = e->transform_to_window().apply({e->actual_size().width / 2, 10});
    orv_xaml_destroy_element(host);
    orv_ui::test_control::click_at(window(), at);
    settle();
  }

  TreeReports reports;
  ElementHandle* tree = nullptr;
};

TEST_F(TreeView, ContentWidthFollowsTheDepth) {
  make_tree(200);
  double width = -1;
  ASSERT_EQ(orv_xaml_tree_is_realized(tree, 2, &width), 1);
  EXPECT_DOUBLE_EQ(width, 200 - 3 * 24 - 16);  // 112: two parent links below the hidden root
  ASSERT_EQ(orv_xaml_tree_is_realized(tree, 1, &width), 1);
  EXPECT_DOUBLE_EQ(width, 200 - 2 * 24 - 16);
  width = -1;
  EXPECT_EQ(orv_xaml_tree_is_realized(tree, 3, &width), 1);
  orv_xaml_tree_expand(tree, 2, 0);  // now 3 is under a collapsed parent
  settle();
  width = -1;
  EXPECT_EQ(orv_xaml_tree_is_realized(tree, 3, &width), 0);
  EXPECT_EQ(width, -1);
  EXPECT_EQ(orv_xaml_tree_is_realized(tree, 42, &width), 0);
  EXPECT_TRUE(reports.expansions.empty());  // the shim's own expansion is not reported
}

TEST_F(TreeView, AChainAnswersEveryDepthAndHidesBelowACollapse) {
  make_tree(400);
  orv_xaml_tree_clear(tree);
  for (uint64_t id = 1; id <= 6; ++id) orv_xaml_tree_add_node(tree, id, id - 1, id > 1, "level", 0, 0, 1);
  orv_xaml_tree_end_update(tree);
  settle();
  auto widths = [&] {
    std::vector<double> out;
    for (uint64_t id = 1; id <= 6; ++id) {
      double width = -1;
      out.push_back(orv_xaml_tree_is_realized(tree, id, &width) ? width : 0);
    }
    return out;
  };
  const std::vector<double> open{336, 312, 288, 264, 240, 216};  // 400 - (id + 1) x 24 - 16
  EXPECT_EQ(widths(), open);
  orv_xaml_tree_expand(tree, 2, 0);
  settle();
  EXPECT_THAT(widths(), ElementsAre(336, 312, 0, 0, 0, 0));
  orv_xaml_tree_expand(tree, 2, 1);
  settle();
  EXPECT_EQ(widths(), open);
}

TEST_F(TreeView, ANarrowTreeKeepsAPixelOfContent) {
  make_tree(50);
  double width = 0;
  ASSERT_EQ(orv_xaml_tree_is_realized(tree, 2, &width), 1);
  EXPECT_DOUBLE_EQ(width, 1.0);
}

TEST_F(TreeView, AnUnselectableNodeRevertsWithoutAReport) {
  make_tree();
  tap(2);
  EXPECT_THAT(reports.selections, ElementsAre(ElementsAre(2u)));
  tap(2);  // the same selection again
  tap(4);  // unselectable: back to 2, silently
  EXPECT_EQ(reports.selections.size(), 1u);
  tap(1);
  EXPECT_THAT(reports.selections, ElementsAre(ElementsAre(2u), ElementsAre(1u)));
}

TEST_F(TreeView, ProgrammaticSelectionTakesKnownSelectableIdsAndReportsNothing) {
  make_tree(200, 1);
  const uint64_t ids[] = {3, 77, 4, 1};
  orv_xaml_tree_select(tree, ids, 4);
  settle();
  EXPECT_TRUE(reports.selections.empty());
  tap(5);  // multiple: adds to the selection, in the tree's order of selection
  EXPECT_THAT(reports.selections, ElementsAre(ElementsAre(3u, 1u, 5u)));
}

TEST_F(TreeView, UserExpansionIsReportedButNotDuringAnUpdate) {
  make_tree();
  orv_xaml_tree_clear(tree);
  orv_xaml_tree_add_node(tree, 1, 0, 0, "Europe", 1, 0, 0);
  orv_xaml_tree_expand(tree, 1, 1);
  orv_xaml_tree_end_update(tree);
  settle();
  EXPECT_TRUE(reports.expansions.empty());
  orv_xaml_tree_expand(tree, 1, 0);
  std::vector<Element*> buttons;
  std::function<void(Element&)> walk = [&](Element& e) {
    if (e.kind() == orv_ui::Kind::button) buttons.push_back(&e);
    for (const auto& c : e.children()) walk(*c);
  };
  walk(*element_of(tree));
  ASSERT_EQ(buttons.size(), 1u);  // the node may have children: it can expand
  window().update_layout();
  orv_ui::test_control::click_at(window(), buttons[0]->transform_to_window().apply({12, 12}));
  settle();
  EXPECT_THAT(reports.expansions, ElementsAre(std::pair{1u, 1}));
}

TEST_F(TreeView, ANodeAddedAgainUnderItsIdTakesTheIdFromTheOneBefore) {
  make_tree();
  orv_xaml_tree_clear(tree);
  orv_xaml_tree_add_node(tree, 7, 0, 0, "Before", 1, 0, 0);
  orv_xaml_tree_add_node(tree, 7, 0, 0, "Again", 1, 0, 0);
  orv_xaml_tree_end_update(tree);
  settle();
  std::vector<Element*> buttons;
  std::function<void(Element&)> walk = [&](Element& e) {
    if (e.kind() == orv_ui::Kind::button) buttons.push_back(&e);
    for (const auto& c : e.children()) walk(*c);
  };
  walk(*element_of(tree));
  ASSERT_EQ(buttons.size(), 2u);
  window().update_layout();
  for (Element* button : buttons) {
    orv_ui::test_control::click_at(window(), button->transform_to_window().apply({12, 12}));
    settle();
  }
  EXPECT_THAT(reports.expansions, ElementsAre(std::pair{0u, 1}, std::pair{7u, 1}));
}

TEST_F(TreeView, ContentHostsAreNewHandlesOfOneCanvasThatSurvivesClears) {
  make_tree();
  ElementHandle* a = orv_xaml_tree_content_host(tree, 5);
  orv_xaml_tree_clear(tree);
  ElementHandle* b = orv_xaml_tree_content_host(tree, 5);
  EXPECT_NE(a, b);
  EXPECT_EQ(element_of(a), element_of(b));
  EXPECT_EQ(automation_name_of(element_of(a)), "Lost");
  EXPECT_EQ(orv_xaml_tree_content_host(tree, 42), nullptr);
  orv_xaml_destroy_element(a);
  orv_xaml_destroy_element(b);
  orv_xaml_tree_end_update(tree);
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
