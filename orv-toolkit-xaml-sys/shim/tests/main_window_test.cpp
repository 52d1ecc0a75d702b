// Start-up of the main window: its skeleton, publication, theme override and
// failure report; the content size it reads back.

#include <string>

#include <gmock/gmock.h>

#include "orv/ui/element.hpp"
#include "orv/ui/headless_driver.hpp"
#include "host.hpp"
#include "island.hpp"
#include "shim_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;
using orv_ui::Kind;
using orv_ui::Prop;

using MainWindow = ShimTest;

TEST_F(MainWindow, BuildsTheRootContentAndFocusSink) {
  OrvHostWindow* window = open_main();
  ASSERT_NE(window, nullptr);
  orv_ui::Window* native = window_of(window);
  ASSERT_NE(native, nullptr);
  EXPECT_EQ(native->title(), "Orv Travel");
  EXPECT_EQ(loop().main_window(), native);

  ElementHandle* root = orv_xaml_window_root(window);
  ElementHandle* overlay = orv_xaml_window_content(window);
  orv_ui::Element* content = element_of(root);
  orv_ui::Element* root_canvas = element_of(overlay);
  ASSERT_TRUE(content && root_canvas);
  EXPECT_EQ(native->content(), root_canvas);
  EXPECT_EQ(content->parent(), root_canvas);
  EXPECT_TRUE(root_canvas->is_loaded());
  // The focus sink comes after the content and never takes Tab.
  ASSERT_EQ(root_canvas->children().size(), 2u);
  orv_ui::Element* sink = root_canvas->children()[1].get();
  EXPECT_EQ(sink->kind(), Kind::content_control);
  EXPECT_FALSE(sink->get_bool(Prop::is_tab_stop));
  EXPECT_EQ(sink->get_double(Prop::canvas_left), -100.0);
  // Every accessor answers a new handle.
  ElementHandle* again = orv_xaml_window_root(window);
  EXPECT_NE(again, root);
  EXPECT_EQ(element_of(again), content);
  for (ElementHandle* h : {root, overlay, again}) orv_xaml_destroy_element(h);
  EXPECT_EQ(orv_xaml_window_content(nullptr), nullptr);
}

TEST_F(MainWindow, ReportsTheClientSizeAsContentSize) {
  OrvHostWindow* window = open_main(1040, 860);
  double width = 0, height = 0;
  orv_xaml_window_content_size(window, &width, &height);
  EXPECT_EQ(width, 1040);
  EXPECT_EQ(height, 860);
  orv_xaml_window_content_size(nullptr, &width, nullptr);  // null record: the main window
  EXPECT_EQ(width, 1040);
}

// No window outgrows the desktop, however large the size asked for: its
// pixels are held in memory.
TEST_F(MainWindow, ARequestedSizeBeyondTheDesktopIsLimitedToIt) {
  auto* driver = dynamic_cast<orv_ui::HeadlessDriver*>(&loop().driver());
  ASSERT_NE(driver, nullptr);
  const std::vector<orv_ui::Monitor> before = driver->monitors();
  driver->set_monitors({{"display-0", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, true},
                        {"display-1", {1920, -200, 1280, 1024}, {1920, -200, 1280, 1000}, 1.0, false}});
  OrvHostWindow* window = open_main(16384, 16384);
  double width = 0, height = 0;
  orv_xaml_window_content_size(window, &width, &height);
  EXPECT_EQ(width, 3200);
  EXPECT_EQ(height, 1280);
  driver->set_monitors(before);
}

TEST_F(MainWindow, StartUpMinimumAndShowing) {
  OrvHostWindow* window = open_main();  // minimum 320 × 400
  EXPECT_EQ(window_of(window)->frame().min_size, (orv_ui::Size{320, 400}));
  orv_xaml_window_set_behavior(window, 6, 0);
  orv_xaml_window_set_state(window, 1);
  orv_xaml_window_show(window);
  EXPECT_TRUE(window_of(window)->frame().visible);
  EXPECT_EQ(window_of(window)->frame().show, orv_ui::ShowState::normal);
}

