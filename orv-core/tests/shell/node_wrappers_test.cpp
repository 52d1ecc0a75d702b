#include "orv/core/shell/node_wrappers.hpp"

#include <gtest/gtest.h>

#include "orv/core/shell/main_tasks.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "support/fresh_thread.hpp"
#include "support/shell_fixture.hpp"

namespace orv_core::shell {
namespace {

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
