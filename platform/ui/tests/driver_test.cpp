/*
 * Checks how a display driver is chosen from the environment, how the headless driver lists
 * monitors, opens windows and presents frames, and how the SDL helpers turn waits, wake-ups, wheel
 * motion and drops into the toolkit's own terms. The SDL cases call those helpers directly with
 * tables of inputs, so they open no SDL window. Tests that need windows build a loop over a
 * headless driver, publish the window and call run_pending to let changes take effect. Environment
 * variables and system settings outlive a single test, so the tests that change them put them
 * back.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "orv/ui/driver.hpp"
#include "orv/ui/headless_driver.hpp"
#include "orv/ui/loop.hpp"
#include "orv/ui/test_control.hpp"
#include "orv/ui/window.hpp"
#include "sdl_drop.hpp"
#include "sdl_wait.hpp"
#include "sdl_wake.hpp"
#include "sdl_wheel.hpp"

namespace orv_ui {
namespace {

// Sets environment variables for a scope and puts the old values back.
class ScopedEnv {
 public:
  // A null value removes the variable, which differs from setting it to an empty string. The old
  // value is copied into a std::string before the change, since the pointer from getenv may not
  // survive setenv or unsetenv.
  void set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  // Undoes the changes newest first, because a name set several times has one entry for each call.
  // ORV_DISPLAY_DRIVER, set three times below, saves its original value, then nothing, then
  // "headless"; walking backwards makes the original the last one written.
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
      else unsetenv(it->first.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(DriverChoice, HeadlessWithoutADisplayAndUnknownNamesAreErrors) {
  ScopedEnv env;
  // Both display variables have to go, or the result would depend on the desktop the test happens
  // to run on.
  env.set("DISPLAY", nullptr);
  env.set("WAYLAND_DISPLAY", nullptr);
  env.set("ORV_DISPLAY_DRIVER", nullptr);
  auto chosen = make_driver_from_environment();
  ASSERT_TRUE(chosen);
  EXPECT_EQ((*chosen)->name(), "headless");

  env.set("ORV_DISPLAY_DRIVER", "headless");
  EXPECT_EQ((*make_driver_from_environment())->name(), "headless");

  env.set("ORV_DISPLAY_DRIVER", "x11");
  auto refused = make_driver_from_environment();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "ORV_DISPLAY_DRIVER must be \"headless\" or \"sdl\", not \"x11\"");
}

TEST(HeadlessDriver, HasOneFullHdMonitorByDefaultAndTakesAConfiguredList) {
  auto driver = make_headless_driver();
  auto monitors = driver->monitors();
  ASSERT_EQ(monitors.size(), 1u);
  EXPECT_EQ(monitors[0].bounds, (Rect{0, 0, 1920, 1080}));
  EXPECT_TRUE(monitors[0].primary);
  driver->set_monitors({{"left", {-1280, 0, 1280, 1024}, {-1280, 0, 1280, 984}, 1.0, false},
                        {"main", {0, 0, 2560, 1440}, {0, 0, 2560, 1400}, 1.5, true}});
  EXPECT_EQ(driver->monitors().size(), 2u);
  EXPECT_EQ(driver->monitors()[1].scale, 1.5);
}

TEST(HeadlessDriver, WindowsOpenUnlessTheFailureIsArmed) {
  Loop loop(make_headless_driver());
  // The armed failure does not last: the final open uses the same default arguments as the first
  // and succeeds.
  test_control::arm_failure("Window.new");
  auto failed = Window::open(loop, {});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "Window.new failed");
  EXPECT_FALSE(Window::open(loop, {"bad", {0, 10}, 1.0})) << "a window needs a size";
  EXPECT_TRUE(Window::open(loop, {}));
}

TEST(HeadlessDriver, RepaintsOnlyWindowsThatChanged) {
  auto owned = make_headless_driver();
  // The loop takes ownership of the driver, so this plain pointer is taken before the move and is
  // good only while the loop lives.
  HeadlessDriver* driver = owned.get();
  Loop loop(std::move(owned));
  auto window = std::move(*Window::open(loop, {"w", {50, 50}, 1.0}));
  loop.publish(*window);
  window->set_content(Element::make(Kind::grid));
  loop.run_pending();
  EXPECT_EQ(driver->frames_presented(), 1u);
  // With nothing changed since the last frame, a second run must leave the count at 1.
  loop.run_pending();
  EXPECT_EQ(driver->frames_presented(), 1u);
  window->content()->set(Prop::background, solid(kBlack));
  loop.run_pending();
  EXPECT_EQ(driver->frames_presented(), 2u);
}

TEST(SdlDriver, WaitsHoldEveryDeadlineAndNeverWrapToWaitingForEver) {
  using std::chrono::milliseconds, std::chrono::nanoseconds;
  constexpr int kLongest = std::numeric_limits<int>::max();
  // Part milliseconds round up, so 16 ms and 1 ns waits 17 ms. Anything beyond 2147483647 ms is
  // capped there, since wrapping to a negative int would read as no deadline.
  const struct {
    nanoseconds timeout;
    int ms;
  } cases[] = {
      {nanoseconds(-1), -1},  // no deadline
      {nanoseconds(0), 0},
      {nanoseconds(1), 1},  // up, never a zero wait short of the deadline
      {milliseconds(16), 16},
      {milliseconds(16) + nanoseconds(1), 17},
      {milliseconds(kLongest), kLongest},
      // Delays the shim takes but an int cannot hold: the longest wait.
      {milliseconds(std::int64_t{kLongest} + 1), kLongest},
      {milliseconds(std::numeric_limits<std::uint32_t>::max()), kLongest},
      {nanoseconds::max(), kLongest},
  };
  for (const auto& c : cases) EXPECT_EQ(sdl_wait_ms(c.timeout), c.ms) << c.timeout.count() << " ns";
}

// Wake-ups as SDL answers the pushes: one event waits in its queue at a
// time, and a push it refuses leaves the next wake-up free to push again.
TEST(SdlDriver, ARefusedWakePushDoesNotSwallowLaterWakeUps) {
  const struct {
    const char* name;
    int answer;  // SDL_PushEvent's
    bool queued;
  } cases[] = {
      {"a queued push", 1, true},
      {"a full queue", -1, false},
      {"an event filter dropping it", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<bool> posted{false};
    int pushes = 0;
    auto push = [&] {
      ++pushes;
      return c.answer;
    };
    // The first post raises the flag and pushes. If the push was accepted, the flag stays up and
    // the second post returns false without pushing, giving 1 push; if refused, the flag drops
    // again and the second post also tries, giving 2.
    EXPECT_EQ(post_sdl_wake(posted, push), c.queued);
    EXPECT_EQ(post_sdl_wake(posted, push), false);
    // Queued, the second waits for the loop to take the first; refused, it
    // tries again.
    EXPECT_EQ(pushes, c.queued ? 1 : 2);
    posted.store(false);  // the loop took the event, or none was there
    EXPECT_EQ(post_sdl_wake(posted, [&] {
                ++pushes;
                return 1;
              }),
              true);
    EXPECT_TRUE(posted.load());
  }
}

// Equality compares the doubles exactly, which works here because the expected deltas are exact
// multiples of 120.
struct Turn {
  double delta;
  bool horizontal;
  friend bool operator==(const Turn&, const Turn&) = default;
};

// One notch is 120, so -0.25 becomes -30. A diagonal gives two inputs, the vertical one first: x
// 0.5 and y -1.5 become -180 vertical, then 60 horizontal.
TEST(SdlDriver, WheelMotionKeepsFractionsAndBothAxes) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    double x, y;
    std::vector<Turn> turns;
  } cases[] = {
      {"a notch away from the user", 0, 1, {{120, false}}},
      {"a notch to the left", -1, 0, {{-120, true}}},
      {"a touchpad's fraction of a notch", 0, -0.25, {{-30, false}}},
      {"a diagonal stroke moves along both axes", 0.5, -1.5, {{-180, false}, {60, true}}},
      {"no motion", 0, 0, {}},
      {"motion that is no number", nan, nan, {}},
  };
  for (const auto& c : cases) {
    std::vector<Turn> turns;
    for (const PointerInput& input : sdl_wheel_inputs(c.x, c.y, {7, 9})) {
      EXPECT_EQ(input.phase, PointerPhase::wheel) << c.name;
      EXPECT_EQ(input.data.position.x, 7) << c.name;
      EXPECT_EQ(input.data.position.y, 9) << c.name;
      turns.push_back({input.data.wheel_delta, input.data.horizontal_wheel});
    }
    EXPECT_EQ(turns, c.turns) << c.name;
  }
}

// Under X11, SDL hands a dropped text over a line at a time, each line a
// text event of its own; a drop of many files is an event per file.
TEST(SdlDriver, ADropKeepsEveryFileAndEveryLineOfItsText) {
  using Files = std::vector<std::string>;
  const struct {
    const char* name;
    std::vector<std::string> texts;
    Files files;
    std::optional<std::string> text;
  } cases[] = {
      {"nothing", {}, {}, std::nullopt},
      {"one text", {"Lisbon"}, {}, "Lisbon"},
      {"the lines of one text", {"Lisbon", "Porto", "Faro"}, {}, "Lisbon\nPorto\nFaro"},
      {"files in order", {}, {"/tmp/a", "/tmp/b", "/tmp/c"}, std::nullopt},
  };
  for (const auto& c : cases) {
    SdlDrop drop;
    for (const std::string& text : c.texts) drop.add_text(text);
    for (const std::string& file : c.files) drop.add_file(file);
    // Packaging consumes the drop, so all texts and files must be added before it.
    const std::shared_ptr<DataPackage> package = std::move(drop).package();
    ASSERT_TRUE(package) << c.name;
    EXPECT_EQ(package->text(), c.text) << c.name;
    // With no files dropped the package answers nullopt, not an empty list.
    EXPECT_EQ(package->storage_items(), c.files.empty() ? std::nullopt : std::optional<Files>(c.files)) << c.name;
  }
}

TEST(SystemSettings, ChangesReachOpenWindowsAsAMessage) {
  Loop loop(make_headless_driver());
  auto window = std::move(*Window::open(loop, {}));
  loop.publish(*window);
  int messages = 0;
  window->on_message = [&](const WindowMessage& m) {
    if (m.type == WindowMessage::Type::settings_changed) ++messages;
  };
  SystemSettings dark;
  dark.dark = true;
  test_control::set_system_settings(dark);
  // Setting equal values again must not add a second message.
  test_control::set_system_settings(dark);
  loop.run_pending();
  EXPECT_EQ(messages, 1) << "an unchanged setting sends nothing";
  // This grid belongs to no window, yet it reads the dark theme from the system settings.
  EXPECT_EQ(Element::make(Kind::grid)->actual_theme(), Theme::dark);
  // Going back to the defaults is itself a change, hence the second message, and it keeps the dark
  // theme out of later tests.
  test_control::reset_system_settings();
  loop.run_pending();
  EXPECT_EQ(messages, 2);
}

}  // namespace
}  // namespace orv_ui
