// What the shell gives the tree and its layout pass when it installs them.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/layout/stack_flow.hpp"
#include "orv/core/settings/system_settings.hpp"
#include "orv/core/windows/window_registry.hpp"
#include "orv/core/shell/core_state.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "support/fresh_thread.hpp"
#include "support/shell_fixture.hpp"

namespace orv_core::shell {
namespace {

using orv_core::testing::InstalledTree;
using orv_core::testing::on_fresh_thread;
using orv_core::NativeHandle;

// Keeps the size reports and drops other events, as well as a resized event whose payload is of
// another type. It writes into the caller's vector, which must outlive the events.
struct SizeRecorder final : tree::NodeHandler {
  explicit SizeRecorder(std::vector<tree::SizeReport>& seen) : seen(seen) {}
  void handle(const NativeEvent& event) override {
    if (event.kind != tree::event_kind::resized) return;
    if (const auto* size = event.payload_as<tree::SizeReport>()) seen.push_back(*size);
  }
  std::vector<tree::SizeReport>& seen;
};

TEST(TreeHooks, ACanvasHearsItsNewSizeFromTheLayoutPass) {
  on_fresh_thread([] {
    InstalledTree installed;
    // The fake measures by kind, so this size applies to any canvas and has to be set before the
    // first layout pass.
    installed.fake->native_sizes["orv.canvas"] = {300, 200};
    const NodeId canvas = installed.add("orv.canvas");
    std::vector<tree::SizeReport> seen;
    // Added before any layout, or the report of the first placement would be missed.
    backend_call([&](tree::NodeOps& t) { t.add_handler(canvas, std::make_shared<SizeRecorder>(seen)); });

    tree_layout_now();
    ASSERT_EQ(seen.size(), 1u) << "the first placement gives the canvas its size";
    EXPECT_EQ(seen[0].width, 300);
    EXPECT_EQ(seen[0].height, 200);

    tree_layout_now();
    EXPECT_EQ(seen.size(), 1u) << "an unchanged frame says nothing";
    installed.fake->native_sizes["orv.canvas"] = {320, 200};
    // Changing the fake's answer tells the tree nothing. The canvas has to be invalidated by hand
    // before layout_if_dirty has a reason to measure it again.
    backend_call([&](tree::NodeOps& t) {
      t.invalidate_layout(canvas);
      t.layout_if_dirty();
    });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].width, 320);
  });
}

// With the system's reduced motion on, nothing the tree sends is animated:
// not a node's own animation, not a frame, not a scroll.
TEST(TreeHooks, ReducedMotionStillsWhatTheTreeWouldAnimate) {
  on_fresh_thread([] {
    InstalledTree installed;
    // The answer must be in place before the refresh, which is what carries it into
    // system_reduce_motion(). The assertion after it stops the test if the setting did not arrive.
    installed.fake->reduce_motion_answer = true;
    settings::refresh_reduce_motion();
    ASSERT_TRUE(settings::system_reduce_motion());
    const NodeId node = installed.add("orv.button");
    const NodeId scroll = installed.add("orv.scroll");
    backend_call([&](tree::NodeOps& t) {
      // The node gets its animation before the opacity changes, so without reduced motion this
      // change would be a candidate for animating.
      t.set_node_animation(node, orv_spec::Animation{});
      t.set_opacity(node, 0.5);
    });
    tree_layout_now();
    backend_call([&](tree::NodeOps& t) { t.scroll_to(scroll, tree::ScrollEdge::Bottom, true); });

    const NativeHandle view = *backend_call([&](tree::NodeOps& t) { return t.native_view(node); });
    // The view's handle is part of the prefix, so calls for other views are left out. Comparing
    // the whole list also proves that the opacity was sent exactly once.
    EXPECT_EQ(installed.fake->calls_of(fmt::format("set_opacity({},", view)),
              std::vector<std::string>{fmt::format("set_opacity({}, 0.5, still)", view)});
    const auto frames = installed.fake->calls_of(fmt::format("set_view_frame({},", view));
    // Without this check the loop below would pass on an empty list. The scroll calls get the same
    // guard after their loop.
    ASSERT_FALSE(frames.empty());
    for (const std::string& call : frames) EXPECT_TRUE(call.ends_with("still)")) << call;
    for (const std::string& call : installed.fake->calls_of("scroll_to("))
      EXPECT_TRUE(call.ends_with("still)")) << call;
    EXPECT_FALSE(installed.fake->calls_of("scroll_to(").empty());
  });
}

