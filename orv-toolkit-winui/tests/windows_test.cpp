/*
 * Drives a WinuiBackend against the fake shim and checks which window each command reaches and
 * with what arguments. Opening a window records it in `backend.windows` and hands back the handle
 * of its root element, which later commands use to find the window again. A handle that matches no
 * window falls back to the main window for most commands, but not for closing, and not once the
 * handle's own window has been closed. The shim names windows w1, w2 and so on in the order they
 * are created, so the order of `open_main` and `open` calls decides the names in the expected
 * logs.
 */
#include "orv/toolkit_winui/windows.hpp"

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "orv/core/toolbar/toolbar_ops.hpp"
#include "orv/core/windows/window_change.hpp"
#include "orv/toolkit_winui/theme_colors.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"
#include "winui_fixture.hpp"

namespace orv_toolkit_winui {
namespace {

using orv_core::AnyValue;
using orv_core::WindowSpec;
using orv_core::tree::NodeId;

// Leaves the chrome and the limits unset, so a test sees only the ones it adds itself.
WindowSpec spec_of(std::string title, double width, double height) {
  WindowSpec spec;
  spec.title = std::move(title);
  spec.width = width;
  spec.height = height;
  return spec;
}

// The backend is a member of the derived class and the shim sits in a base, so the backend is
// destroyed first and the shim is still there while that happens.
class Windows : public ::testing::Test, public testing::WinuiFixture {
 protected:
  // Sets the main window directly instead of going through `open_window`, so it gets no entry in
  // `backend.windows`.
  void open_main() { backend.main_window = orv_xaml_window_new("Main", 800, 600, 0, 0, nullptr); }
  // Returns the root element's handle, not the window's. A failed opening is recorded as a test
  // failure and gives 0, so the test goes on.
  orv_core::NativeHandle open(const WindowSpec& spec, bool without_menu = false) {
    auto opened = backend.open_window(NodeId{3, 1}, spec, without_menu);
    EXPECT_TRUE(opened.has_value());
    return opened.value_or(0);
  }
  // The root element of a window nobody opened.
  orv_core::NativeHandle stranger() { return handle_of(orv_xaml_container_new()); }

