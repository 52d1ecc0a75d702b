/*
 * Builds small trees out of plain containers (`group`) and native buttons (`view`) and checks how
 * the tree finds its way through them. One search goes down from a container to the native view it
 * wraps; others go up from a view to its wrappers, or to the node that listens for an event or
 * gesture. Links and redirects add connections that the parent chain alone doesn't give. The tests
 * also cover handler lists and the warnings logged for gestures on unsuitable nodes.
 */
#include <gtest/gtest.h>

#include "orv/testing/log_capture.hpp"
#include "tree_fixture.hpp"

namespace orv_core::tree {
namespace {

using Handlers = TreeFixture;

// Ignores its events; only the identity and the use count of the shared pointer matter here.
struct CountingHandler : NodeHandler {
  void handle(const NativeEvent&) override {}
};

TEST_F(Handlers, HandlersKeepRegistrationOrderAndAreShared) {
  NodeId node = group(root);
  auto first = std::make_shared<CountingHandler>();
  auto second = std::make_shared<CountingHandler>();
  tree->add_handler(node, first);
  tree->add_handler(node, second);
  auto list = tree->handlers(node);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], first);
  EXPECT_EQ(list[1], second);
  // The third owner is the local `first`. The list is an answer of its own, so it holds a
  // reference for as long as it lives.
  EXPECT_EQ(first.use_count(), 3) << "the tree's copy and the answer's copy";
}

// A chain of `depth` single-child non-native containers under the root,
// ending in a native button.
NodeId chain(TreeFixture& f, int depth, NodeId& top) {
  // `top` receives the first container, which already counts towards `depth`, so the loop starts
  // at 1. The button comes on top of that: depth 15 makes 16 nodes.
  top = f.group(f.root);
  NodeId current = top;
  for (int i = 1; i < depth; ++i) current = f.group(current);
  return f.view(current);
}

TEST_F(Handlers, NativeTargetLooksAtMostSixteenNodesDown) {
  NodeId top;
  NodeId button = chain(*this, 15, top);
  EXPECT_EQ(tree->native_target(top), button) << "the 16th node examined";
  // One more container puts the button in 17th place, just out of reach.
  NodeId deeper_top;
  chain(*this, 16, deeper_top);
  EXPECT_EQ(tree->native_target(deeper_top), std::nullopt);
  // With two children there is no single view to choose, so the search gives up instead of taking
  // the first.
  NodeId fork = group(root);
  view(fork);
  view(fork);
  EXPECT_EQ(tree->native_target(fork), std::nullopt);
}

TEST_F(Handlers, WrapperChainKeepsTheNearestSixteenAndStopsAtNativeOrForkingParents) {
  NodeId top;
  NodeId button = chain(*this, 20, top);
  auto wrappers = tree->wrapper_chain(button);
  // Of the 20 containers the four uppermost are left out. The list starts with the direct parent
  // and runs upwards.
  ASSERT_EQ(wrappers.size(), 16u);
  EXPECT_EQ(wrappers.front(), *tree->parent(button));

  // A native parent is a view in its own right and not a wrapper, so the chain ends before it
  // begins.
  NodeId native_parent = view(root);
  NodeId leaf = group(native_parent);
  EXPECT_TRUE(tree->wrapper_chain(leaf).empty());

  // A parent with two children wraps neither of them alone, so `a` has no wrappers even though
  // `fork` isn't native.
  NodeId fork = group(root);
  NodeId a = group(fork);
  group(fork);
  EXPECT_TRUE(tree->wrapper_chain(a).empty());
}

TEST_F(Handlers, EventTargetWithoutListenersIsNone) {
  orv::testing::LogCapture quiet;
  NodeId button = view(group(root));
  EXPECT_EQ(tree->event_target(button, 12), std::nullopt);
  // The listener sits in a separate branch, neither above the button nor linked to it, so it must
  // not receive the button's events.
  tree->enable_gesture(group(root), GestureKind::Tap);
  EXPECT_EQ(tree->event_target(button, 0), std::nullopt);
}

