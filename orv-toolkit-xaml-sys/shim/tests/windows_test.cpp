// Secondary windows and the operations on either kind of window record, as
// the backend calls them.

#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include "orv/ui/headless_driver.hpp"
#include "shim_fixture.hpp"
#include "layout_reports.hpp"
#include "windows.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using ::testing::ElementsAre;

// Shared by every handler the fixture installs. The handlers become plain function pointers, so
// they can capture nothing, and the order of calls across kinds of event can be checked only if
// they all write to one list. Tests act on a window through the C functions, then compare the
// whole list with ElementsAre, so one extra or missing call fails them.
std::vector<std::string> events;

class Windows : public ShimTest {
 protected:
  // The handlers are in place before the main window opens, so whatever it reports while opening
  // is recorded too. The tests that compare the list without clearing it first rely on that being
  // nothing.
  void SetUp() override {
    ShimTest::SetUp();
    events.clear();
    orv_xaml_set_window_state_handler([](uint64_t id, int32_t state) {
      // The main window's id has all 64 bits set. The cast to a signed number makes it print as
      // -1, while a secondary window prints the id it was created with.
      events.push_back("state " + std::to_string(int64_t(id)) + " " + std::to_string(state));
    });
    orv_xaml_set_window2_handlers(
        [](uint64_t id, int32_t w, int32_t h) {
          events.push_back("resize " + std::to_string(id) + " " + std::to_string(w) + "x" + std::to_string(h));
        },
        [](uint64_t id) { events.push_back("close " + std::to_string(id)); },
        [](uint64_t id, int32_t active) {
          // No test here expects an activation, so one that arrives shows up as an extra entry in
          // the compared lists.
          events.push_back("activate " + std::to_string(id) + " " + std::to_string(active));
        });
    orv_xaml_set_quit_handler([] { events.push_back("quit"); });
    main = open_main();
  }

  // Returns x, y, width and height. The values start at -1, so a slot the call leaves unwritten
  // stands out from a real coordinate such as 0. The call answers 1 on success; a failure is
  // recorded, but the test goes on with the -1 values.
  std::vector<double> frame_of(void* window) {
    std::vector<double> xywh(4, -1);
    EXPECT_EQ(orv_xaml_window_frame(window, xywh.data()), 1);
    return xywh;
  }

  OrvHostWindow* main = nullptr;
};

TEST_F(Windows, ModalSecondaryWindowHasNoResizeOrMinMax) {
  // After the size come the window's id, 7, and the modal flag, 1. The null chrome argument leaves
  // the frame and placement at their defaults.
  OrvWindow2* modal = orv_xaml_window_new2("Trip", 640, 480, 7, 1, nullptr);
  ASSERT_NE(modal, nullptr);
  orv_ui::Window* w = window_of(modal);
  EXPECT_EQ(w->client_size(), (orv_ui::Size{640, 480}));
  EXPECT_FALSE(w->frame().resizable);
  EXPECT_FALSE(w->frame().minimise_button);
  EXPECT_FALSE(w->frame().maximise_button);
  // The registry entry keeps its own copy of the resizable flag and the id, so both it and the
  // frame are checked.
  EXPECT_FALSE(slot_of(w)->entry.resizable);
  EXPECT_EQ(slot_of(w)->entry.window_id, 7u);
  // Owned by the main window, which takes no input while it shows; hidden
  // (its close button) or gone, it blocks nothing.
  EXPECT_EQ(w->owner(), window_of(main));
  EXPECT_EQ(window_of(main)->blocking_modal(), w);
  // Sends the message the close button would send. The modal is only hidden by it, which is why
  // its root can still be fetched below.
  w->handle_message({orv_ui::WindowMessage::Type::close_requested, {}});
  EXPECT_EQ(window_of(main)->blocking_modal(), nullptr);
  ElementHandle* root = orv_xaml_window_core_root(modal);
  ASSERT_NE(element_of(root), nullptr);
  EXPECT_EQ(element_of(root)->window(), w);
  // The root handle is the caller's own and is released apart from the window record.
  orv_xaml_destroy_element(root);
  orv_xaml_window_destroy(modal);
  EXPECT_EQ(slot_of(w), nullptr);
}

TEST_F(Windows, ClosingHidesSecondaryAndAsksTheBackendForMain) {
  OrvWindow2* second = orv_xaml_window_new2("Trip", 640, 480, 3, 0, nullptr);
  EXPECT_THAT(events, ElementsAre("resize 3 640x480"));  // the first layout reports
  // Drops the report of the first layout, so that the next list holds only what closing causes.
  events.clear();
  orv_xaml_window_request_close(second);
  EXPECT_THAT(events, ElementsAre("close 3"));
  EXPECT_FALSE(window_of(second)->frame().visible);
  // The record stays valid until destroyed.
  orv_xaml_window_set_title(second, "Still here");
  EXPECT_EQ(window_of(second)->title(), "Still here");
  // For the main window the request only calls the quit handler. The window stays visible, because
  // ending the application is left to the backend.
  orv_xaml_window_request_close(main);
  EXPECT_THAT(events, ElementsAre("close 3", "quit"));
  EXPECT_TRUE(window_of(main)->frame().visible);
  orv_xaml_window_destroy(second);
}

