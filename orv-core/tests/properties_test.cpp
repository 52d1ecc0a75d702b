#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tree_fixture.hpp"

namespace orv_core::tree {
namespace {

using Properties = TreeFixture;

TEST_F(Properties, PickerTextFollowsIndexAndOptions) {
  NodeId picker = view(root, "orv.picker");
  tree->set_value_index(picker, std::nullopt);
  tree->update_props(picker, AnyValue::of(PickerUpdate{PickerUpdate::Options{{"a", "b", "c"}}}), false);
  EXPECT_EQ(tree->node_values(picker)->text, "a") << "no index reads as the first option";
  tree->update_props(picker, AnyValue::of(PickerUpdate{PickerUpdate::SelectedIndex{3}}), false);
  EXPECT_EQ(tree->node_values(picker)->text, "");
  EXPECT_EQ(tree->node_values(picker)->number, 3);
}

TEST_F(Properties, ANavMenuMirrorsOnlyItsSelection) {
  NavMenuItems rows;
  rows.selected = 2;
  rows.titles = {"a", "b", "c"};
  NodeId menu = make("orv.nav_menu", true, AnyValue::of(rows));
  tree->append_child(root, menu);
  EXPECT_EQ(tree->node_values(menu)->index, 2);
  rows.selected = 0;
  const NavMenuUpdate row_updates[] = {
      {NavMenuUpdate::Items{rows}},
      {NavMenuUpdate::Progress{{{1, 0.5}, {2, std::nullopt}}}},
      {NavMenuUpdate::Marks{{0, 2}}},
  };
  for (const NavMenuUpdate& update : row_updates) {
    tree->update_props(menu, AnyValue::of(update), false);
    EXPECT_EQ(tree->node_values(menu)->index, 2) << "the rows live in the backend";
  }
  tree->update_props(menu, AnyValue::of(NavMenuUpdate{NavMenuUpdate::Selection{std::nullopt}}),
                     false);
  EXPECT_EQ(tree->node_values(menu)->index, -1);
  EXPECT_EQ(tree->node_values(menu)->number, -1);
}

TEST_F(Properties, EnablingUpdatesYieldToADisabledAncestorByKind) {
  NodeId box = group(root);
  NodeId toggle = view(box, "orv.toggle");
  NodeId custom = view(box, "orv.custom");
  tree->set_enabled(box, false);
  struct Case {
    NodeId node;
    AnyValue update;
    std::string sent;
  };
  Case cases[] = {
      {toggle, AnyValue::of(ToggleUpdate{1, 1}), "ToggleUpdate{1,0}"},
      {toggle, AnyValue::of(ToggleUpdate{0, 1}), "ToggleUpdate{0,1}"},
      {toggle, AnyValue::of(ButtonUpdate{ButtonUpdate::Enabled{true}}), "ToggleUpdate{1,0}"},
      {custom, AnyValue::of(ButtonUpdate{ButtonUpdate::Enabled{true}}), "ButtonUpdate.Enabled(true)"},
  };
  for (Case& c : cases) {
    tree->update_props(c.node, std::move(c.update), false);
    EXPECT_EQ(fake->updates().back().update, c.sent);
  }
  EXPECT_EQ(tree->node(toggle)->values.state, 1);
  tree->set_enabled(box, true);
  tree->update_props(toggle, AnyValue::of(ToggleUpdate{1, 1}), false);
  EXPECT_EQ(fake->updates().back().update, "ToggleUpdate{1,1}");
}

TEST_F(Properties, RelayoutInvalidatesEvenWithoutANativeView) {
  NodeId box = group(root);
  tree->layout_if_dirty();
  tree->update_props(box, AnyValue::of(LabelUpdate{LabelUpdate::Text{"x"}}), true);
  EXPECT_TRUE(tree->layout_dirty());
  EXPECT_EQ(tree->node(box)->needs_layout, 1);
}

TEST_F(Properties, ButtonUpdatesReapplyATooltipThatWasSet) {
  NodeId tipped = view(root);
  NodeId plain = view(root);
  tree->set_tooltip(tipped, "Save");
  fake->clear_calls();
  tree->update_props(tipped, AnyValue::of(ButtonUpdate{ButtonUpdate::Title{"Go"}}), false);
  tree->update_props(plain, AnyValue::of(ButtonUpdate{ButtonUpdate::Title{"Go"}}), false);
  EXPECT_EQ(fake->calls_of("set_tooltip"),
            (std::vector<std::string>{fmt::format("set_tooltip({}, \"Save\")", handle(tipped))}));
  EXPECT_EQ(tree->node_values(plain)->text, "Go");
}

TEST_F(Properties, AnimationCountNeverGoesBelowZero) {
  NodeId a = group(root);
  tree->set_node_animation(a, std::nullopt);
  EXPECT_EQ(tree->animation_count(), 0u);
  tree->set_node_animation(a, orv_spec::Animation{});
  tree->set_node_animation(a, orv_spec::Animation{});
  EXPECT_EQ(tree->animation_count(), 1u);
  NodeId leaf = view(a);
  tree->set_opacity(leaf, 0.5);
  EXPECT_EQ(fake->calls_of("set_opacity").back(), fmt::format("set_opacity({}, 0.5, animated)", handle(leaf)))
      << "the nearest animated ancestor's animation";
  tree->remove_node(a);
  EXPECT_EQ(tree->animation_count(), 0u);
}

TEST_F(Properties, FocusReportsReachWrappersAndTheShell) {
  NodeId outer = group(root);
  NodeId inner = group(outer);
  NodeId field = view(inner, "orv.text_field");
  std::vector<std::pair<NodeId, std::uint8_t>> reported;
  ShellHooks hooks;
  hooks.focus_reported = [&](NodeId n, std::uint8_t f) { reported.push_back({n, f}); };
  tree->set_shell_hooks(hooks);
  tree->set_interaction_state(field, 1);
  for (NodeId n : {field, inner, outer}) EXPECT_EQ(tree->node(n)->values.focused, 1);
  EXPECT_EQ(reported, (std::vector<std::pair<NodeId, std::uint8_t>>{{field, 1}}));

  tree->set_interaction_state(outer, 0);
  for (NodeId n : {field, inner, outer}) EXPECT_EQ(tree->node(n)->values.focused, 0)
      << "the descent reaches the control";
}

TEST_F(Properties, CanvasPropsAndFrames) {
  NodeId canvas = view(root, "orv.canvas");
  orv_spec::NodeProps patch;
  patch.label = orv_spec::TextValue("Chart");
  tree->merge_node_props(canvas, patch);
  EXPECT_EQ(tree->node_values(canvas)->text, "Chart");
  tree->set_canvas_commands(canvas, {});
  EXPECT_EQ(fake->calls_of("set_canvas_commands").back(),
            fmt::format("set_canvas_commands({}, 0 items, 0, 0)", handle(canvas)));

  NodeId plain = group(root);
  bool called = false;
  FrameRequest none = tree->request_frame(plain, [&](double) { called = true; });
  none.cancel();
  EXPECT_EQ(fake->fire_frames(1.0), 0u);
  EXPECT_FALSE(called);

  FrameRequest real = tree->request_frame(canvas, [&](double) { called = true; });
  real.cancel();
  EXPECT_EQ(fake->pending_frames(), 0u);
}

}  // namespace
}  // namespace orv_core::tree
