/*
 * Checks what the tree keeps per node for context menus, drop targets, layout direction and frame
 * offsets, and what it passes on to the native side. The fixture builds nodes with a native view
 * through view() and nodes without one through group(). Each test then compares the tree's own
 * answers with the calls recorded by the fake backend, because a setting may be kept in the tree
 * without any native call.
 */
#include <gtest/gtest.h>

#include "orv/testing/log_capture.hpp"
#include "tree_fixture.hpp"

namespace orv_core::tree {
namespace {

// A builder whose one command carries `tag` as its action id.
MenuBuilder menu(int tag) {
  // The tag is captured by value, so the builder stays valid after this function returns.
  return std::make_shared<const std::function<MenuItems()>>([tag] {
    menu::MenuCommand command;
    command.action = static_cast<std::uint64_t>(tag);
    return MenuItems{menu::MenuItem::command(std::move(command))};
  });
}
int tag_of(const std::optional<MenuBuilder>& builder) {
  // The first dereference opens the optional and the second the shared pointer, which leaves the
  // function to call. No builder gives -1, so a missing menu cannot be mistaken for tag 1, 2 or 3.
  return builder ? static_cast<int>((**builder)().front().as_command()->action) : -1;
}

TEST_F(TreeFixture, ContextMenuLookupPrefersProvidersAndWalksUp) {
  NodeId box = group(root);
  NodeId button = view(box);
  NodeId inner = view(button, "orv.label");

  tree->set_context_menu_fn(box, menu(1));  // lands on the button too
  EXPECT_EQ(tag_of(tree->context_menu_for(box)), 1);
  EXPECT_EQ(tag_of(tree->context_menu_for(inner)), 1);
  // The provider now wins over the function's menu on the same node, so inner's lookup changes
  // from 1 to 2 while box keeps 1.
  tree->set_context_menu_provider(button, menu(2));
  EXPECT_EQ(tag_of(tree->context_menu_for(inner)), 2);
  EXPECT_EQ(tag_of(tree->context_menu_for(box)), 1);
  // The button has had both a menu function and a provider, yet one native call is recorded.
  EXPECT_EQ(fake->calls_of("set_context_menu_provider").size(), 1u);
  tree->remove_node(button);
  // Box still has its menu, but a lookup from below a removed node finds nothing.
  EXPECT_EQ(tree->context_menu_for(inner), std::nullopt);

  orv::testing::LogCapture logs;
  NodeId empty = group(root);
  tree->set_context_menu_fn(empty, menu(3));
  EXPECT_TRUE(logs.contains("context_menu_fn on a subtree with no native view — menu dropped"));
  EXPECT_EQ(tree->context_menu_for(empty), std::nullopt);
}

TEST_F(TreeFixture, DropTargetsAreKeptWithoutANativeView) {
  NodeId box = group(root);
  NodeId child = view(box);
  orv_spec::DropTarget target;
  target.accepted_types = {"public.text"};
  tree->set_drop_target(box, target);
  ASSERT_TRUE(tree->drop_target_of(box));
  EXPECT_EQ(tree->drop_target_of(box)->accepted_types, target.accepted_types);
  // Unlike a context menu, a drop target is not looked up through the parents.
  EXPECT_EQ(tree->drop_target_of(child), std::nullopt);
  EXPECT_TRUE(fake->calls_of("set_drop_target").empty());
  tree->set_drop_target(child, target);
  EXPECT_EQ(fake->calls_of("set_drop_target").size(), 1u);
}

// Entries keyed by a removed node could never be dropped with it.
TEST_F(TreeFixture, NothingIsKeptForANodeThatIsGone) {
  NodeId gone = view(root);
  tree->remove_node(gone);
  // The calls made while building and removing the node are cleared, so the empty list at the end
  // speaks for the three late settings alone.
  fake->clear_calls();
  orv_spec::DropTarget target;
  target.accepted_types = {"public.text"};
  tree->set_drop_target(gone, target);
  tree->set_context_menu_provider(gone, menu(1));
  tree->enable_gesture(gone, GestureKind::Tap);
  EXPECT_EQ(tree->drop_target_of(gone), std::nullopt);
  EXPECT_EQ(tree->event_target(gone, 0), std::nullopt) << "it listens for nothing";
  EXPECT_TRUE(fake->calls().empty());
}

TEST_F(TreeFixture, LayoutDirectionReachesEveryNativeViewOnce) {
  NodeId box = group(root);
  NodeId a = view(box);
  NodeId b = view(box, "orv.label");
  auto flips = [&] { return fake->calls_of("set_flow_direction").size(); };

  tree->set_layout_direction(box, 2);  // no override to remove
  EXPECT_EQ(flips(), 0u);
  tree->set_layout_direction(box, 1);
  // Two calls, one each for a and b; box has no native view to flip.
  EXPECT_EQ(flips(), 2u);
  EXPECT_TRUE(tree->is_rtl(b));
  EXPECT_FALSE(tree->is_rtl(root));
  // Setting the same direction again must send nothing, so the count stays at 2.
  tree->set_layout_direction(box, 1);
  EXPECT_EQ(flips(), 2u);
  // Taking the direction away sends one more call to each of the two views, 2 + 2 = 4, and a is no
  // longer right-to-left.
  tree->set_layout_direction(box, 0);
  EXPECT_EQ(flips(), 4u);
  EXPECT_FALSE(tree->is_rtl(a));
}

TEST_F(TreeFixture, OffsetInAncestorAddsNativeOrigins) {
  NodeId outer = view(root, "orv.container");
  NodeId box = group(outer);
  NodeId leaf = view(box);
  tree->node(outer)->frame = layout::Rect{100, 50, 300, 300};
  tree->node(box)->frame = layout::Rect{10, 20, 100, 100};
  tree->node(leaf)->frame = layout::Rect{15, 25, 10, 10};
  // The box has no native view: the leaf's frame is relative to `outer`.
  EXPECT_EQ(tree->offset_in_ancestor(leaf, box), (std::pair{5.0, 5.0}));
  // The leaf's frame is already relative to outer, so it is the answer here, and outer's own
  // origin of 100, 50 is not added. Against box above, box's origin is taken off: 15 - 10 and 25 -
  // 20 give 5, 5.
  EXPECT_EQ(tree->offset_in_ancestor(leaf, outer), (std::pair{15.0, 25.0}));
  NodeId other = view(root);
  tree->node(other)->frame = layout::Rect{0, 0, 1, 1};
  // A node that is not an ancestor gives no offset, which differs from an offset of zero.
  EXPECT_EQ(tree->offset_in_ancestor(leaf, other), std::nullopt);
}

}  // namespace
}  // namespace orv_core::tree
