/*
 * Drives the Tree's setters and checks what reaches the native side: the calls the fake recorded,
 * the state of its views and the captured log lines. Tests that compare calls clear the record
 * after building their nodes, so only the setter under test shows up. Many cases hinge on groups
 * having no view, which makes a setter search the subtree, warn or do nothing.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "orv/core/tree/builtin_props.hpp"
#include "orv/testing/log_capture.hpp"
#include "tree_fixture.hpp"

namespace orv_core::tree {
namespace {

using Tweaks = TreeFixture;

TEST_F(Tweaks, SetEnabledOnlyActsOnChanges) {
  NodeId box = group(root);
  NodeId button = view(group(box));
  fake->clear_calls();
  tree->set_enabled(box, true);
  EXPECT_TRUE(fake->calls().empty()) << "never disabled";
  tree->set_enabled(box, false);
  // The button lies two levels down, inside a group in box. The one call pairs the button's handle
  // with the index of box, the node that was switched, not the button's own index.
  EXPECT_EQ(fake->calls_of("set_enabled"),
            (std::vector<std::string>{fmt::format("set_enabled({}, {}, false)", handle(button), box.index)}));
  fake->clear_calls();
  tree->set_enabled(box, false);
  EXPECT_TRUE(fake->calls().empty());
}

TEST_F(Tweaks, ReenablingAContainerKeepsItsStillDisabledControlsOff) {
  NodeId box = group(root);
  NodeId area = view(box, "orv.text_area");
  NodeId other = view(box, "orv.text_area");
  // The control's own setting is made first and must outlive the container's off and on; its
  // sibling, which has none, comes back.
  tree->set_enabled(area, false);
  tree->set_enabled(box, false);
  tree->set_enabled(box, true);
  EXPECT_FALSE(fake->view(handle(area)).enabled);
  EXPECT_TRUE(fake->view(handle(other)).enabled);
  EXPECT_TRUE(tree->is_disabled(area));
}

// A control that joins a disabled container after it was disabled is as
// disabled as those it held then, whichever way it joins, and comes back
// with them.
TEST_F(Tweaks, ControlsJoiningADisabledContainerAreDisabledLikeThoseItHeld) {
  NodeId box = group(root);
  NodeId before = view(box, "orv.text_area");
  NodeId elsewhere = group(root);
  NodeId moving = view(elsewhere, "orv.date_picker");
  tree->set_enabled(box, false);

  NodeId appended = view(box, "orv.text_area");
  // Built detached with its control already inside, so the insert brings in a whole subtree rather
  // than a single node.
  NodeId wrapper = make("orv.container", false);
  NodeId wrapped = make("orv.stepper", true);
  tree->append_child(wrapper, wrapped);
  tree->insert_child(box, wrapper, 0);
  NodeId nested_box = group(box);
  NodeId nested = view(nested_box, "orv.list");
  ASSERT_TRUE(tree->move_node(moving, box));

  const std::pair<std::string_view, NodeId> joined[] = {
      {"there before", before}, {"appended", appended}, {"inside an inserted wrapper", wrapped},
      {"under a nested group", nested}, {"moved in", moving}};
  for (const auto& [how, id] : joined) {
    EXPECT_TRUE(tree->is_disabled(id)) << how;
    EXPECT_FALSE(fake->view(handle(id)).enabled) << how;
  }
  tree->set_enabled(box, true);
  for (const auto& [how, id] : joined) EXPECT_TRUE(fake->view(handle(id)).enabled) << how;
}

TEST_F(Tweaks, ControlsMovedOutOfADisabledContainerTakeTheStateOfTheirNewPlace) {
  NodeId box = group(root);
  NodeId enabled_place = group(root);
  NodeId disabled_place = group(root);
  tree->set_enabled(disabled_place, false);
  NodeId plain = view(box, "orv.text_area");
  NodeId off_itself = view(box, "orv.date_picker");
  tree->set_enabled(off_itself, false);
  NodeId wrapper = group(box);
  NodeId wrapped = view(wrapper, "orv.stepper");
  NodeId to_disabled = view(box, "orv.list");
  // Switched off only after its children are in, so all four controls are disabled before any
  // move. What they show afterwards then comes from their own setting and the new place:
  // off_itself stays off even in enabled_place.
  tree->set_enabled(box, false);

  const struct {
    std::string_view how;
    // moved is the node handed to move_node and control the one checked; they differ only for the
    // wrapper, which has no view to check.
    NodeId moved, control, place;
    bool enabled;
  } cases[] = {{"a control to an enabled place", plain, plain, enabled_place, true},
               {"a control disabled itself", off_itself, off_itself, enabled_place, false},
               {"a wrapper around a control", wrapper, wrapped, enabled_place, true},
               {"a control to a disabled place", to_disabled, to_disabled, disabled_place, false}};
  for (const auto& c : cases) {
    ASSERT_TRUE(tree->move_node(c.moved, c.place)) << c.how;
    EXPECT_EQ(tree->is_disabled(c.control), !c.enabled) << c.how;
    EXPECT_EQ(fake->view(handle(c.control)).enabled, c.enabled) << c.how;
  }
}

TEST_F(Tweaks, SecureRebuildMovesTheNodeToTheNewViewAndWarnsWhenTweaked) {
  orv::testing::LogCapture log;
  NodeId field = view(root, "orv.text_field");
  tree->set_tooltip(field, "Password");
  tree->node(field)->frame = layout::Rect{0, 0, 10, 10};
  tree->mark_tweaked(field);
  NativeHandle old_view = handle(field);
  // Runs the pending layout first, so that the dirty flag checked below comes from set_secure.
  tree->layout_if_dirty();
  // Makes the fake replace the view, so the node gets a new handle. The tooltip must carry over,
  // the stored frame must go, and the root view must hold the new child alone.
  fake->rebuild_secure = true;
  tree->set_secure(field, {});
  EXPECT_NE(handle(field), old_view);
  EXPECT_FALSE(tree->frame(field));
  EXPECT_TRUE(tree->layout_dirty());
  EXPECT_EQ(fake->view(handle(field)).tooltip, "Password");
  EXPECT_EQ(fake->view(root_view).children, (std::vector<NativeHandle>{handle(field)}));
  EXPECT_EQ(log.lines().size(), 1u);

  tree->set_secure(field, {});  // not rebuilt: nothing changes
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(Tweaks, TheSecureFlagIsReadableInTheNodesValues) {
  NodeId field = view(root, "orv.text_field");
  EXPECT_EQ(tree->node_values(field)->secure, 0);
  tree->set_secure(field, AnyValue::of(TextOptions{.secure = 1}));
  EXPECT_EQ(tree->node_values(field)->secure, 1);
  // Passing another option alongside must not hide the change of secure back to 0.
  tree->set_secure(field, AnyValue::of(TextOptions{.secure = 0, .read_only = 1}));
  EXPECT_EQ(tree->node_values(field)->secure, 0);
}

TEST_F(Tweaks, SelectableNeedsTheNodesOwnView) {
  NodeId wrapper = group(root);
  view(wrapper, "orv.label");
  fake->clear_calls();
  // The label below has a view, but this setter does not descend to it as set_enabled does, so no
  // call is made.
  tree->set_selectable(wrapper, true);
  EXPECT_TRUE(fake->calls().empty());
}

TEST_F(Tweaks, MissingViewsWarnAndHitSlopIsKept) {
  orv::testing::LogCapture log;
  NodeId empty = group(root);
  tree->set_hit_slop(empty, {1, 2, 3, 4});
  EXPECT_EQ(tree->hit_slop(empty), (EdgeInsets{1, 2, 3, 4}));
  tree->set_focusable(empty, true);
  tree->set_window_drag_region(empty, true);
  tree->set_focused(empty, true);
  tree->set_cursor(empty, {});
  // Five setters ran on a group with no view beneath it, yet three lines are expected. The first
  // belongs to the hit slop, whose value is stored despite the warning.
  ASSERT_EQ(log.lines().size(), 3u);
  EXPECT_EQ(log.lines()[0].target, "orv_core::tree");
  EXPECT_EQ(log.lines()[0].message,
            "hit_slop found no native view under the target node — the piece keeps its own "
            "bounds as its input area");
}

TEST_F(Tweaks, FocusableFindsAViewFifteenStepsDown) {
  orv::testing::LogCapture log;
  // Returns the top of a chain of nested groups with a view in the last. With 15 steps there are
  // 15 groups, the top included, so the view is 15 levels below the top and is found; with 16 it
  // is one level too deep and a warning is logged.
  auto chain = [&](int steps) {
    NodeId top = group(root);
    NodeId current = top;
    for (int i = 1; i < steps; ++i) current = group(current);
    view(current);
    return top;
  };
  tree->set_focusable(chain(15), true);
  EXPECT_EQ(log.lines().size(), 0u);
  tree->set_focusable(chain(16), true);
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(Tweaks, VisibilityReachesTheTopmostViewsOfTheSubtree) {
  NodeId box = group(root);
  NodeId a = view(box);
  NodeId b = view(group(box));
  view(a);  // under a native view: not topmost
  fake->clear_calls();
  tree->set_visible(box, false);
  // The order matters too: a, directly in box, comes before b, which is reached through the inner
  // group.
  EXPECT_EQ(fake->calls(), (std::vector<std::string>{fmt::format("set_visible({}, false)", handle(a)),
                                                     fmt::format("set_visible({}, false)", handle(b))}));
}

}  // namespace
}  // namespace orv_core::tree
