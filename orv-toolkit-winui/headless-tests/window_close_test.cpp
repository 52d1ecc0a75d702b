// A secondary window the user closes by its close button while what it
// started is still under way (an animation, a press that would become a
// long press): its scope goes once, its native window and its content with
// it, and nothing of it keeps running, asking for frames or reporting to
// handlers that are gone when time passes.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/windows/window_registry.hpp"
#include "orv/pieces/containers/stacks.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/piece_builder.hpp"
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

// A second window beside the registered main one, counting its scope's
// ends. The window registry is the thread's: each case runs on a thread of
// its own.
class WindowCloseCase {
 public:
  WindowCloseCase() {
    orv_xaml_set_window2_handlers(on_window2_resized, on_window2_close, on_window2_active);
    windows::register_main_window(pipeline.root(), pipeline.scope());
    second.scope.on_cleanup([this] { ++cleanups; });
  }

  void animation_under_way() {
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
    pass(std::chrono::milliseconds(100));
    ASSERT_TRUE(shim::loop().wants_frames()) << "the fade is under way";

    close_by_button();
    EXPECT_FALSE(shell::with_tree([&](tree::NodeOps& t) { return t.contains(box); }));
    // A storyboard let go stops asking at its next frame.
    pass(std::chrono::milliseconds(50));
    EXPECT_FALSE(shim::loop().wants_frames()) << "the fade went with its window";
    expect_quiet("closed");
    pass(std::chrono::seconds(11));
    EXPECT_EQ(cleanups, 1);
    expect_quiet("after the fade's time");
  }

  void press_held() {
    int long_presses = 0;
    orv_reactive::with_scope(second.scope, [&] {
      orv_pieces::containers::StackPiece pad;
      pad.items = orv_pieces::containers::children(
          orv_pieces::leaves::LabelPiece(orv_pieces::sources::TextSource("hold")));
      return orv_pieces::AnyPiece(
                 orv_pieces::PieceBuilder(std::move(pad))
                     .size(80, 60)
                     .on_gesture([&](const tree::NativeEvent&) { ++long_presses; }, tree::GestureKind::LongPress))
          .build({second.root});
    });
    shell::tree_layout_now();
    pipeline.settle();
    // Held, then let go after the long press's time: the pad hears it.
    const auto hold = [&](std::chrono::milliseconds time) {
      orv_ui::test_control::inject_pointer(*second.native, orv_ui::PointerPhase::down, {40, 30});
      pipeline.settle();
      pass(time);
    };
    hold(std::chrono::milliseconds(700));
    orv_ui::test_control::inject_pointer(*second.native, orv_ui::PointerPhase::up, {40, 30});
    pipeline.settle();
    ASSERT_EQ(long_presses, 1) << "the pad hears long presses";

    hold(std::chrono::milliseconds(100));
    close_by_button();
    pass(std::chrono::seconds(1));
    EXPECT_EQ(long_presses, 1);
    expect_quiet("after the long press's time");
  }

 private:
  // The user's close button; the window's scope, native window and nodes go.
  void close_by_button() {
    second.native->loop().user_close(*second.native);
    pipeline.settle();
    EXPECT_EQ(cleanups, 1);
    EXPECT_TRUE(pipeline.backend().windows.empty()) << "the native window is destroyed";
    EXPECT_EQ(windows::window_ids(), std::vector<NodeId>{pipeline.root()});
  }

  // Time passes beyond whatever the window had started.
  void pass(std::chrono::milliseconds time) {
    orv_ui::test_control::advance_clock(shim::loop(), time);
    pipeline.settle();
  }

  // None of the windows' warnings or faults is expected.
  void expect_quiet(const std::string& when) const {
    for (const orv::testing::CapturedLine& line : log.lines())
      EXPECT_GT(line.level, orv::log::warn) << when << ": " << line.message;
  }

  orv::testing::LogCapture log;
  PiecePipeline pipeline;
  const PiecePipeline::SecondWindow second = pipeline.open_second_window();
  int cleanups = 0;
};

TEST(WindowClose, AnAnimationUnderWayEndsWithItsWindow) {
  std::thread([] { WindowCloseCase().animation_under_way(); }).join();
}

TEST(WindowClose, APressHeldWhenTheWindowClosesNeverBecomesALongPress) {
  std::thread([] { WindowCloseCase().press_held(); }).join();
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
