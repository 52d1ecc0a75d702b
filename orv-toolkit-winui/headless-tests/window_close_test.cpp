// A secondary window the user closes by its close button while what it
// started is still under way: its scope goes once, its native window and
// its content with it, and nothing of it keeps running, asking for frames or
// reporting to nodes that are gone when time passes.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/windows/window_registry.hpp"
#include "orv/testing/log_capture.hpp"
#include "orv/toolkit_winui/window_callbacks.hpp"
#include "orv/ui/test_control.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {
namespace {

namespace shell = orv_core::shell;
namespace tree = orv_core::tree;
namespace windows = orv_core::windows;
using orv_core::tree::NodeId;

// Only the windows' own warnings count: none of them is expected.
void expect_quiet(const orv::testing::LogCapture& log, const std::string& when) {
  for (const orv::testing::CapturedLine& line : log.lines())
    EXPECT_GT(line.level, orv::log::warn) << when << ": " << line.message;
}

TEST(WindowClose, TheCloseButtonEndsWhatTheWindowStarted) {
  orv::testing::LogCapture log;
  PiecePipeline pipeline;
  orv_xaml_set_window2_handlers(on_window2_resized, on_window2_close, on_window2_active);
  windows::register_main_window(pipeline.root(), pipeline.scope());
  const PiecePipeline::SecondWindow second = pipeline.open_second_window();
  int cleanups = 0;
  second.scope.on_cleanup([&] { ++cleanups; });

  // A box fading out over a long animation.
  const NodeId box = shell::backend_call([&](tree::NodeOps& t) {
    const NodeId node = t.create_node("orv.container", tree::AnyValue::of(tree::ContainerProps{}),
                                      orv_core::layout::fixed_size_layout(80, 40), {}, true, false, second.scope);
    t.append_child(second.root, node);
    return node;
  });
  shell::tree_layout_now();
  pipeline.settle();
  orv_spec::Animation fade;
  fade.duration = 10000;  // ms
  shell::backend_call([&](tree::NodeOps& t) {
    t.set_node_animation(box, fade);
    t.set_opacity(box, 0);
  });
  pipeline.settle();
  orv_ui::test_control::advance_clock(shim::loop(), std::chrono::milliseconds(100));
  pipeline.settle();
  ASSERT_TRUE(shim::loop().wants_frames()) << "the fade is under way";

  second.native->loop().user_close(*second.native);
  pipeline.settle();
  EXPECT_EQ(cleanups, 1);
  EXPECT_TRUE(pipeline.backend().windows.empty()) << "the native window is destroyed";
  EXPECT_EQ(windows::window_ids(), std::vector<NodeId>{pipeline.root()});
  EXPECT_FALSE(shell::with_tree([&](tree::NodeOps& t) { return t.contains(box); }));
  // A storyboard let go stops asking at its next frame.
  orv_ui::test_control::advance_clock(shim::loop(), std::chrono::milliseconds(50));
  pipeline.settle();
  EXPECT_FALSE(shim::loop().wants_frames()) << "the fade went with its window";
  expect_quiet(log, "closed");

  orv_ui::test_control::advance_clock(shim::loop(), std::chrono::seconds(11));
  pipeline.settle();
  EXPECT_EQ(cleanups, 1);
  expect_quiet(log, "after the fade's time");
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
