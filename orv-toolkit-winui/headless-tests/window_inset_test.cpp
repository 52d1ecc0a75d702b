// The top inset of a secondary window whose content extends under its
// caption: the shim reports it whenever the window lays itself out again,
// also while the tree is inside a call (the window opening, a change of its
// bars). The report only writes the window's inset signal; the content
// padded by it follows on the flush the write posts, once the call has
// ended, as every write outside a drain does. On a monitor of another scale
// the inset stays in logical units.

#include <gtest/gtest.h>

#include <thread>

#include "orv/core/ambient/window_ambient.hpp"
#include "orv/core/menu/menu_item.hpp"
#include "orv/core/shell/posters.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/windows/window_change.hpp"
#include "orv/pieces/decorators/layout_decorators.hpp"
#include "orv/pieces/leaves/divider.hpp"
#include "orv/testing/log_capture.hpp"
#include "orv/toolkit_winui/window_callbacks.hpp"
#include "orv/toolkit_winui/windows.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {
namespace {

namespace decorators = orv_pieces::decorators;
namespace shell = orv_core::shell;
namespace windows = orv_core::windows;
using orv_core::tree::NodeId;
using orv_core::tree::NodeOps;

void content_follows_an_inset_reported_during_a_tree_call() {
  orv::testing::LogCapture log;
  PiecePipeline pipeline;
  // As at start-up: a write outside a drain posts the flush.
  shell::install_flush_waker();
  orv_xaml_set_chrome_inset_handler(on_title_bar_inset);
  orv_core::WindowSpec spec;
  spec.title = "Notes";
  spec.width = 300;
  spec.height = 240;
  spec.chrome = orv_core::AnyValue::of(WindowChrome{.frame_mode = 1});
  const NodeId root = shell::backend_call([&](NodeOps& t) { return t.open_window(spec, false); }).value();
  const orv_reactive::Scope scope =
      orv_reactive::with_scope(orv_reactive::Scope::root(), [] { return orv_reactive::Scope::new_child(); });
  windows::register_window(root, std::nullopt, 0, scope, windows::NativeWindow{});
  const auto inset = [root] {
    return orv_reactive::untrack([&] { return orv_core::ambient::window_safe_area(root).top; });
  };
  const double caption = inset();
  ASSERT_GT(caption, 0) << "the caption lies inside the content";

  const NodeId padded = orv_reactive::with_scope(scope, [&] {
    return orv_pieces::AnyPiece(
               decorators::PaddingDecorator{
                   decorators::SizeDecorator{orv_pieces::leaves::SpacerPiece{}, {50.0, 20.0}},
                   decorators::InsetsSource::computed([root] {
                     return orv_core::EdgeInsets{orv_core::ambient::window_safe_area(root).top, 0, 0, 0};
                   })})
        .build({root});
  });
  shell::tree_layout_now();
  pipeline.settle();
  const auto content_top = [&] {
    const std::optional<NodeId> child = shell::tree_first_child(padded);
    const std::optional<orv_core::tree::Rect> frame = child ? shell::tree_node_frame(*child) : std::nullopt;
    return frame ? frame->y : -1;
  };
  EXPECT_EQ(content_top(), caption);

  // The application's menu bar reaches every window and joins the caption:
  // the larger inset arrives before the call that set the bar returns.
  double reported_inside = 0;
  shell::backend_call([&](NodeOps& t) {
    t.set_menu_bar({orv_core::menu::MenuItem::submenu("Trips", {})});
    reported_inside = inset();
  });
  EXPECT_GT(reported_inside, caption);
  pipeline.settle();
  EXPECT_EQ(inset(), reported_inside);
  EXPECT_EQ(content_top(), reported_inside);

  // On a monitor of 150 % the caption has more pixels but about the same
  // logical height, and the window keeps its logical size.
  orv_ui::test_control::move_to_scale(*shim::window_of(pipeline.backend().windows.front().window), 1.5);
  pipeline.settle();
  EXPECT_NEAR(inset(), reported_inside, 1.0);
  EXPECT_EQ(content_top(), inset());
  const std::optional<orv_core::tree::Rect> window_frame = shell::tree_node_frame(root);
  ASSERT_TRUE(window_frame);
  EXPECT_EQ(window_frame->width, 300);
  EXPECT_EQ(window_frame->height, 240);
  for (const std::string& message : log.messages()) EXPECT_EQ(message.find("panic"), std::string::npos) << message;

  windows::close_window_now(root);
  pipeline.settle();
}

TEST(WindowInset, ContentUnderTheCaptionFollowsTheInsetReportedDuringATreeCall) {
  // The flush waker belongs to this thread's runtime: on a thread of its own.
  std::thread(content_follows_an_inset_reported_during_a_tree_call).join();
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
