#include "orv/core/shell/node_wrappers.hpp"

#include <gtest/gtest.h>

#include "orv/core/shell/main_tasks.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "support/fault_of.hpp"
#include "support/fresh_thread.hpp"
#include "support/logging_node_ops.hpp"
#include "support/shell_fixture.hpp"

namespace orv_core::shell {
namespace {

using orv_core::testing::fault_of;
using orv_core::testing::InstalledOps;
using orv_core::testing::InstalledTree;
using orv_core::testing::on_fresh_thread;

TEST(NodeWrappers, TryFormsAnswerNoneWithoutATreeAndCatchNothingUp) {
  on_fresh_thread([] {
    bool deferred_ran = false;
    defer_call([&] { deferred_ran = true; });
    EXPECT_EQ(try_text_scale(TextStyle{}), std::nullopt);
    EXPECT_EQ(try_measure_text("abc", 100, TextStyle{}), std::nullopt);
    EXPECT_FALSE(deferred_ran);
  });
}

TEST(NodeWrappers, CreatedNodesJoinTheTreeAndTakeTheirIdentifiers) {
  on_fresh_thread([] {
    InstalledTree t;
    const NodeId group = tree_create_layout_node(layout::native_leaf_layout(), {}, false);
    backend_append_child(t.root, group);
    EXPECT_EQ(backend_node_kind(group), "orv.layout");
    const NodeId button = tree_create_native_node_with_layout("orv.button", {},
                                                              layout::native_leaf_layout(), {}, false);
    backend_append_child(group, button);
    EXPECT_TRUE(tree_contains(button));
    int formatted = 0;
    tree_set_element_id(button, [&] {
      ++formatted;
      return std::string("trip:book");
    });
    EXPECT_EQ(formatted, 1);
    EXPECT_EQ(tree_find_element({"trip:book"}), button);
  });
}

TEST(NodeWrappers, SetValueShowsTheNumberAsAStepperWould) {
  on_fresh_thread([] {
    InstalledOps installed;
    const NodeId stepper{1, 4};
    struct Case {
      double number;
      std::uint32_t decimals;
    };
    for (Case c : {Case{3, 0}, Case{2.5, 0}, Case{0.125, 2}, Case{-0.004, 2}, Case{1.005, 2}})
      tree_set_value(stepper, c.number, c.decimals);
    EXPECT_EQ(installed.ops->log,
              (std::vector<std::string>{"set_value 4 3 3", "set_value 4 2.5 2",
                                        "set_value 4 0.125 0.12", "set_value 4 -0.004 -0.00",
                                        "set_value 4 1.005 1.00"}));
  });
}

TEST(NodeWrappers, AStepperRedirectsToItsFieldWhichTakesItsDeclaredIdentifier) {
  on_fresh_thread([] {
    InstalledTree t;
    const NodeId stepper = t.add("orv.layout");
    const NodeId field = t.add("orv.text_field", stepper);
    EXPECT_EQ(fault_of([&] { tree_redirect_to_field(stepper, std::nullopt); }),
              "the field was built");
    tree_redirect_to_field(stepper, field);
    EXPECT_EQ(tree_identity_target(stepper), field);
    tree_set_declared_element_id(stepper, "trip:nights");
    EXPECT_EQ(tree_find_element({"trip:nights"}), field);
  });
}

TEST(NodeWrappers, ANativeNodeWithoutItsOwnLayoutTakesItsControlsSize) {
  on_fresh_thread([] {
    InstalledTree t;
    const NodeId button = tree_create_native_node("orv.button", {}, {});
    backend_append_child(t.root, button);
    EXPECT_EQ(backend_node_kind(button), "orv.button");
    tree_layout_now();
    EXPECT_TRUE(tree_node_frame(button).has_value());
  });
}

TEST(NodeWrappers, ListenerOffsetIsEmptyWithoutAListener) {
  on_fresh_thread([] {
    InstalledTree t;
    const NodeId node = t.add();
    const ListenerOffset answer = tree_listener_offset(node.to_word(), 0);
    EXPECT_EQ(answer.listener, std::nullopt);
    EXPECT_EQ(answer.dx, 0);
    EXPECT_EQ(answer.dy, 0);
  });
}

}  // namespace
}  // namespace orv_core::shell
