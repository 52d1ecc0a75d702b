/*
 * Checks the quiet paths of the node operations: default methods that return fixed answers, and
 * calls on an id whose node has been removed. Both tests empty the fake's call record partway and
 * expect it to stay empty, which shows that no native call was recorded.
 */
#include <gtest/gtest.h>

#include "tree_fixture.hpp"

namespace orv_core::tree {
namespace {

using NodeOpsDefaults = TreeFixture;

TEST_F(NodeOpsDefaults, ReservedPositionsGiveTheirFixedAnswers) {
  NodeOps& ops = *tree;
  for (bool answer : {ops.reserved_3(), ops.reserved_32(), ops.reserved_86(), ops.reserved_133(),
                      ops.reserved_155(), ops.reserved_156()})
    EXPECT_FALSE(answer);
  EXPECT_TRUE(ops.reserved_4());
  EXPECT_TRUE(ops.reserved_6().empty());
  EXPECT_FALSE(ops.reserved_94().has_value());
  EXPECT_EQ(ops.reserved_135(), std::nullopt);
  // Drops whatever was recorded earlier, so the final check covers the calls below alone.
  fake->clear_calls();
  ops.reserved_99();
  ops.reserved_120();
  ops.reserved_127();
  ops.reserved_137();
  ops.reserved_138();
  ops.reserved_153();
  ops.reserved_154();
  ops.note_cell_reuse(root, 1, AnyValue::of(1));
  ops.report_location("somewhere");
  ops.nav_state_changed(true);
  ops.set_launcher_menu({});
  EXPECT_TRUE(fake->calls().empty());
}

TEST_F(NodeOpsDefaults, StaleIdsReadAsAbsent) {
  NodeId gone = view(root);
  tree->set_element_id(gone, "gone");
  tree->remove_node(gone);
  // Layout runs before the record is cleared, so native work left over from the removal cannot be
  // mistaken for work caused by the stale calls.
  tree->layout_if_dirty();
  fake->clear_calls();

  EXPECT_FALSE(tree->contains(gone));
  EXPECT_EQ(tree->child_count(gone), 0u);
  EXPECT_EQ(tree->first_child(gone), std::nullopt);
  EXPECT_EQ(tree->parent(gone), std::nullopt);
  EXPECT_EQ(tree->kind(gone), std::nullopt);
  EXPECT_EQ(tree->element_id(gone), std::nullopt);
  EXPECT_EQ(tree->native_view(gone), std::nullopt);
  EXPECT_EQ(tree->frame(gone), std::nullopt);
  EXPECT_EQ(tree->node_values(gone), std::nullopt);
  EXPECT_EQ(tree->node_props(gone), std::nullopt);
  EXPECT_EQ(tree->read_accessibility(gone), std::nullopt);
  EXPECT_EQ(tree->read_native_state(gone), std::nullopt);
  EXPECT_EQ(tree->find_by_element_id("gone"), std::nullopt);
  EXPECT_EQ(tree->native_target(gone), std::nullopt);
  EXPECT_TRUE(tree->wrapper_chain(gone).empty());
  // A stale id comes back unchanged here rather than as nullopt, so getting a result does not
  // prove that the node exists.
  EXPECT_EQ(tree->redirect_target(gone), gone);
  EXPECT_FALSE(tree->is_disabled(gone));
  EXPECT_EQ(tree->hit_slop(gone), EdgeInsets{});
  EXPECT_FALSE(tree->move_node(gone, root));
  EXPECT_FALSE(tree->dismiss_toolbar_flyout(gone));

  // Updates on a stale node do nothing, natively or otherwise.
  tree->set_element_id(gone, "again");
  tree->set_tooltip(gone, "tip");
  tree->update_props(gone, AnyValue::of(ToggleUpdate{0, 1}), true);
  tree->set_enabled(gone, false);
  tree->set_opacity(gone, 0.5);
  tree->set_visible(gone, false);
  tree->set_focused(gone, true);
  tree->set_value(gone, 1, "x");
  tree->add_handler(gone, nullptr);
  tree->set_children(gone, {});
  tree->remove_node(gone);
  EXPECT_TRUE(fake->calls().empty());
  EXPECT_TRUE(tree->handlers(gone).empty());
  // The prefix from the first set_element_id outlives its node, while "again" was never recorded
  // because the node was already gone.
  EXPECT_TRUE(tree->element_id_prefixes() == std::vector<std::string>{"gone"});
}

}  // namespace
}  // namespace orv_core::tree