  WinuiBackend backend{{}};
};

TEST_F(Windows, OpeningTruncatesTheSizeAndSendsTheChrome) {
  std::vector<OrvXamlChrome> chromes;
  // The log prints the chrome only as "ptr", so the hook copies the struct while the call is
  // running. One entry is added per opened window.
  shim.on("orv_xaml_window_new2", [&](orv::testing::FakeCall& call) {
    chromes.push_back(*call.pointer<const OrvXamlChrome>(5));
  });
  // Both sides are cut, not rounded: 640.9 is sent as 640, where rounding would give 641.
  WindowSpec plain = spec_of("Trip", 640.9, 480.5);
  const orv_core::NativeHandle root = open(plain);
  EXPECT_EQ(shim.log("orv_xaml_window_new2"),
            std::vector<std::string>{"orv_xaml_window_new2(\"Trip\", 640, 480, " +
                                     std::to_string(NodeId{3, 1}.to_word()) + ", 0, ptr) -> w1"});
  EXPECT_EQ(shim.count("orv_xaml_window_set_limits"), 0u);
  ASSERT_EQ(backend.windows.size(), 1u);
  // The recorded root is the element the shim reports for the new window, and its handle is what
  // the caller receives.
  EXPECT_EQ(handle_of(backend.windows[0].root), root);
  EXPECT_EQ(shim.name_of(backend.windows[0].root), shim.name_of(shim.last_handle("orv_xaml_window_core_root")));

  struct Case {
    WindowChrome chrome;
    std::int32_t kind, type;
    std::uint32_t placement;
    double x, y;
  };
  // Each row gives the chrome, then the backdrop kind and type, the placement and the position
  // expected in the shim's struct. Material 4 becomes kind 1 with type 0, and material 1 becomes
  // kind 2 with type 1. A row that names no material sends kind 0.
  const Case cases[] = {
      {{.material = 4}, 1, 0, 0, 0, 0},
      {{.material = 1}, 2, 1, 0, 0, 0},
      {{.placement = 1, .x = 5, .y = 6}, 0, 0, 1, 0, 0},  // the position counts only at placement 2
      {{.placement = 2, .x = 5, .y = 6}, 0, 0, 2, 5, 6},
  };
  for (const Case& c : cases) {
    WindowSpec spec = spec_of("W", 300, 200);
    spec.chrome = AnyValue::of(c.chrome);
    open(spec);
    const OrvXamlChrome& sent = chromes.back();
    EXPECT_EQ(sent.backdrop_kind, c.kind) << int(c.chrome.material);
    EXPECT_EQ(sent.backdrop_type, c.type) << int(c.chrome.material);
    EXPECT_EQ(sent.placement, c.placement);
    EXPECT_EQ(sent.x, c.x);
    EXPECT_EQ(sent.y, c.y);
  }
  EXPECT_EQ(chromes.front().backdrop_kind, 0);  // no chrome given: no backdrop
  EXPECT_EQ(chromes.front().resizable, 1u);
}

// A single bound is enough for the call, and whatever was not given goes out as 0: a minimum width
// of 100 alone is sent as 100, 0, 0, 0. The minimum comes from the spec itself and the maximum
// from its chrome.
TEST_F(Windows, LimitsAreSentWhenEitherBoundIsGiven) {
  WindowSpec spec = spec_of("W", 300, 200);
  spec.min_width = 100;
  open(spec);
  WindowSpec bounded = spec_of("W", 300, 200);
  bounded.chrome = AnyValue::of(WindowChrome{.max_size = orv_core::layout::Size{900, 700}});
  open(bounded);
  EXPECT_EQ(shim.log("orv_xaml_window_set_limits"),
            (std::vector<std::string>{"orv_xaml_window_set_limits(w1, 100, 0, 0, 0)",
                                      "orv_xaml_window_set_limits(w2, 0, 0, 900, 700)"}));
}

TEST_F(Windows, AWindowTheShimCannotCreateIsAFailure) {
  // A null window ends the opening at once. No record is kept and the root is never asked for, so
  // `backend.windows` gains no entry without a window behind it.
  shim.answer("orv_xaml_window_new2", static_cast<const void*>(nullptr));
  EXPECT_FALSE(backend.open_window(NodeId{3, 1}, spec_of("W", 10, 10), false).has_value());
  EXPECT_TRUE(backend.windows.empty());
  EXPECT_EQ(shim.count("orv_xaml_window_core_root"), 0u);
}

TEST_F(Windows, MenuTextReachesWindowsWithoutTheNoMenuFlag) {
  open(spec_of("Early", 300, 200));  // w1: no main window yet
  // Without a main window the menu is not even remembered: the text stays empty, so the next
  // window to open has no menu to take over.
  backend.set_menu_bar({orv_core::menu::MenuItem::submenu("Trips", {})});
  EXPECT_TRUE(backend.menu_bar_text.empty());
  open(spec_of("Still early", 300, 200));
  EXPECT_EQ(shim.count("orv_xaml_window_set_menu"), 0u);

  open_main();                           // w3
  backend.set_menu_bar({orv_core::menu::MenuItem::submenu("Trips", {})});
  ASSERT_NE(backend.menu_bar_text.find("Trips"), std::string::npos);
  open(spec_of("After", 300, 200));             // w4
  open(spec_of("Bare", 300, 200), true);        // w5
  // Drops the calls made while opening, so that only the second menu change is examined.
  shim.clear_log();
  backend.set_menu_bar({orv_core::menu::MenuItem::submenu("Cities", {})});
  std::vector<std::string> targets;
  // The main window takes the menu through an entry of its own, and the others follow in opening
  // order. w1 and w2 get it although they were opened before there was a main window; w5 is left
  // out because it was opened without a menu.
  for (const orv::testing::FakeCall& call : shim.calls())
    targets.push_back(call.entry + " " + shim.name_of(call.pointer<void>(0)));
  EXPECT_EQ(targets, (std::vector<std::string>{"orv_xaml_set_app_menu w3", "orv_xaml_window_set_menu w1",
                                               "orv_xaml_window_set_menu w2", "orv_xaml_window_set_menu w4"}));
  EXPECT_EQ(shim.last("orv_xaml_window_set_menu").text(1), backend.menu_bar_text);
  EXPECT_NE(backend.menu_bar_text.find("Cities"), std::string::npos);
}

TEST_F(Windows, CloseOnlySecondaryWindowsWhileOtherCommandsFallBackToTheMain) {
  open_main();
  const orv_core::NativeHandle root = open(spec_of("W", 300, 200));
  const orv_core::NativeHandle other = stranger();
  shim.clear_log();
  // Closing has no fallback: an unknown root must not take the main window, and with it the
  // application's content, down. The title and raise commands below do fall back, to w1.
  backend.request_window_close(other);
  EXPECT_EQ(shim.count("orv_xaml_window_request_close"), 0u);
  backend.request_window_close(root);
  backend.set_window_title(other, "Main title");
  backend.set_window_title(root, "Second");
  backend.raise_window(other);
  backend.raise_window(root);
  EXPECT_EQ(shim.log(), (std::vector<std::string>{
                            "orv_xaml_window_request_close(w2)",
                            "orv_xaml_window_set_title(w1, \"Main title\")",
                            "orv_xaml_window_set_title(w2, \"Second\")",
                            "orv_xaml_window_raise(w1)",
                            "orv_xaml_window_raise(w2)",
                        }));
}

TEST_F(Windows, EveryWindowChangeReachesItsShimEntry) {
  namespace windows = orv_core::windows;
  using orv_geometry::Point;
  using orv_geometry::Size;
  using B = windows::CaptionButton;
  const orv_core::NativeHandle unknown = stranger();
  // With neither a window of its own nor a main window to fall back to, the change is dropped
  // without a shim call.
  backend.apply_window_update(unknown, AnyValue::of(windows::WindowChange(windows::AttentionChange{true})));
  EXPECT_EQ(shim.count("orv_xaml_window_attention"), 0u);  // no window at all
  open_main();
  const orv_core::NativeHandle root = open(spec_of("W", 300, 200));
  // One themed element, to see the theme applied again.
  int reapplied = 0;
  // The applier only counts its runs. The count is set to 0 before each case, so anything that
  // happens at registration does not matter.
  ElementHandle* themed = orv_xaml_container_new();
  theme_note(themed, ThemeAspect::Fill,
             std::make_shared<const std::function<void(ElementHandle*, const orv_spec::ThemePalette&)>>(
                 [&](ElementHandle*, const orv_spec::ThemePalette&) { ++reapplied; }));

  // `calls` holds the window entries expected, in order. A content size change sends a flag before
  // the position and another before the size, because 0 or a negative coordinate is a valid
  // position: a lone position of -40, 10 goes out as 1, -40, 10, 0, 0, 0. Limits carry no flags,
  // and a missing one is sent as 0, 0. An appearance of nullopt goes out as -1.
  struct Case {
    windows::WindowChange change;
    orv_core::NativeHandle target;
    std::vector<std::string> calls;
    int reapplied = 0;
  };
  // w1 is the main window, which an unknown root falls back to; w2 is root's.
  const Case cases[] = {
      {windows::StateChange{windows::WindowState::Maximised}, root, {"orv_xaml_window_set_state(w2, 2)"}},
      {windows::StateChange{windows::WindowState::Minimised}, unknown, {"orv_xaml_window_set_state(w1, 1)"}},
      {windows::ContentProtectionChange{true}, root, {"orv_xaml_window_set_private(w2, 1)"}},
      {windows::ContentProtectionChange{false}, unknown, {"orv_xaml_window_set_private(w1, 0)"}},
      {windows::ContentSizeChange{Size{1040, 860}, Point{120, 80}}, root,
       {"orv_xaml_window_set_content_size(w2, 1, 120, 80, 1, 1040, 860)"}},
      {windows::ContentSizeChange{Size{800, 600}, std::nullopt}, unknown,
       {"orv_xaml_window_set_content_size(w1, 0, 0, 0, 1, 800, 600)"}},
      {windows::ContentSizeChange{std::nullopt, Point{-40, 10}}, root,
       {"orv_xaml_window_set_content_size(w2, 1, -40, 10, 0, 0, 0)"}},
      {windows::LimitsChange{Size{320, 240}, std::nullopt}, root, {"orv_xaml_window_set_limits(w2, 320, 240, 0, 0)"}},
      {windows::LimitsChange{std::nullopt, Size{1200, 900}}, unknown,
       {"orv_xaml_window_set_limits(w1, 0, 0, 1200, 900)"}},
      {windows::CaptionButtonChange{B::AlwaysOnTop, true}, root, {"orv_xaml_window_set_behavior(w2, 0, 1)"}},
      {windows::CaptionButtonChange{B::SkipTaskbar, true}, root, {"orv_xaml_window_set_behavior(w2, 1, 1)"}},
      {windows::CaptionButtonChange{B::Resizable, false}, root, {"orv_xaml_window_set_behavior(w2, 2, 0)"}},
      {windows::CaptionButtonChange{B::MinimiseButton, false}, root, {"orv_xaml_window_set_behavior(w2, 3, 0)"}},
      {windows::CaptionButtonChange{B::MaximiseButton, true}, root, {"orv_xaml_window_set_behavior(w2, 4, 1)"}},
      {windows::CaptionButtonChange{B::Closable, false}, unknown, {"orv_xaml_window_set_behavior(w1, 5, 0)"}},
      {windows::CaptionButtonChange{B::Visible, true}, root, {"orv_xaml_window_set_behavior(w2, 6, 1)"}},
      {windows::ReservedChange{}, root, {}},
      {windows::CaptionButtonChange{static_cast<B>(5), true}, root, {}},  // no button has that tag
      {windows::AppearanceChange{true}, root, {"orv_xaml_window_set_appearance(w2, 1)"}, 1},
      {windows::AppearanceChange{false}, root, {"orv_xaml_window_set_appearance(w2, 0)"}, 1},
      {windows::AppearanceChange{std::nullopt}, unknown, {"orv_xaml_window_set_appearance(w1, -1)"}, 1},
      {windows::AttentionChange{true}, root, {"orv_xaml_window_attention(w2, 1)"}},
      {windows::AttentionChange{false}, unknown, {"orv_xaml_window_attention(w1, 0)"}},
  };
  // The behaviour numbers sent to the shim are not the enum's own tags: Closable goes out as 5,
  // while tag 5 of the enum names no button and sends nothing.
  for (const Case& c : cases) {
    // `c` refers into the array, so the difference of the addresses is the index of the case,
    // which a failure then prints.
    SCOPED_TRACE(&c - cases);
    shim.clear_log();
    reapplied = 0;
    backend.apply_window_update(c.target, AnyValue::of(c.change));
    // The theme's own reading of colours and windows aside.
    std::vector<std::string> calls = shim.log();
    std::erase_if(calls, [](const std::string& call) { return !call.starts_with("orv_xaml_window_"); });
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(reapplied, c.reapplied);
  }
  shim.clear_log();
  // A value of another type is ignored. The log is checked unfiltered here, so not even a theme
  // reading may happen.
  backend.apply_window_update(root, AnyValue::of(std::string("not a change")));
  EXPECT_TRUE(shim.log().empty());
  // The window follows the application again, as it began.
  backend.apply_window_update(root, AnyValue::of(windows::WindowChange(windows::AppearanceChange{std::nullopt})));
  // The applier holds a reference to the local `reapplied` and would outlive it in the thread's
  // registry, so it is removed before the test returns.
  theme_forget_all(themed);
}

TEST_F(Windows, FramesAreReadFromTheShim) {
  // No window can be found, so the answer comes without asking the shim.
  EXPECT_EQ(backend.window_frame(stranger()), std::nullopt);  // no window at all
  EXPECT_EQ(shim.count("orv_xaml_window_frame"), 0u);
  open_main();
  const orv_core::NativeHandle root = open(spec_of("W", 300, 200));
  EXPECT_EQ(backend.window_frame(root), std::nullopt);  // the shim could not read it
  // The shim fills x, y, width and height in that order and reports success with 1. Until this
  // hook is set the entry reports no success, which gives nullopt.
  shim.on("orv_xaml_window_frame", [](orv::testing::FakeCall& call) {
    double* out = call.pointer<double>(1);
    out[0] = 10, out[1] = 20, out[2] = 300, out[3] = 200;
    call.result = std::int64_t{1};
  });
  EXPECT_EQ(backend.window_frame(root), (orv_core::layout::Rect{10, 20, 300, 200}));
  EXPECT_EQ(shim.last("orv_xaml_window_frame").args.size(), 2u);
  // The frame is asked of w2, the window that belongs to the root, and not of the main window.
  EXPECT_EQ(shim.name_of(std::get<orv::testing::Pointer>(shim.last("orv_xaml_window_frame").args[0]).address),
            "w2");
}

TEST_F(Windows, TheMainContentSizeIsWhatTheShimReadsWhenBothSidesArePositive) {
  EXPECT_EQ(backend.main_window_content_size(), std::nullopt);  // no main window
  EXPECT_EQ(shim.count("orv_xaml_snapshot_size"), 0u);
  open_main();
  struct Case {
    std::int64_t answer;
    double width, height;
    std::optional<orv_core::layout::Size> expected;
  };
  // Here 0 means success, the opposite of the frame entry. A NaN height is refused like a zero
  // one, since no comparison finds NaN greater than 0.
  const Case cases[] = {
      {0, 800, 600, orv_core::layout::Size{800, 600}},
      {9, 800, 600, std::nullopt},  // not read: what it wrote does not count
      {0, 0, 600, std::nullopt},
      {0, 800, std::nan(""), std::nullopt},
  };
  for (const Case& c : cases) {
    // Installed anew in each round, so the shim answers with the values of the current case.
    shim.on("orv_xaml_snapshot_size", [&](orv::testing::FakeCall& call) {
      double* out = call.pointer<double>(1);
      out[0] = c.width, out[1] = c.height;
      call.result = c.answer;
    });
    EXPECT_EQ(backend.main_window_content_size(), c.expected) << c.answer << " " << c.width << "x" << c.height;
  }
  EXPECT_EQ(shim.name_of(std::get<orv::testing::Pointer>(shim.last("orv_xaml_snapshot_size").args[0]).address),
            "w1");
}

TEST_F(Windows, ForgettingTheRootDestroysTheWindow) {
  const orv_core::NativeHandle root = open(spec_of("W", 300, 200));
  // The caller passes the root element, yet the whole window goes: its record is removed and the
  // shim is told to destroy w1.
  backend.dispose_view(root);
  EXPECT_TRUE(backend.windows.empty());
  EXPECT_EQ(shim.log("orv_xaml_window_destroy"), std::vector<std::string>{"orv_xaml_window_destroy(w1)"});
}

TEST_F(Windows, AClosedWindowsRootReachesNoOtherWindow) {
  namespace toolbar = orv_core::toolbar;
  open_main();
  // Like the closed root further down, this handle matches no entry in `backend.windows`, yet the
  // two must be treated differently.
  const orv_core::NativeHandle unattached = stranger();
  const orv_core::NativeHandle root = open(spec_of("W", 300, 200));
  backend.dispose_view(root);
  shim.clear_log();
  // A late command for a closed window must not fall back, or the main window would be renamed,
  // resized or raised in its place. The calls down to the toolbar update therefore leave the log
  // empty.
  backend.set_window_title(root, "Late");
  backend.raise_window(root);
  backend.request_window_close(root);
  backend.apply_window_update(root, AnyValue::of(orv_core::windows::WindowChange(
                                        orv_core::windows::ContentSizeChange{orv_geometry::Size{10, 10}, {}})));
  EXPECT_EQ(backend.window_frame(root), std::nullopt);
  const toolbar::ToolbarOps ops{toolbar::RemoveOp{"old"}};
  // The toolbar operations are dropped as well, and the result is 0.
  EXPECT_EQ(backend.set_toolbar_items(root, AnyValue::of(ops)), 0u);
  backend.set_toolbar(root, AnyValue::of(toolbar::ToolbarItemUpdate{"find", toolbar::SetEnabled{false}}));
  EXPECT_EQ(shim.log(), std::vector<std::string>{});
  // A view with no window of its own still speaks for the main window.
  backend.set_window_title(unattached, "Main");
  // This also shows that w1 was reachable all along, so the empty log above comes from the closed
  // root and not from a missing main window.
  EXPECT_EQ(shim.log(), std::vector<std::string>{"orv_xaml_window_set_title(w1, \"Main\")"});
}

}  // namespace
}  // namespace orv_toolkit_winui