// The backend may end a secondary window inside its close callback, from
// the application's close or the user's.
OrvWindow2* closing = nullptr;

TEST_F(Windows, ACloseCallbackMayDestroyTheWindow) {
  // Replaces all three handlers. With no resize handler the first layout of each window leaves no
  // entry, so the final list holds just the two closes.
  orv_xaml_set_window2_handlers(nullptr, [](uint64_t id) {
    events.push_back("close " + std::to_string(id));
    // The pointer is set to null before the destroy call starts. Code that runs during the
    // destruction therefore can't pick up the old record, and the test can tell from the null that
    // the callback ran.
    orv_xaml_window_destroy(std::exchange(closing, nullptr));
  }, nullptr);
  closing = orv_xaml_window_new2("Trip", 640, 480, 3, 0, nullptr);
  // The application's close calls back before it returns, so the result is checked at once. The
  // user's close further down is given a settle first.
  orv_xaml_window_request_close(closing);
  EXPECT_EQ(closing, nullptr);
  closing = orv_xaml_window_new2("Trip", 640, 480, 4, 0, nullptr);
  loop().user_close(*window_of(closing));
  settle();
  EXPECT_EQ(closing, nullptr);
  EXPECT_THAT(events, ElementsAre("close 3", "close 4"));
}

// So may a control's callback inside the window, while its input or its
// layout is still being dispatched there: the Close button's click, the
// Enter that submits the window's field, a control's first layout, that of
// a popover's content as the popover opens, or that of a control added just
// before a focused field turns secure.
TEST_F(Windows, AControlsCallbackMayDestroyItsWindow) {
  // Each value picks the one callback that destroys the window. The others are left null or
  // unregistered, so a case can pass only by its own route.
  enum class Via { click, enter, loaded, popover, secure };
  const struct {
    const char* what;
    Via via;
  } cases[] = {{"a button's click", Via::click},
               {"a field's Enter", Via::enter},
               {"a control's loaded", Via::loaded},
               {"a popover content's loaded", Via::popover},
               {"a control's loaded as a field turns secure", Via::secure}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    closing = orv_xaml_window_new2("Rename", 300, 200, 5, 0, nullptr);
    // Taken while the record is alive, since the callback will null `closing`. Once the callback
    // has run, this reference must not be used again.
    orv_ui::Window& window = *window_of(closing);
    ElementHandle* root = orv_xaml_window_core_root(closing);
    OrvXamlCallback close = [](uint64_t) { orv_xaml_window_destroy(std::exchange(closing, nullptr)); };
    ElementHandle* control = orv_xaml_button_new("Close", 1, c.via == Via::click ? close : nullptr);
    // The enter and secure cases need a text field, so the button made above is released and
    // replaced before it joins the tree.
    if (c.via == Via::enter || c.via == Via::secure) {
      orv_xaml_destroy_element(control);
      control = orv_xaml_text_field_new("Trip", "", 1, nullptr);
    }
    if (c.via == Via::enter)
      orv_xaml_enable_focus(control, 1, [](uint64_t, int32_t state) {
        // Only state 2, the one Enter produces in this case, ends the window. The callback also
        // hears other states, such as the focus given further down, and those must leave the
        // window open.
        if (state == 2) orv_xaml_window_destroy(std::exchange(closing, nullptr));
      });
    // Registered before the control joins the tree, because the first layout below is what makes
    // it fire.
    if (c.via == Via::loaded) orv_xaml_on_control_loaded(control, 1, close);
    orv_ui::Element& e = *element_of(control);
    e.set(orv_ui::Prop::width, 120.0);
    e.set(orv_ui::Prop::height, 32.0);
    orv_xaml_add_child(root, control);
    // In the loaded case the window is destroyed inside this call. The later steps that use
    // `window` belong to the secure, enter and click cases, where it is still alive at that point.
    window.update_layout();
    ElementHandle* content = nullptr;  // closes as it loads
    ElementHandle* rebuilt = nullptr;
    // Made after the first layout, so that its loaded callback can't fire there. It fires later,
    // when the popover opens or the field is rebuilt.
    if (c.via == Via::popover || c.via == Via::secure) {
      content = orv_xaml_button_new("Closing", 1, nullptr);
      orv_xaml_on_control_loaded(content, 1, close);
    }
    if (c.via == Via::popover) {
      // The call still answers 1, although the content's loaded callback ends the window as the
      // popover opens.
      EXPECT_EQ(orv_xaml_popover(control, content, 100, 40, 1, nullptr), 1);
    }
    if (c.via == Via::secure) {
      // The field must hold the focus before it turns secure, as that is the path under test. The
      // content added next has had no layout yet, so its loaded callback is still due when the
      // field is rebuilt.
      ASSERT_TRUE(window.focus(e, orv_ui::FocusState::keyboard));
      orv_xaml_add_child(root, content);
      // Turning secure hands back a handle to a new element. It is not null even though the window
      // goes away during the call, and it is released separately from the old control's handle.
      rebuilt = orv_xaml_field_set_secure(control, 1, 1, nullptr, nullptr);
      EXPECT_NE(rebuilt, nullptr);
    }
    if (c.via == Via::enter) {
      ASSERT_TRUE(window.focus(e, orv_ui::FocusState::keyboard));
      orv_ui::test_control::inject_key(window, orv_ui::kKeyEnter, true);
    } else if (c.via == Via::click) {
      orv_ui::test_control::click_at(window, {10, 10});
    }
    settle();
    EXPECT_EQ(closing, nullptr);
    // The handles outlive the window they were shown in, and each must still be released once
    // after it is gone.
    if (content) orv_xaml_destroy_element(content);
    if (rebuilt) orv_xaml_destroy_element(rebuilt);
    orv_xaml_destroy_element(control);
    orv_xaml_destroy_element(root);
  }
}

