/*
 * Calls the backend's services for the pointer kind, the jump list, the share sheet and the visual
 * state, with fakes in place of the shim and the system's share model. A test sets the fake's
 * answer first, calls `backend`, then checks the returned value or the recorded shim call. The
 * share model is held outside the fixture, so the share tests reset it around each test.
 */
#include <gtest/gtest.h>

#include "orv/core/shortcuts/launcher_shortcuts.hpp"
#include "orv/testing/log_capture.hpp"
#include "orv/testing/scoped_env.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"
#include "platform/os/share.hpp"
#include "winui_fixture.hpp"

namespace orv_toolkit_winui {
namespace {

using orv_core::AnyValue;
namespace menu = orv_core::menu;
namespace os = platform_os;

class HostServices : public ::testing::Test, public testing::WinuiFixture {
 protected:
  // As a member of the derived class, the backend is built after the fixture base and destroyed
  // before it.
  WinuiBackend backend{{}};
};

TEST_F(HostServices, ThePrimaryPointerKeepsTouchAndPenApart) {
  // Only 0 and 2 pass through as they are; 1 and the answers outside the range, -1 and 7, all come
  // back as 1.
  const std::pair<std::int32_t, std::uint8_t> kCases[] = {{0, 0}, {1, 1}, {2, 2}, {-1, 1}, {7, 1}};
  for (const auto& [answer, kind] : kCases) {
    shim.answer("orv_xaml_primary_pointer", answer);
    EXPECT_EQ(backend.primary_pointer(), kind) << answer;
  }
}

// The shell hands over its launcher items: the run-time shortcuts as
// commands, then what else it appends. Only the shortcuts have a line.
TEST_F(HostServices, TheJumpListHasALinePerRunTimeShortcut) {
  orv::testing::ScopedEnv env;
  env.set("ORV_APP_ID", "org.example.trips").set("ORV_APP_SCHEME", "travel");
  menu::MenuItems items;
  orv_core::shortcuts::launcher_shortcut_item({"city-3", "Lisbon"}, items);
  orv_core::shortcuts::launcher_shortcut_item({"trips", "My trips"}, items);
  items.push_back(menu::MenuItem::separator());
  menu::MenuCommand other;
  other.title = "Other";
  other.id = "other";
  items.push_back(menu::MenuItem::command(other));
  // This command has a title but no id, and the one before has an id but is no shortcut. Neither
  // gives a line, nor does the separator.
  items.push_back(menu::MenuItem::command(menu::MenuCommand{.title = "No id"}));

  backend.set_jump_list(AnyValue::of(items));
  const orv::testing::FakeCall call = shim.last("orv_xaml_set_jump_list");
  EXPECT_EQ(call.text(0), "org.example.trips");
  EXPECT_EQ(call.text(1), "Lisbon\ttravel://city-3\nMy trips\ttravel://trips");

  // Nothing the backend reads: the list is still handed over, empty.
  backend.set_jump_list(AnyValue::of(42));
  EXPECT_EQ(shim.last("orv_xaml_set_jump_list").text(1), "");
}

// The share model is reached through free functions and would carry sheets and the active window
// from one test to the next, so it is reset before and after each.
class ShareSheet : public HostServices {
 protected:
  static constexpr os::WindowHandle kWindow = 0x51;
  void SetUp() override {
    os::testing::reset_share_model();
    // share() takes no window, so the one it uses must be made active before the call.
    os::testing::set_active_window(kWindow);
  }
  void TearDown() override { os::testing::reset_share_model(); }
};

TEST_F(ShareSheet, ALinkIsSharedForTheActiveWindow) {
  backend.share(AnyValue::of(orv_core::ShareLink{"travel://city-3", "Lisbon"}), std::nullopt);
  EXPECT_EQ(os::testing::shown_share_sheets(), std::vector<os::WindowHandle>{kWindow});
  auto package = os::testing::request_share_data(kWindow);
  // An assertion, as the lines below dereference the package.
  ASSERT_TRUE(package);
  EXPECT_EQ(package->title(), "Lisbon");
  EXPECT_EQ(package->web_link(), os::Uri{"travel://city-3"});
}

TEST_F(ShareSheet, AFailureIsLoggedAndAnythingElseIgnored) {
  orv::testing::LogCapture log;
  // The first call fails on its link and logs once. The second passes a plain string, not a
  // ShareLink, and leaves neither a sheet nor a message, so one message is expected for two calls.
  backend.share(AnyValue::of(orv_core::ShareLink{"not a uri", "Bad"}), std::nullopt);
  backend.share(AnyValue::of(std::string("travel://city-3")), std::nullopt);
  EXPECT_TRUE(os::testing::shown_share_sheets().empty());
  const std::vector<std::string> messages = log.messages("orv_toolkit_winui");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].starts_with("orv-toolkit-winui: the share sheet failed: ")) << messages[0];
}

TEST_F(HostServices, VisualStateHasThePartsTheShimWrote) {
  const orv_core::NativeHandle box = backend.create_view("orv.container", AnyValue(), 1);
  struct Case {
    std::int64_t bits;
    bool opacity, offset, bounds, background;
  };
  // The result is a set of bits: 1 for opacity, 2 for offset, 4 for bounds and 8 for background. 1
  // | 2 gives the first two parts and leaves the others empty.
  const Case kCases[] = {{0, false, false, false, false},
                         {1 | 2, true, true, false, false},
                         {4 | 8, false, false, true, true},
                         {1 | 2 | 4 | 8, true, true, true, true}};
  for (const Case& c : kCases) {
    // The fake fills the whole structure on each pass, whatever the bits say. A part missing from
    // the state is therefore missing because of its bit, not because its numbers were absent.
    shim.on("orv_xaml_query_element", [&](orv::testing::FakeCall& call) {
      *call.pointer<OrvXamlElementState>(1) = {0.5, 3, 4, 10, 20, 30, 40, 0.1, 0.2, 0.3, 1};
      call.result = c.bits;
    });
    const orv_core::NativeVisualState state = backend.query_view(box);
    SCOPED_TRACE(c.bits);
    EXPECT_EQ(state.opacity, c.opacity ? std::optional(0.5) : std::nullopt);
    EXPECT_EQ(state.offset, c.offset ? std::optional(std::pair(3.0, 4.0)) : std::nullopt);
    EXPECT_EQ(state.bounds, c.bounds ? std::optional(orv_core::layout::Rect{10, 20, 30, 40}) : std::nullopt);
    EXPECT_EQ(state.background,
              c.background ? std::optional(std::array{0.1, 0.2, 0.3, 1.0}) : std::nullopt);
  }
  backend.dispose_view(box);
}

}  // namespace
}  // namespace orv_toolkit_winui