// In a right-to-left language a row starts at the right edge, and the
// tree's own idea of the default direction agrees.
TEST(TreeHooks, ARowIsMirroredInARightToLeftApplication) {
  for (const bool rtl : {false, true}) {
    on_fresh_thread([rtl] {
      // Set before the tree is installed, so the direction is already decided when the shell sets
      // the tree up.
      settings::set_layout_rtl(rtl ? 1 : 0);
      InstalledTree installed;
      installed.fake->native_sizes["orv.button"] = {50, 20};
      installed.fake->native_sizes["orv.label"] = {30, 20};
      const NodeId row = backend_call([&](tree::NodeOps& t) {
        // The row has no native view of its own and is not a layout boundary; it only arranges its
        // two children.
        const NodeId id = t.create_node("orv.layout", {}, layout::stack_layout({.horizontal = true}), {},
                                        false, false, orv_reactive::Scope::root());
        t.append_child(t.main_root(), id);
        return id;
      });
      const NodeId first = installed.add("orv.button", row);
      const NodeId second = installed.add("orv.label", row);
      tree_layout_now();

      // Dereferences the frame without a check, so it may only be asked about nodes that the
      // layout pass has placed.
      const auto x_of = [](NodeId node) { return tree_node_frame(node)->x; };
      SCOPED_TRACE(rtl ? "right to left" : "left to right");
      // From right to left the button ends at the edge, 800 - 50 = 750, and the label follows it
      // at 750 - 30 = 720. From left to right they start at 0 and 50.
      EXPECT_EQ(x_of(first), rtl ? 750 : 0) << "800 wide: the row is 80 wide at the reading start";
      EXPECT_EQ(x_of(second), rtl ? 720 : 50);
      EXPECT_EQ(backend_call([&](tree::NodeOps& t) { return t.is_rtl(first); }), rtl);
    });
  }
}

// The same element id in the main window and in a second window: a lookup
// finds the one in the key window.
TEST(TreeHooks, AnElementIdIsLookedUpInTheKeyWindowFirst) {
  on_fresh_thread([] {
    InstalledTree installed;
    windows::register_main_window(installed.root, orv_reactive::Scope::root());
    const NodeId in_main = installed.add("orv.button");
    // Opening the window in the tree does not enter it in the window registry. Until
    // register_window runs below, the main window is still the key window, although both nodes
    // already have the id.
    const NodeId second = *backend_call([](tree::NodeOps& t) {
      orv_core::WindowSpec spec;
      spec.title = "second";
      spec.width = 400;
      spec.height = 300;
      return t.open_window(spec, false);
    });
    const NodeId in_second = installed.add("orv.button", second);
    backend_call([&](tree::NodeOps& t) {
      t.set_element_id(in_main, "save_trip");
      t.set_element_id(in_second, "save_trip");
    });
    const auto find = [] {
      return backend_call([](tree::NodeOps& t) { return t.find_by_element_id("save_trip"); });
    };
    EXPECT_EQ(find(), in_main) << "the main window is the key window";
    windows::register_window(second, "second", 0, orv_reactive::Scope::root(), windows::NativeWindow{});
    // Registering the second window also made it the focused one. The lookup below depends on
    // that, so the test stops here if it did not happen.
    ASSERT_EQ(windows::focused_window(), second);
    EXPECT_EQ(find(), in_second);
  });
}

// A drag restricted to the horizontal axis that starts mostly downwards is
// not a drag; one that starts sideways is.
TEST(TreeHooks, ADragAxisReachesThePanRecogniser) {
  on_fresh_thread([] {
    InstalledTree installed;
    const NodeId node = installed.add("orv.button");
    std::vector<std::string> log;
    installed.record(node, "node", log);
    // Axis 0 is the horizontal one.
    tree_enable_drag(node, 0);
    const auto drag = [&](tree::Point translation, std::uint8_t phase) {
      InstalledTree::queue(node, tree::event_kind::drag,
                           tree::AnyValue::of(tree::DragEvent{{50, 50}, translation, phase}));
      // Pumped after each queued event, so the reports of one drag are handled one by one and in
      // order.
      pump_events();
    };
    // Moves 1 across and 4 down, so it leans against the allowed axis. The later reports of the
    // same drag, at 2 and 20, must stay silent as well.
    drag({1, 4}, 0);
    drag({2, 20}, 1);
    drag({2, 20}, 2);
    EXPECT_TRUE(log.empty()) << "across the axis: rejected";
    // Now 4 across and 1 down: the drag is accepted, and both of its reports reach the node as
    // kind 22. The earlier rejection does not carry over.
    drag({4, 1}, 0);
    drag({20, 2}, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"node 22", "node 22"}));
  });
}

// The focused node names a node in the tree: one removed with focus, or
// one whose focus report is handled after its removal, leaves no focus
// behind for keys to go to.
TEST(TreeHooks, TheFocusedNodeGoesWithItsNode) {
  on_fresh_thread([] {
    InstalledTree installed;
    // The field sits inside this group, so removing the group takes the focused node away without
    // naming it.
    const NodeId group = installed.add("orv.container", std::nullopt, false);
    const NodeId field = installed.add("orv.text_field", group);
    const NodeId other = installed.add();
    const auto focus = [](NodeId node) {
      InstalledTree::queue(node, event_kind::focus, tree::AnyValue::of(std::uint8_t{1}));
      pump_events();
    };
    focus(field);
    backend_call([&](tree::NodeOps& t) { t.remove_node(other); });
    // The focus is stored as the node's word, not as a NodeId, hence the conversion.
    EXPECT_EQ(core_state().focused_node, field.to_word()) << "another node's removal";
    backend_call([&](tree::NodeOps& t) { t.remove_node(group); });
    EXPECT_EQ(core_state().focused_node, std::nullopt);
    // The field's id is stale by now. The report is still queued and pumped, and must not bring
    // the old focus back.
    focus(field);
    EXPECT_EQ(core_state().focused_node, std::nullopt) << "a late report for a removed node";
  });
}

}  // namespace
}  // namespace orv_core::shell