TEST_F(Handlers, EventsClimbFromADecoratedNodeToItsOuterNode) {
  orv::testing::LogCapture quiet;
  // outer ─ frame (two children) ─ wrapper ─ button
  NodeId outer = group(root);
  // The second child makes `frame` a fork, which ends the wrapper chain at `wrapper`. Only the
  // link made below leads from the button to `outer`.
  NodeId frame = group(outer);
  group(frame);
  NodeId wrapper = group(frame);
  NodeId button = view(wrapper);
  tree->link_decorated(button, outer);
  tree->enable_gesture(outer, GestureKind::Press);
  EXPECT_EQ(tree->event_target(button, 3), outer);
  EXPECT_EQ(tree->event_target(button, 0), std::nullopt) << "outer listens for 3, not 0";

  // Past the outer node, its wrappers are asked.
  NodeId above = group(root);
  NodeId single = group(above);
  NodeId inner = view(single);
  // `single` is the outer node but listens for nothing, so the search goes on to its wrapper
  // `above`.
  tree->link_decorated(inner, single);
  tree->enable_gesture(above, GestureKind::Drag);
  EXPECT_EQ(tree->event_target(inner, 5), above);
  tree->enable_gesture(inner, GestureKind::Drag);
  EXPECT_EQ(tree->event_target(inner, 5), inner) << "a listening node handles its own events";
}

// The search starts above the leaf, so the leaf's own tap listener is never the answer. A
// long-press listener also matches a tap or a drag, which is why both pass over the pinch listener
// in the middle and find `top`. Pan matches neither of the two.
TEST_F(Handlers, AncestorListenersMatchCompatibleGestures) {
  orv::testing::LogCapture quiet;
  NodeId top = group(root);
  NodeId middle = group(top);
  NodeId leaf = view(middle);
  tree->enable_gesture(top, GestureKind::LongPress);
  tree->enable_gesture(middle, GestureKind::Pinch);
  tree->enable_gesture(leaf, GestureKind::Tap);
  EXPECT_EQ(tree->ancestor_listener(leaf, GestureKind::Tap), top);
  EXPECT_EQ(tree->ancestor_listener(leaf, GestureKind::Drag), top);
  EXPECT_EQ(tree->ancestor_listener(leaf, GestureKind::Pinch), middle);
  EXPECT_EQ(tree->ancestor_listener(leaf, GestureKind::Pan), std::nullopt);
}

TEST_F(Handlers, GesturesOnButtonsAndViewlessNodesWarn) {
  orv::testing::LogCapture log;
  NodeId button = view(root);
  tree->set_element_id(button, "save");
  tree->enable_gesture(button, GestureKind::Tap);
  // Enabling the same gesture again reaches the native side only once, but it logs its warning a
  // second time. That is why four lines are expected below, and why the one about Hover is at
  // index 2.
  tree->enable_gesture(button, GestureKind::Tap);
  EXPECT_EQ(fake->calls_of("enable_gesture").size(), 1u);
  tree->enable_gesture(group(root), GestureKind::Hover);
  tree->enable_gesture(view(root), GestureKind::Tap);
  auto lines = log.messages("orv_core::tree");
  ASSERT_EQ(lines.size(), 4u);
  // The node and its optional element id in their debug forms.
  EXPECT_TRUE(lines[0].starts_with("tap gesture attached to native button NodeId(2v1) (id: Some(\"save\")): use "))
      << lines[0];
  EXPECT_TRUE(lines[3].starts_with("tap gesture attached to native button NodeId(4v1) (id: None): use ")) << lines[3];
  EXPECT_EQ(lines[2],
            "enable_gesture(Hover) found no native view under the target node — the gesture will "
            "not fire natively (attach it to a piece with a native handle)");
}

TEST_F(Handlers, LinksAndRedirects) {
  NodeId outer = group(root);
  NodeId inner = view(outer);
  // A node linked or redirected to itself would lead a search back to where it started, so such
  // calls are ignored.
  tree->link_decorated(inner, inner);
  tree->set_redirect(inner, inner);
  EXPECT_EQ(tree->redirect_target(inner), inner) << "self links record nothing";

  NodeId stand_in = view(root);
  tree->set_redirect(outer, stand_in);
  EXPECT_EQ(tree->redirect_target(outer), stand_in);
  tree->remove_node(stand_in);
  // A node without a valid redirect answers with itself, so callers get a usable target either
  // way.
  EXPECT_EQ(tree->redirect_target(outer), outer) << "a removed target no longer stands in";
}

}  // namespace
}  // namespace orv_core::tree