// The states used in these tests are 0 normal, 1 minimised, 2 maximised and 3 full screen. Asking
// for the state the window already has reports nothing, so four requests give two events.
TEST_F(Windows, StateChangesReportOnceEach) {
  orv_xaml_window_set_state(main, 2);
  orv_xaml_window_set_state(main, 2);
  orv_xaml_window_set_state(main, 0);
  orv_xaml_window_set_state(main, 9);  // ignored
  EXPECT_THAT(events, ElementsAre("state -1 2", "state -1 0"));
}

// Raising restores a minimised window, and the backend hears the new state.
TEST_F(Windows, RaisingAMinimisedWindowReportsItRestored) {
  OrvWindow2* second = orv_xaml_window_new2("Trip", 640, 480, 3, 0, nullptr);
  events.clear();
  // The two record types are unrelated, and the state and raise functions take either as a void
  // pointer. They have to tell which kind they were given.
  for (void* record : {static_cast<void*>(main), static_cast<void*>(second)}) {
    orv_xaml_window_set_state(record, 1);
    orv_xaml_window_raise(record);
    orv_xaml_window_raise(record);  // already restored: nothing more to hear
  }
  EXPECT_THAT(events, ElementsAre("state -1 1", "state -1 0", "state 3 1", "state 3 0"));
  orv_xaml_window_destroy(second);
}

TEST_F(Windows, FullScreenAndBackRestoresTheSavedFrame) {
  // Each pair of numbers follows a flag that says whether it applies: here both the position 120,
  // 80 and the size 900 by 700 do.
  orv_xaml_window_set_content_size(main, 1, 120, 80, 1, 900, 700);
  std::vector<double> before = frame_of(main);
  EXPECT_THAT(before, ElementsAre(120, 80, 900, 700));
  orv_xaml_window_set_state(main, 3);
  // Full screen covers the whole monitor, 1080 high, and not just the work area, which is 1040
  // high.
  EXPECT_THAT(frame_of(main), ElementsAre(0, 0, 1920, 1080));
  EXPECT_FALSE(window_of(main)->frame().decorated);
  orv_xaml_window_set_state(main, 0);
  EXPECT_EQ(frame_of(main), before);
  EXPECT_TRUE(window_of(main)->frame().decorated);

  // Going from maximised to full screen must not save the maximised frame over the normal one.
  // Leaving full screen returns straight to 120, 80, 900, 700 in the normal state.
  orv_xaml_window_set_state(main, 2);
  orv_xaml_window_set_state(main, 3);
  orv_xaml_window_set_state(main, 0);
  EXPECT_EQ(frame_of(main), before);
  EXPECT_EQ(window_of(main)->frame().show, orv_ui::ShowState::normal);
  EXPECT_THAT(events, ElementsAre("state -1 3", "state -1 0", "state -1 2", "state -1 3", "state -1 0"));
}

