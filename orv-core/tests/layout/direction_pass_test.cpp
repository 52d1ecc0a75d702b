#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "orv/core/layout/node_layout.hpp"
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

}  // namespace
}  // namespace orv_core::layout
