// Modal secondary windows block their owner's input; a window moved to a
// monitor of another scale lays out again at that scale.

#include "orv/ui/window.hpp"
#include "shim_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

class ModalWindows : public ShimWindowTest {};

// The click at 20, 20 falls inside the button, which spans 10 to 90 across and 10 to 40 down, so a
// count of 0 can only come from the blocking.
TEST_F(ModalWindows, AModalWindowBlocksTheMainWindowWhileShown) {
  ElementHandle* button = keep(add(orv_ui::Kind::button, root, 10, 10, 80, 30));
  int clicks = 0;
  element_of(button)->add_handler(orv_ui::Event::click, [&](orv_ui::Element&, orv_ui::EventArgs&) { ++clicks; });
  OrvWindow2* modal = orv_xaml_window_new2("Settings", 400, 300, 5, 1, nullptr);
  ASSERT_NE(modal, nullptr);
  orv_ui::Window& dialog = *window_of(modal);
  EXPECT_EQ(dialog.owner(), &window());
  EXPECT_TRUE(dialog.is_modal());
  EXPECT_EQ(window().blocking_modal(), &dialog);
  settle();
  orv_ui::test_control::click_at(window(), {20, 20});
  settle();
  EXPECT_EQ(clicks, 0);

  // Hiding the dialog is enough to free the main window, even though the dialog still exists and
  // keeps its owner.
  orv_ui::WindowFrame frame = dialog.frame();
  frame.visible = false;
  dialog.set_frame(frame);
  orv_ui::test_control::click_at(window(), {20, 20});
  settle();
  EXPECT_EQ(clicks, 1);

  // With the modal argument at 0 the new window gets no owner.
  OrvWindow2* plain = orv_xaml_window_new2("Other", 400, 300, 6, 0, nullptr);
  EXPECT_EQ(window_of(plain)->owner(), nullptr);
  orv_xaml_window_destroy(plain);
  orv_xaml_window_destroy(modal);
  EXPECT_EQ(window().blocking_modal(), nullptr);
}

TEST_F(ModalWindows, AnotherScaleKeepsTheLogicalSize) {
  // The C callback is a plain function pointer, so its lambda cannot capture; a static vector is
  // reachable without that. It outlives the test body, hence the clear before use.
  static std::vector<std::pair<int32_t, int32_t>> sizes;
  sizes.clear();
  orv_xaml_window_on_resize(main, [](int32_t w, int32_t h) { sizes.emplace_back(w, h); });
  orv_ui::test_control::move_to_scale(window(), 2.0);
  settle();
  EXPECT_EQ(window().scale(), 2.0);
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.back(), (std::pair<int32_t, int32_t>{1040, 860}));
  // Callbacks report logical units while a snapshot holds pixels: 1040 × 860 at scale 2 gives 2080
  // × 1720.
  orv_ui::Bitmap shot = window().snapshot();
  EXPECT_EQ(shot.width, 2080);
  EXPECT_EQ(shot.height, 1720);
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