// A frame asked for beyond the pixel range reads back at the range's ends,
// and a width spanning more than the range saturates rather than wrapping.
TEST_F(Windows, AFrameBeyondThePixelRangeSaturates) {
  constexpr double kMax = INT32_MAX, kMin = INT32_MIN;
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // The edges saturate, and the size is what lies between them. In the second case x and the right
  // edge both end at the maximum, so the width is 0, while y at the minimum plus 600 still fits.
  // In the third the edges -2e9 and 2e9 both fit, but the 4e9 between them does not and is cut to
  // the maximum.
  const struct {
    double x, y, width, height;
    std::vector<double> frame;
  } cases[] = {
      {0, 0, 1e300, 1e300, {0, 0, kMax, kMax}},
      {1e300, -1e300, 800, 600, {kMax, kMin, 0, 600}},
      {-2e9, -2e9, 4e9, 4e9, {-2e9, -2e9, kMax, kMax}},
      {0, 0, kInf, 600, {0, 0, kMax, 600}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
    orv_xaml_window_set_content_size(main, 1, c.x, c.y, 1, c.width, c.height);
    EXPECT_EQ(frame_of(main), c.frame);
    (void)window_of(main)->snapshot();  // paints, whatever the size
    // An ordinary frame set afterwards must read back exactly, so nothing of the saturated one is
    // left over for the next case.
    orv_xaml_window_set_content_size(main, 1, 10, 20, 1, 900, 700);
    EXPECT_THAT(frame_of(main), ElementsAre(10, 20, 900, 700));
  }
}

TEST_F(Windows, AContentSizeBeyondThePixelRangeReportsTheRangesEnd) {
  OrvWindow2* second = orv_xaml_window_new2("Trip", 640, 480, 3, 0, nullptr);
  events.clear();
  // The first flag is 0, so the position is left as it is and only the size is set.
  orv_xaml_window_set_content_size(second, 0, 0, 0, 1, 1e300, 1e300);
  // The resize report comes out of layout, so the window is laid out here before the list is read.
  layout_window(*window_of(second));
  EXPECT_THAT(events, ElementsAre("resize 3 2147483647x2147483647"));
  orv_xaml_window_destroy(second);
}

TEST_F(Windows, BehavioursReachTheFrameAndTheRegistry) {
  // Pairs a behaviour number with the frame field it must change. The readers capture nothing, so
  // they fit a plain function pointer.
  struct Case {
    int32_t kind;
    bool (*read)(const orv_ui::WindowFrame&);
  };
  const Case cases[] = {
      {0, [](const orv_ui::WindowFrame& f) { return f.topmost; }},
      {1, [](const orv_ui::WindowFrame& f) { return f.skip_taskbar; }},
      {2, [](const orv_ui::WindowFrame& f) { return f.resizable; }},
      {3, [](const orv_ui::WindowFrame& f) { return f.minimise_button; }},
      {4, [](const orv_ui::WindowFrame& f) { return f.maximise_button; }},
      {5, [](const orv_ui::WindowFrame& f) { return f.closable; }},
      {6, [](const orv_ui::WindowFrame& f) { return f.visible; }},
  };
  for (const Case& c : cases) {
    // Switching on and then off shows that the call has an effect whichever value the field
    // started with. It also leaves every behaviour off, which the registry checks after the loop
    // depend on.
    orv_xaml_window_set_behavior(main, c.kind, 1);
    EXPECT_TRUE(c.read(window_of(main)->frame())) << c.kind;
    orv_xaml_window_set_behavior(main, c.kind, 0);
    EXPECT_FALSE(c.read(window_of(main)->frame())) << c.kind;
  }
  EXPECT_FALSE(slot_of(window_of(main))->entry.closable);
  EXPECT_FALSE(slot_of(window_of(main))->entry.resizable);
}

TEST_F(Windows, LimitsClampTheCurrentSize) {
  // The order is minimum width, minimum height, maximum width, maximum height, and 0 means no
  // limit. The window is widened to the 1200 minimum and cut to the 600 maximum at once, without
  // waiting for a resize.
  orv_xaml_window_set_limits(main, 1200, 0, 0, 600);
  EXPECT_EQ(window_of(main)->client_size(), (orv_ui::Size{1200, 600}));
  EXPECT_EQ(window_of(main)->frame().min_size.width, 1200);
  EXPECT_EQ(window_of(main)->frame().max_size.height, 600);
}

TEST_F(Windows, MaximisingStaysWithinTheMaximum) {
  orv_xaml_window_set_limits(main, 0, 0, 1000, 0);
  orv_xaml_window_set_state(main, 2);
  // The work area is 1920 by 1040. The width stops at the 1000 limit, and the height, which has
  // none, takes all 1040.
  EXPECT_EQ(window_of(main)->client_size(), (orv_ui::Size{1000, 1040}));
}

TEST_F(Windows, CentredPlacementUsesTheWorkArea) {
  // The sixth field chooses the placement: 1 centres the window, and 2 puts it at the point in the
  // last two fields.
  OrvXamlChrome centred{0, 0, 0, 1, 1, 1, 0, 0};
  OrvWindow2* second = orv_xaml_window_new2("Trip", 640, 480, 4, 0, &centred);
  // This gives 640 and 280. Centring on the whole 1080 of the monitor would give a y of 300
  // instead.
  EXPECT_THAT(frame_of(second), ElementsAre((1920 - 640) / 2, (1040 - 480) / 2, 640, 480));
  OrvXamlChrome at{0, 0, 0, 1, 1, 2, 33.4, 12.6};
  OrvWindow2* third = orv_xaml_window_new2("Trip", 640, 480, 5, 0, &at);
  // Positions are rounded to the nearest whole number and not cut off: 33.4 becomes 33, and 12.6
  // becomes 13.
  EXPECT_THAT(frame_of(third), ElementsAre(33, 13, 640, 480));
  orv_xaml_window_destroy(second);
  orv_xaml_window_destroy(third);
}

TEST_F(Windows, MonitorsAreCountedBeyondTheCapacity) {
  // Only the headless driver lets a test choose its monitors, so the cast has to succeed before
  // anything else can be checked.
  auto* driver = dynamic_cast<orv_ui::HeadlessDriver*>(&loop().driver());
  ASSERT_NE(driver, nullptr);
  std::string long_name(200, 'x');
  long_name.replace(126, 2, "\xC3\xA9");  // é straddles the description's end
  driver->set_monitors({{"display-0", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, true},
                        {long_name, {1920, 0, 2560, 1440}, {1920, 0, 2560, 1400}, 1.5, false}});
  // With no room at all the call still returns the full count, so a caller can ask first and then
  // provide a list of that size.
  EXPECT_EQ(orv_xaml_monitors(nullptr, 0), 2);
  OrvXamlMonitor list[2];
  // At most the given capacity is filled, but the return value stays the total of 2. A caller must
  // not read that many entries from a shorter list.
  EXPECT_EQ(orv_xaml_monitors(list, 1), 2);
  EXPECT_STREQ(list[0].device_id, "display-0");
  EXPECT_EQ(list[0].primary, 1u);
  EXPECT_EQ(orv_xaml_monitors(list, 2), 2);
  EXPECT_EQ(list[1].scale, 1.5);
  // The two-byte character at bytes 126 and 127 doesn't fit whole, so the text ends before it and
  // stays valid UTF-8. The device id has more room, keeps the character and is cut at 159 bytes.
  EXPECT_EQ(std::string(list[1].description), std::string(126, 'x'));
  EXPECT_EQ(std::strlen(list[1].device_id), 159u);
}

// Positions and sizes of every monitor are in logical units of the system
// scale (the primary monitor's), whatever the monitor's own scale.
TEST_F(Windows, MonitorsAreInLogicalUnitsOfThePrimaryScale) {
  auto* driver = dynamic_cast<orv_ui::HeadlessDriver*>(&loop().driver());
  ASSERT_NE(driver, nullptr);
  // The primary monitor comes second on purpose: the scale has to be taken from the entry marked
  // primary, not from the first one. The results keep the driver's order.
  driver->set_monitors({{"display-1", {3840, 0, 1920, 1080}, {3840, 0, 1920, 1040}, 1.0, false},
                        {"display-0", {0, 0, 3840, 2160}, {0, 0, 3840, 2080}, 2.0, true}});
  OrvXamlMonitor list[2];
  ASSERT_EQ(orv_xaml_monitors(list, 2), 2);
  // This monitor's own scale is 1, yet its pixels are divided by the primary's 2: 3840 becomes
  // 1920, 1920 becomes 960 and 1080 becomes 540.
  EXPECT_THAT((std::array{list[0].x, list[0].y, list[0].width, list[0].height}), ElementsAre(1920, 0, 960, 540));
  EXPECT_THAT((std::array{list[0].work_x, list[0].work_y, list[0].work_width, list[0].work_height}),
              ElementsAre(1920, 0, 960, 520));
  EXPECT_THAT((std::array{list[1].x, list[1].y, list[1].width, list[1].height}), ElementsAre(0, 0, 1920, 1080));
  EXPECT_THAT((std::array{list[1].work_x, list[1].work_y, list[1].work_width, list[1].work_height}),
              ElementsAre(0, 0, 1920, 1040));
  // The scale field is the exception: it gives each monitor's own scale.
  EXPECT_EQ(list[0].scale, 1.0);
  EXPECT_EQ(list[1].scale, 2.0);
}

// Desktop positions and the window's frame are in the system scale's
// logical units too, whatever scale the window itself has; content sizes
// keep the window's own.
TEST_F(Windows, DesktopPositionsUseTheSystemScale) {
  auto* driver = dynamic_cast<orv_ui::HeadlessDriver*>(&loop().driver());
  ASSERT_NE(driver, nullptr);
  driver->set_monitors({{"display-0", {0, 0, 3840, 2160}, {0, 0, 3840, 2080}, 2.0, true}});
  orv_xaml_window_set_content_size(main, 1, 100, 50, 1, 900, 700);
  // The position is multiplied by the system scale of 2, while the content size stays 900 by 700
  // in the window's own units. Read back as a frame, that size is halved to 450 by 350.
  EXPECT_EQ(window_of(main)->frame().position, (orv_ui::Point{200, 100}));
  EXPECT_EQ(window_of(main)->client_size(), (orv_ui::Size{900, 700}));
  EXPECT_THAT(frame_of(main), ElementsAre(100, 50, 450, 350));
  OrvXamlChrome at{0, 0, 0, 1, 1, 2, 33.4, 12.6};
  OrvWindow2* second = orv_xaml_window_new2("Trip", 640, 480, 5, 0, &at);
  // Scaling comes before rounding: 66.8 becomes 67 and 25.2 becomes 25. Rounding first would give
  // 66 and 26.
  EXPECT_EQ(window_of(second)->frame().position, (orv_ui::Point{67, 25}));
  orv_xaml_window_destroy(second);
}

TEST_F(Windows, ContentSizeIsReportedInLogicalUnits) {
  // Static because this handler is given neither a context nor an id and can capture nothing. It
  // is cleared first, since it outlives a single run of the test.
  static std::vector<std::pair<int32_t, int32_t>> sizes;
  sizes.clear();
  orv_xaml_window_on_resize(main, [](int32_t w, int32_t h) { sizes.emplace_back(w, h); });
  window_of(main)->set_scale(1.5);
  // The size is 1001 by 701 pixels at scale 1.5, about 667.33 by 467.33 logical units, and is
  // reported in whole units as 667 by 467.
  window_of(main)->handle_message({orv_ui::WindowMessage::Type::resized, {1001 / 1.5, 701 / 1.5}});
  EXPECT_THAT(sizes, ElementsAre(std::pair{1040, 860}, std::pair{667, 467}));
}

TEST_F(Windows, CaptionInsetIsReportedForCaptionInClientWindows) {
  static std::vector<std::string> insets;
  insets.clear();
  orv_xaml_set_chrome_inset_handler([](uint64_t id, double inset) {
    insets.push_back(std::to_string(id) + " " + std::to_string(inset));
  });
  OrvXamlChrome caption{1, 0, 0, 1, 1, 0, 0, 0};
  OrvWindow2* second = orv_xaml_window_new2("Trip", 640, 480, 8, 0, &caption);
  // A window with the standard frame must add nothing to the list, so no entry for id 9 may
  // appear.
  orv_xaml_window_new2("Plain", 640, 480, 9, 0, nullptr);
  // Another size with the same inset adds no second entry, as an inset is reported only when it
  // changes.
  window_of(second)->handle_message({orv_ui::WindowMessage::Type::resized, {700, 500}});
  EXPECT_THAT(insets, ElementsAre("8 31.000000"));
  orv_xaml_window_set_state(second, 2);  // maximised: the bare caption
  window_of(second)->handle_message({orv_ui::WindowMessage::Type::resized, {1920, 1040}});
  EXPECT_THAT(insets, ElementsAre("8 31.000000", "8 23.000000"));
}

TEST_F(Windows, DragRegionsAnswerUnderControls) {
  ElementHandle* root = orv_xaml_window_root(main);
  // Places a 40 high element on the root canvas at `x`. The returned handle belongs to the test
  // and is released at its end.
  auto make_at = [&](orv_ui::Kind kind, double x, double w) {
    auto e = orv_ui::Element::make(kind);
    e->set(orv_ui::Prop::canvas_left, x);
    e->set(orv_ui::Prop::width, w);
    e->set(orv_ui::Prop::height, 40.0);
    ElementHandle* h = handle_of(e);
    orv_xaml_add_child(root, h);
    return h;
  };
  ElementHandle* bar = make_at(orv_ui::Kind::border, 0, 400);
  orv_xaml_hit_testable(bar);
  ElementHandle* button = make_at(orv_ui::Kind::button, 100, 50);
  // Registering twice and clearing twice further down must leave no region behind.
  orv_xaml_set_drag_region(bar, 1);
  orv_xaml_set_drag_region(bar, 1);
  window_of(main)->update_layout();
  // The answers are 1 for a control lying on a region, 2 for the region itself and 0 for neither.
  // The point at x 110 is on the button, which spans 100 to 150.
  EXPECT_EQ(hit_test_drag_regions(*window_of(main), {110, 10}), 1);
  EXPECT_EQ(hit_test_drag_regions(*window_of(main), {300, 10}), 2);
  EXPECT_EQ(hit_test_drag_regions(*window_of(main), {300, 100}), 0);
  // A disabled button takes no clicks, so the region beneath it answers at the same point.
  orv_xaml_set_enabled(button, 0);
  EXPECT_EQ(hit_test_drag_regions(*window_of(main), {110, 10}), 2);
  orv_xaml_set_drag_region(bar, 0);
  orv_xaml_set_drag_region(bar, 0);  // never registered now: nothing
  EXPECT_EQ(hit_test_drag_regions(*window_of(main), {300, 10}), 0);
  for (ElementHandle* h : {bar, button, root}) orv_xaml_destroy_element(h);
}

// A title area is often bare: a row without a fill, or an element that lets
// the pointer through. It still moves the window.
TEST_F(Windows, DragRegionsThatPaintNothingOrTakeNoPointerStillAnswer) {
  ElementHandle* root = orv_xaml_window_root(main);
  struct Case {
    const char* what;
    orv_ui::Kind kind;
    bool passthrough;
  };
  const Case cases[] = {{"a panel without a fill", orv_ui::Kind::stack_panel, false},
                        {"a canvas without a fill", orv_ui::Kind::canvas, false},
                        {"a passthrough border", orv_ui::Kind::border, true}};
  for (const Case& c : cases) {
    auto e = orv_ui::Element::make(c.kind);
    e->set(orv_ui::Prop::width, 400.0);
    e->set(orv_ui::Prop::height, 40.0);
    ElementHandle* bar = handle_of(e);
    orv_xaml_add_child(root, bar);
    if (c.passthrough) orv_xaml_set_passthrough(bar);
    orv_xaml_set_drag_region(bar, 1);
    // Regions are tested against the laid-out bounds, so the new bar needs a layout before the
    // first question.
    window_of(main)->update_layout();
    EXPECT_EQ(hit_test_drag_regions(*window_of(main), {300, 10}), 2) << c.what;
    EXPECT_EQ(hit_test_drag_regions(*window_of(main), {300, 100}), 0) << c.what;
    // Unregistered and removed before the next case, so that an earlier bar at the same place
    // can't answer for a later one.
    orv_xaml_set_drag_region(bar, 0);
    orv_xaml_remove_child(root, bar);
    orv_xaml_destroy_element(bar);
  }
  orv_xaml_destroy_element(root);
}

// A title row at y 40 to 80 on `root`: a border 400 wide, which the tests
// make a drag region, and a button 50 wide on it from `button_x`.
std::array<ElementHandle*, 2> add_title_row(ElementHandle* root, double button_x) {
  std::array<ElementHandle*, 2> made{};
  // The border is added first, so the button lies above it. The result keeps that order: the
  // border at index 0 and the button at index 1. The caller releases both handles.
  for (auto [i, kind, x, w] : {std::tuple{0, orv_ui::Kind::border, 0.0, 400.0},
                               std::tuple{1, orv_ui::Kind::button, button_x, 50.0}}) {
    auto e = orv_ui::Element::make(kind);
    e->set(orv_ui::Prop::canvas_left, x);
    e->set(orv_ui::Prop::canvas_top, 40.0);
    e->set(orv_ui::Prop::width, w);
    e->set(orv_ui::Prop::height, 40.0);
    made[std::size_t(i)] = handle_of(e);
    orv_xaml_add_child(root, made[std::size_t(i)]);
  }
  return made;
}

// The desktop asks the window itself: a standard window moves by its drag
// regions only, a caption-in-client window also by its caption strip.
TEST_F(Windows, WindowsOfEveryFrameModeAnswerTheDesktopsHitTest) {
  using orv_ui::HitArea;
  OrvXamlChrome caption{1, 0, 0, 1, 1, 0, 0, 0};
  OrvXamlChrome frameless{2, 0, 0, 1, 1, 0, 0, 0};
  OrvWindow2* captioned = orv_xaml_window_new2("Trip", 640, 480, 8, 0, &caption);
  OrvWindow2* bare = orv_xaml_window_new2("Map", 640, 480, 9, 0, &frameless);
  // Each window: a title row registered as a drag region and a button on it.
  ElementHandle* roots[] = {orv_xaml_window_root(main), orv_xaml_window_core_root(captioned),
                            orv_xaml_window_core_root(bare)};
  // A flat list of pairs, one for each window: even indexes are the title rows and odd ones the
  // buttons. The loops that step by 2 and the use of made[3] below depend on this order.
  std::vector<ElementHandle*> made;
  for (ElementHandle* root : roots)
    for (ElementHandle* h : add_title_row(root, 100)) made.push_back(h);
  orv_ui::Window* standard = window_of(main);
  orv_ui::Window* in_client = window_of(captioned);
  orv_ui::Window* no_frame = window_of(bare);
  for (orv_ui::Window* w : {standard, in_client, no_frame}) {
    w->update_layout();
    // The hook has to be there in every frame mode, even for a standard window with no drag region
    // yet.
    ASSERT_TRUE(w->hit_test_hook);
  }
  struct Case {
    const char* what;
    orv_ui::Window* window;
    orv_ui::Point at;
    HitArea without_regions, with_regions;
  };
  // At y 60 a point is within the title row, with x 300 beside the button and x 110 on it. Only
  // the points on the bare title row change once the regions are registered.
  const Case cases[] = {
      {"standard: on the title row", standard, {300, 60}, HitArea::client, HitArea::caption},
      {"standard: on its button", standard, {110, 60}, HitArea::client, HitArea::client},
      {"standard: below the row", standard, {300, 200}, HitArea::client, HitArea::client},
      {"standard: near the top edge", standard, {300, 2}, HitArea::client, HitArea::client},
      {"caption in client: the caption strip", in_client, {300, 20}, HitArea::caption, HitArea::caption},
      {"caption in client: the top band resizes", in_client, {300, 2}, HitArea::top, HitArea::top},
      {"caption in client: on the title row", in_client, {300, 60}, HitArea::client, HitArea::caption},
      {"caption in client: on its button", in_client, {110, 60}, HitArea::client, HitArea::client},
      {"frameless: the left border", no_frame, {2, 200}, HitArea::left, HitArea::left},
      {"frameless: on the title row", no_frame, {300, 60}, HitArea::client, HitArea::caption},
  };
  // The first pass runs before any region exists, so the second shows exactly what registering
  // them changes.
  for (const Case& c : cases) EXPECT_EQ(c.window->hit_test_hook(c.at), c.without_regions) << c.what;
  for (std::size_t i = 0; i < made.size(); i += 2) orv_xaml_set_drag_region(made[i], 1);
  for (const Case& c : cases) EXPECT_EQ(c.window->hit_test_hook(c.at), c.with_regions) << c.what;
  // A button in the caption strip stays a button.
  orv_xaml_set_geometry(made[3], 100, 0, 50, 20);
  in_client->update_layout();
  EXPECT_EQ(in_client->hit_test_hook({110, 10}), HitArea::client);
  for (std::size_t i = 0; i < made.size(); i += 2) orv_xaml_set_drag_region(made[i], 0);
  for (ElementHandle* h : made) orv_xaml_destroy_element(h);
  for (ElementHandle* root : roots) orv_xaml_destroy_element(root);
  orv_xaml_window_destroy(captioned);
  orv_xaml_window_destroy(bare);
}

// At every scale a screen has, the desktop's hit test tells a button from
// the drag region around it at the button's first and last pixel columns.
TEST_F(Windows, TheDesktopsHitTestFindsAControlByItsEdgePixelsAtEveryScale) {
  using orv_ui::HitArea;
  ElementHandle* root = orv_xaml_window_root(main);
  // The button starts at the odd position 101 and is 50 wide, so it holds columns 101 to 150. At
  // scale 1.25 its left edge falls at 126.25 pixels, where rounding the wrong way would move the
  // boundary by a column.
  const std::array<ElementHandle*, 2> made = add_title_row(root, 101);
  orv_xaml_set_drag_region(made[0], 1);
  orv_ui::Window* w = window_of(main);
  for (double scale : {1.0, 1.25, 1.5, 1.75, 2.0, 3.0}) {
    SCOPED_TRACE(scale);
    orv_ui::test_control::move_to_scale(*w, scale);
    // Lets the change of scale finish before the layout whose bounds the hook reads.
    settle();
    w->update_layout();
    ASSERT_TRUE(w->hit_test_hook);
    // The same points are used at each scale, so the hook is asked in logical units and the
    // boundaries must not move with the scale.
    EXPECT_EQ(w->hit_test_hook({100, 60}), HitArea::caption) << "the column before the button";
    EXPECT_EQ(w->hit_test_hook({101, 60}), HitArea::client) << "the button's first column";
    EXPECT_EQ(w->hit_test_hook({150, 60}), HitArea::client) << "its last column";
    EXPECT_EQ(w->hit_test_hook({151, 60}), HitArea::caption) << "the column after it";
    EXPECT_EQ(w->hit_test_hook({125, 40}), HitArea::client) << "its top row";
    EXPECT_EQ(w->hit_test_hook({125, 39}), HitArea::client) << "above the row, no region";
  }
  orv_xaml_set_drag_region(made[0], 0);
  for (ElementHandle* h : made) orv_xaml_destroy_element(h);
  orv_xaml_destroy_element(root);
}

TEST_F(Windows, NullAndGoneRecordsMeanTheMainWindowOrNothing) {
  orv_xaml_window_set_title(nullptr, "Main");
  EXPECT_EQ(window_of(main)->title(), "Main");
  orv_xaml_destroy_main_window();
  orv_xaml_window_set_title(nullptr, "Gone");
  // With the main window gone, its old record and null are both accepted and do nothing. Asking
  // for the frame then answers 0 instead of 1.
  orv_xaml_window_set_state(main, 2);
  double xywh[4] = {1, 1, 1, 1};
  EXPECT_EQ(orv_xaml_window_frame(main, xywh), 0);
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