// Size limits take the start-up minimum's place while they are set, and
// clearing them gives it back.
TEST_F(MainWindow, ClearedLimitsGiveBackTheStartUpMinimum) {
  OrvHostWindow* window = open_main();  // minimum 320 × 400
  orv_xaml_window_set_limits(window, 500, 0, 0, 0);
  EXPECT_EQ(window_of(window)->frame().min_size, (orv_ui::Size{500, 0}));
  orv_xaml_window_set_limits(window, 0, 0, 0, 0);
  EXPECT_EQ(window_of(window)->frame().min_size, (orv_ui::Size{320, 400}));
}

TEST_F(MainWindow, AWindowThatCannotOpenReportsAndAnswersNull) {
  open_main();  // the host starts before the failure is armed
  orv_xaml_destroy_main_window();
  reset();
  orv_ui::test_control::arm_failure("Window.new");
  CaptureStderr();
  EXPECT_EQ(open_main(), nullptr);
  EXPECT_EQ(GetCapturedStderr(),
            "orv-toolkit-winui: XAML Islands init failed: hr=0x80004005 Window.new failed\n");
}

// A start-up that fails once its window exists leaves nothing of it in the
// window registry, for the operations that walk every window, and a later
// start-up succeeds.
TEST_F(MainWindow, AStartUpFailingLateLeavesNoWindowBehind) {
  open_main();
  orv_xaml_destroy_main_window();
  reset();
  orv_ui::test_control::arm_failure("ContentControl.new");  // the focus sink, the last step
  CaptureStderr();
  EXPECT_EQ(open_main(), nullptr);
  EXPECT_THAT(GetCapturedStderr(), ::testing::HasSubstr("XAML Islands init failed"));
  EXPECT_TRUE(host().windows.slots.empty());
  orv_xaml_set_language("fr");
  EXPECT_NE(open_main(), nullptr);
}

TEST_F(MainWindow, ASecondMainWindowIsRefused) {
  ASSERT_NE(open_main(), nullptr);
  CaptureStderr();
  EXPECT_EQ(open_main(), nullptr);
  EXPECT_THAT(GetCapturedStderr(), ::testing::HasSubstr("XAML Islands init failed"));
}

TEST_F(MainWindow, ThemeOverrideIsExact) {
  struct Case {
    const char* value;
    ThemeOverride expected;
  };
  const Case cases[] = {{"dark", ThemeOverride::dark},  {"light", ThemeOverride::light},
                        {"Dark", ThemeOverride::none},  {"dark ", ThemeOverride::none},
                        {"", ThemeOverride::none},      {nullptr, ThemeOverride::none}};
  for (const Case& c : cases)
    EXPECT_EQ(theme_override_from(c.value), c.expected) << (c.value ? c.value : "(null)");
}

TEST_F(MainWindow, SnapshotSizeAnswersTheContentSizeOrNine) {
  double size[2] = {5, 5};
  EXPECT_EQ(orv_xaml_snapshot_size(nullptr, size), 9);  // no main window yet
  OrvHostWindow* window = open_main(1040, 860);
  EXPECT_EQ(orv_xaml_snapshot_size(window, nullptr), 9);
  EXPECT_EQ(orv_xaml_snapshot_size(nullptr, size), 9);
  EXPECT_EQ(size[0], 5);
  orv_xaml_window_set_content_size(window, 0, 0, 0, 1, 800, 600);
  double width = 0, height = 0;
  orv_xaml_window_content_size(window, &width, &height);
  ASSERT_EQ(orv_xaml_snapshot_size(window, size), 0);
  EXPECT_EQ(size[0], width);
  EXPECT_EQ(size[1], height);
  EXPECT_EQ(size[0], 800);
  // The record outlives its window, which leaves nothing to read.
  orv_xaml_destroy_main_window();
  size[0] = size[1] = 5;
  EXPECT_EQ(orv_xaml_snapshot_size(window, size), 9);
  EXPECT_EQ(size[0], 5);
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
