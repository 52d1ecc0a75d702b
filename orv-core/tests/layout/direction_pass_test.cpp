#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/layout/node_layout.hpp"
#include "orv/core/layout/stack_flow.hpp"
#include "tree_fixture.hpp"

namespace orv_core::layout {
namespace {

struct DirectionPass : tree::TreeFixture {};

TEST_F(DirectionPass, ViewsAddedUnderAnOverrideGetTheirDirectionAtTheNextPass) {
  // A native container that places its one child (the root does too).
  const tree::NodeId panel = tree->create_node("orv.container", {}, first_child_layout(), {}, true, false,
                                              orv_reactive::Scope::root());
  tree->append_child(root, panel);
  tree->set_layout_direction(panel, 1);
  const tree::NodeId late = view(panel);
  fake->clear_calls();
  tree->layout_if_dirty();
  EXPECT_THAT(fake->calls_of("set_flow_direction"),
              ::testing::Contains(fmt::format("set_flow_direction({}, orv.button, true)", handle(late))));
  fake->clear_calls();
  tree->layout_if_dirty();
  EXPECT_TRUE(fake->calls_of("set_flow_direction").empty()) << "an applied direction is not sent again";
}

// A right-to-left row holding a button and, through a transparent group that
// is left to right, a native panel with a button of its own: each node
// follows the nearest override above it, both when the overrides are set
// over a built tree and when nodes join it later.
TEST_F(DirectionPass, EveryNodeFollowsTheNearestOverrideAboveIt) {
  const auto scope = orv_reactive::Scope::root();
  const tree::NodeId row =
      tree->create_node("orv.container", {}, stack_layout({0, StackAlignment::Start, true}), {}, true, false, scope);
  tree->append_child(root, row);
  LayoutTraits transparent;
  transparent.transparent = 1;
  const tree::NodeId group = tree->create_node("orv.container", {}, first_child_layout(), transparent, false, false, scope);
  const tree::NodeId panel = tree->create_node("orv.container", {}, first_child_layout(), {}, true, false, scope);
  const tree::NodeId in_row = view(row);
  tree->append_child(row, group);
  tree->append_child(group, panel);
  const tree::NodeId in_panel = view(panel);
  tree->layout_if_dirty();

  // The direction a node's view was last given, if any was sent.
  auto sent = [&](tree::NodeId id) -> std::optional<bool> {
    const std::string prefix = fmt::format("set_flow_direction({}, ", handle(id));
    std::optional<bool> last;
    for (const std::string& call : fake->calls_of(prefix)) last = call.ends_with("true)");
    return last;
  };
  fake->clear_calls();
  tree->set_layout_direction(row, 1);
  tree->set_layout_direction(group, 0);
  tree->layout_if_dirty();
  EXPECT_EQ(sent(row), true);
  EXPECT_EQ(sent(in_row), true);
  EXPECT_EQ(sent(panel), false);
  EXPECT_EQ(sent(in_panel), false);

  tree->remove_node(in_row);
  tree->remove_node(in_panel);
  fake->clear_calls();
  const tree::NodeId late_in_row = view(row);
  const tree::NodeId late_in_panel = view(panel);
  tree->layout_if_dirty();
  EXPECT_EQ(sent(late_in_row), true);
  EXPECT_NE(sent(late_in_panel), true);
  EXPECT_EQ(tree->is_rtl(late_in_row), true);
  EXPECT_EQ(tree->is_rtl(late_in_panel), false);
}

}  // namespace
}  // namespace orv_core::layout
