// Secondary windows over the real shim: the window the shim opens for a
// spec, and the commands that reach it through its root element.

#include <gtest/gtest.h>

#include "headless_fixture.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/core/windows/window_change.hpp"
#include "orv/toolkit_winui/window_callbacks.hpp"

namespace orv_toolkit_winui::headless {
namespace {

namespace windows = orv_core::windows;
using orv_core::tree::NodeId;

// Each test opens a window through the backend, changes it by the root handle it got back, reads
// the result from the native window, and ends by disposing of that root, which takes the window
// off the backend's list.
class HeadlessWindows : public HeadlessTest {
 protected:
  // A failed open is recorded but does not stop the test: the caller gets handle 0 and carries on.
  orv_core::NativeHandle open(double width, double height) {
    orv_core::WindowSpec spec;
    spec.title = "Notes";
    spec.width = width;
    spec.height = height;
    auto root = backend.open_window(kRoot, spec, false);
    EXPECT_TRUE(root.has_value());
    return root.value_or(0);
  }
  // The index counts secondary windows only; the main window is held apart in backend.main_window.
  orv_ui::Window& native(std::size_t i = 0) { return *shim::window_of(backend.windows.at(i).window); }

  // The id goes in with open_window and comes back, packed by to_word, as the context of the
  // window's events.
  static constexpr NodeId kRoot{7, 2};
};

TEST_F(HeadlessWindows, ASpecOfFractionalSizeOpensAWindowOfWholePixels) {
  // The fraction is dropped, not rounded: 640.9 gives 640, where rounding would give 641.
  const orv_core::NativeHandle root = open(640.9, 480.5);
  EXPECT_EQ(native().client_size().width, 640);
  EXPECT_EQ(native().client_size().height, 480);
  EXPECT_EQ(native().title(), "Notes");
  backend.set_window_title(root, "Trip notes");
  EXPECT_EQ(native().title(), "Trip notes");
  const auto frame = backend.window_frame(root);
  ASSERT_TRUE(frame);
  EXPECT_GE(frame->width, 640);  // the frame holds the content
  backend.dispose_view(root);
  EXPECT_TRUE(backend.windows.empty());
}

TEST_F(HeadlessWindows, ContentSizeChangesAndTheCloseRequestReachTheWindow) {
  orv_xaml_set_window2_handlers(on_window2_resized, on_window2_close, on_window2_active);
  const orv_core::NativeHandle root = open(400, 300);
  delivered.clear();
  backend.apply_window_update(root, orv_core::AnyValue::of(windows::WindowChange(
                                        windows::ContentSizeChange{orv_geometry::Size{500, 350}, std::nullopt})));
  // A zero advance gives the loop a turn without moving time on; the new size is read only after
  // it.
  shim::loop().advance(std::chrono::milliseconds(0));
  EXPECT_EQ(native().client_size().width, 500);
  EXPECT_EQ(native().client_size().height, 350);

  // Drops what the resize delivered, so a close request found below can only come from the next
  // call.
  delivered.clear();
  backend.request_window_close(root);
  shim::loop().advance(std::chrono::milliseconds(0));
  const auto closing = std::ranges::find_if(delivered, [](const Delivered& d) {
    return d.event.kind == orv_core::tree::event_kind::close_requested;
  });
  // Must stop the test here, since the next line dereferences the iterator.
  ASSERT_NE(closing, delivered.end());
  EXPECT_EQ(closing->context, kRoot.to_word());
  backend.dispose_view(root);
}

// The main window may close first: its native window goes, and the window
// left open still takes its commands and is captured as itself.
TEST_F(HeadlessWindows, TheMainWindowClosesWhileASecondStaysOpen) {
  // Taken while the main window still exists, because disposing of it below needs the handle of
  // its root.
  backend.root_element = orv_xaml_window_root(backend.main_window);
  ASSERT_NE(backend.root_element, nullptr);
  const orv_core::NativeHandle root = open(400, 300);
  backend.dispose_view(handle_of(backend.root_element));
  EXPECT_EQ(shim::window_of(backend.main_window), nullptr);
  EXPECT_FALSE(backend.snapshot_view().has_value()) << "the main window is gone";
  backend.set_window_title(root, "Trip notes");
  EXPECT_EQ(native().title(), "Trip notes");
  const orv_core::PngResult png = backend.snapshot_window(root);
  ASSERT_TRUE(png.has_value()) << png.error();
  EXPECT_FALSE(png->empty());
  backend.dispose_view(root);
  EXPECT_TRUE(backend.windows.empty());
}

TEST_F(HeadlessWindows, WindowSettingsReachTheRealWindow) {
  const orv_core::NativeHandle root = open(400, 300);
  const auto apply = [&](windows::WindowChange change) {
    backend.apply_window_update(root, orv_core::AnyValue::of(change));
  };
  apply(windows::ContentProtectionChange{true});
  apply(windows::CaptionButtonChange{windows::CaptionButton::AlwaysOnTop, true});
  apply(windows::CaptionButtonChange{windows::CaptionButton::Closable, false});
  // The window opened at 400x300, under this minimum, so the limit has to grow it; a window opened
  // larger would leave the width check below proving nothing.
  apply(windows::LimitsChange{orv_geometry::Size{500, 350}, std::nullopt});
  apply(windows::AttentionChange{true});
  // Read once after all five changes, so the checks also show that no later change undid an
  // earlier one.
  const orv_ui::WindowFrame frame = native().frame();
  EXPECT_TRUE(frame.private_content);
  EXPECT_TRUE(frame.topmost);
  EXPECT_FALSE(frame.closable);
  EXPECT_EQ(frame.min_size, (orv_ui::Size{500, 350}));
  EXPECT_EQ(native().client_size().width, 500);  // the minimum takes effect at once
  EXPECT_EQ(native().attention_requests(), 1u);

  // Both values are applied in turn, since a single one could match the state the window started
  // in.
  ElementHandle* content = backend.windows.at(0).root;
  apply(windows::AppearanceChange{true});
  EXPECT_EQ(orv_xaml_element_is_dark(content), 1);
  apply(windows::AppearanceChange{false});
  EXPECT_EQ(orv_xaml_element_is_dark(content), 0);
  backend.dispose_view(root);
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
