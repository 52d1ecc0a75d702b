/*
 * Runs WinuiStart against FakeShim, which records the calls made to the orv_xaml entries, and
 * checks their names, arguments and order. The fixture's run() keeps what the ready callback
 * receives, plus a snapshot of the log, so a test can tell calls made before the ready step from
 * those made after it. Hooks set with shim.on() and shim.answer() must be in place before run(),
 * because they act while the entry is being called. The post tests need no window: they queue
 * closures through loop_post() and drive the fake loop by hand.
 */
#include "orv/toolkit_winui/winui_start.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "orv/geometry/oklab.hpp"
#include "orv/localization/negotiation.hpp"
#include "orv/core/colour/mix.hpp"
#include "orv/core/lifecycle/lifecycle.hpp"
#include "orv/testing/fake_shim.hpp"
#include "orv/testing/scoped_env.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"
#include "orv/toolkit_winui/window_callbacks.hpp"

namespace orv_toolkit_winui {
namespace {

using ::testing::ElementsAre;

struct Started {
  bool ready = false;
  std::uint64_t root = 0;
  double width = 0;
  double height = 0;
};

// Members are destroyed in reverse order, so held, the backend taken from the ready callback, goes
// first while start, shim and env still exist. Declared above shim, it would outlive the shim.
class WinuiStartTest : public ::testing::Test {
 protected:
  WinuiStartTest() {
    // A value left in the surrounding environment would change the recorded calls: with
    // ORV_APP_TINT set, for instance, a palette call appears that the size test expects to be
    // absent.
    env.unset("ORV_APP_TINT").unset("ORV_APP_ICON").unset("ORV_IMAGE_ROOT").unset(
        "ORV_VECTOR_RASTER_ROOT");
  }

  // The result keeps ready false and zero sizes when the callback is not reached, which is how the
  // tests recognise a start-up that stopped early. The log is copied inside the callback because
  // it goes on growing afterwards.
  Started run(const orv_spec::AppConfig& config) {
    Started started;
    start.run({}, config,
              [&](std::unique_ptr<orv_core::Backend> backend, orv_core::NativeHandle root,
                  double width, double height) {
                started = {true, root, width, height};
                ready_log = shim.log();
                held = std::move(backend);
              });
    return started;
  }

  orv::testing::ScopedEnv env;
  orv::testing::FakeShim shim;
  WinuiStart start;
  std::vector<std::string> ready_log;
  std::unique_ptr<orv_core::Backend> held;
};

// Cuts each line at its first parenthesis, so orv_xaml_set_language("de") becomes
// orv_xaml_set_language. A line without one is kept whole, since find returns npos.
std::vector<std::string> entries_of(const std::vector<std::string>& log) {
  std::vector<std::string> entries;
  for (const std::string& line : log) entries.push_back(line.substr(0, line.find('(')));
  return entries;
}

TEST_F(WinuiStartTest, TheStartUpSequence) {
  orv_spec::AppConfig config = orv_spec::app_config_default();
  config.title = "Trips";
  OrvXamlChrome chrome{};
  shim.on("orv_xaml_window_new", [&](orv::testing::FakeCall& call) {
    // Copied during the call, so the checks after run() need not read through the argument's
    // pointer.
    chrome = *call.pointer<const OrvXamlChrome>(5);
  });
  const Started started = run(config);
  ASSERT_TRUE(started.ready);
  EXPECT_EQ(started.root, handle_of(shim.last_handle("orv_xaml_window_root")));
  EXPECT_EQ(started.width, config.window_size.width);
  EXPECT_THAT(entries_of(ready_log),
              ElementsAre("orv_xaml_set_forward_handler", "orv_xaml_claim_instance",
                          "orv_xaml_set_chrome_inset_handler", "orv_xaml_set_language", "orv_xaml_window_new",
                          "orv_xaml_set_status_item_handler", "orv_xaml_set_jump_list",
                          "orv_xaml_set_menu_handler", "orv_xaml_label_link_handler",
                          "orv_xaml_set_toolbar_search_handler", "orv_xaml_set_lifecycle_handler",
                          "orv_xaml_set_trace_handler", "orv_xaml_set_pointer_mode_handler",
                          "orv_xaml_watch_text_scale", "orv_xaml_set_present_handler",
                          "orv_xaml_set_window_state_handler", "orv_xaml_window_root"));
  // The snapshot holds 17 calls here, so the tail starts at index 17 with
  // orv_xaml_window_on_resize, the first call after the ready callback copied the log.
  const std::vector<std::string> all = entries_of(shim.log());
  EXPECT_THAT(std::vector<std::string>(all.begin() + static_cast<long>(ready_log.size()), all.end()),
              ElementsAre("orv_xaml_window_on_resize", "orv_xaml_set_quit_handler",
                          "orv_xaml_set_appearance_handler", "orv_xaml_watch_reduce_motion",
                          "orv_xaml_set_window2_handlers", "orv_xaml_window_show", "orv_xaml_run"));
  const orv::testing::FakeCall window = shim.last("orv_xaml_window_new");
  EXPECT_EQ(window.text(0), "Trips");
  EXPECT_EQ(chrome.shadow, 1u);
  EXPECT_EQ(chrome.resizable, 1u);
  EXPECT_EQ(chrome.backdrop_kind, 0);
}

TEST_F(WinuiStartTest, TheControlsLanguageIsTheLocaleWhileTheLoopRuns) {
  const orv_reactive::Signal<std::string> locale = orv_localization::current_locale_signal();
  const std::string before = locale.get_untracked();
  // The loop drains the effects a change queues, as the flush waker asks.
  auto switch_to = [&](const char* language) {
    locale.set(language);
    orv_reactive::Runtime::current().drain();
  };
  switch_to("de");
  // "de" was set before the start and must arrive as part of start-up; "ar" is set from inside the
  // loop entry, which shows that the locale is still followed while the loop runs.
  shim.on("orv_xaml_run", [&](orv::testing::FakeCall&) { switch_to("ar"); });  // the preferences' switch
  run(orv_spec::app_config_default());
  switch_to("fr");  // the loop has ended: no control shows it
  EXPECT_THAT(shim.log("orv_xaml_set_language"),
              ElementsAre("orv_xaml_set_language(\"de\")", "orv_xaml_set_language(\"ar\")"));
  // The signal does not belong to the fixture, so the earlier language is put back for the tests
  // that follow.
  switch_to(before.c_str());
}

TEST_F(WinuiStartTest, SizesAreClampedToTheShimsIntegers) {
  orv_spec::AppConfig config = orv_spec::app_config_default();
  // 1e12 exceeds the int32_t range and must become 2147483647, while NaN has no integer value and
  // must become 0. A plain cast of either would be undefined behaviour.
  config.window_size = {1e12, NAN};
  config.second_size = orv_spec::WindowSize{900, 700};
  run(config);
  const orv::testing::FakeCall window = shim.last("orv_xaml_window_new");
  EXPECT_EQ(window.integer(1), 2147483647);
  EXPECT_EQ(window.integer(2), 0);
  EXPECT_EQ(window.integer(3), 0);  // no minimum size
  EXPECT_EQ(window.integer(4), 0);
  const orv::testing::FakeCall limits = shim.last("orv_xaml_window_set_limits");
  EXPECT_EQ(limits.real(1), 0.0);
  EXPECT_EQ(limits.real(3), 900.0);
  EXPECT_EQ(shim.count("orv_xaml_set_theme_palette"), 0u);
}

TEST_F(WinuiStartTest, ASecondInstanceEndsAtOnce) {
  shim.answer("orv_xaml_claim_instance", 0);
  std::optional<int> code;
  // Records the status instead of ending the test process. The optional stays empty until the
  // call, so comparing it with 0 also fails if no exit was requested.
  start.exit_process = [&](int status) { code = status; };
  const Started started = run(orv_spec::app_config_default());
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(started.ready);
  EXPECT_EQ(shim.count("orv_xaml_window_new"), 0u);
}

// Started as the shell starts it, in a fresh process: the process ends with
// status 0, raises no termination and logs no summary.
TEST_F(WinuiStartTest, ASecondInstanceEndsWithoutTermination) {
  // The threadsafe style runs the test program again for the child and repeats this body up to
  // EXPECT_EXIT, so the shim's answer and ORV_LOG are set there too.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  shim.answer("orv_xaml_claim_instance", 0);
  env.set("ORV_LOG", "info");
  // exit_process keeps its default here, so the child really ends. Were winui_start to return, the
  // child would exit with 1 and fail the status check; the text matchers read the child's stderr.
  EXPECT_EXIT(
      {
        orv_core::lifecycle::on_lifecycle(orv_core::lifecycle::LifecyclePhase::DidExit,
                                          [] { std::fputs("terminated\n", stderr); });
        orv_core::shell::winui_start({}, orv_spec::app_config_default(), start, [](orv_core::tree::NodeId) {});
        std::fputs("winui_start returned\n", stderr);
        std::exit(1);
      },
      ::testing::ExitedWithCode(0),
      ::testing::AllOf(::testing::Not(::testing::HasSubstr("Clean exit")),
                       ::testing::Not(::testing::HasSubstr("terminated"))));
}

TEST_F(WinuiStartTest, AFailedWindowDropsTheReadyStep) {
  shim.on("orv_xaml_window_new", [](orv::testing::FakeCall& call) {
    call.result = orv::testing::Pointer{nullptr};
  });
  const Started started = run(orv_spec::app_config_default());
  EXPECT_FALSE(started.ready);
  EXPECT_EQ(shim.count("orv_xaml_run"), 0u);
}

TEST_F(WinuiStartTest, TheAccentPaletteFromTwoTints) {
  env.set("ORV_APP_TINT", "#3366cc/#ffcc00");
  OrvXamlAccentPalette sent{};
  shim.on("orv_xaml_set_theme_palette", [&](orv::testing::FakeCall& call) {
    sent = *call.pointer<const OrvXamlAccentPalette>(0);
  });
  run(orv_spec::app_config_default());
  const OrvXamlAccentPalette* palette = &sent;
  EXPECT_EQ(palette->accent, 0x3366CCu);
  EXPECT_EQ(palette->dark1, palette->accent);
  EXPECT_EQ(palette->light2, 0xFFCC00u);
  // The literals are the two tints as fractions of 255: 0x33 is 51, or 0.2, 0x66 is 0.4 and 0xCC
  // is 0.8. light1 must be their even mix in Oklab, rounded per channel.
  const orv_geometry::Rgba half = orv_core::colour::mix_oklab({0.2, 0.4, 0.8, 1}, {1, 0.8, 0, 1}, 0.5);
  auto channel = [](double v) { return static_cast<std::uint32_t>(std::lround(v * 255)); };
  EXPECT_EQ(palette->light1, channel(half.r) << 16 | channel(half.g) << 8 | channel(half.b));
}

TEST(WinuiPosts, FourThreadsKeepTheirOwnOrder) {
  orv::testing::FakeShim shim;
  WinuiStart start;
  const orv_core::shell::UiLoopPost post = start.loop_post();
  constexpr int kThreads = 4;
  constexpr int kPosts = 10000;
  std::vector<std::vector<int>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // t is captured by value because the outer loop changes it while the threads run. The
      // closures run later, in run_posted() after the joins, so seen needs no lock.
      for (int i = 0; i < kPosts; ++i) post.post_main([&seen, t, i] { seen[t].push_back(i); });
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(shim.run_posted(), static_cast<std::size_t>(kThreads * kPosts));
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kPosts));
    EXPECT_TRUE(std::is_sorted(seen[t].begin(), seen[t].end())) << t;
  }
}

TEST(WinuiPosts, LongDelaysArePostedInPieces) {
  orv::testing::FakeShim shim;
  WinuiStart start;
  bool ran = false;
  // The delay does not fit an int32_t, so 2147483647 ms is posted first. The remaining 4000000000
  // - 2147483647 = 1852516353 ms is posted only when that piece has elapsed.
  start.loop_post().post_delayed(4000000000u, [&] { ran = true; });
  EXPECT_THAT(shim.log("orv_xaml_post_delayed"), ::testing::SizeIs(1));
  EXPECT_EQ(shim.last("orv_xaml_post_delayed").integer(0), 2147483647);
  shim.advance_ms(2147483647);
  EXPECT_FALSE(ran);
  EXPECT_EQ(shim.last("orv_xaml_post_delayed").integer(0), 1852516353);
  shim.advance_ms(1852516353);
  EXPECT_TRUE(ran);
  bool short_ran = false;
  // The largest delay that fits goes out in one piece, which makes three calls together with the
  // two above.
  start.loop_post().post_delayed(2147483647u, [&] { short_ran = true; });
  EXPECT_EQ(shim.count("orv_xaml_post_delayed"), 3u);
  shim.advance_ms(2147483647);  // what is still queued would outlive the test
  EXPECT_TRUE(short_ran);
}

TEST(WinuiPosts, ARefusedPostIsFreedAndNotRun) {
  orv::testing::FakeShim shim;
  shim.answer("orv_xaml_post", 0);
  auto alive = std::make_shared<int>(0);
  std::weak_ptr<int> watch = alive;
  WinuiStart start;
  // Moving the pointer leaves the closure as the only owner. A copy kept in the test would hold
  // the object alive and hide whether the refused closure was destroyed.
  start.loop_post().post_main([alive = std::move(alive)] {});
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(shim.run_posted(), 0u);
}

}  // namespace
}  // namespace orv_toolkit_winui

namespace orv_toolkit_winui {
namespace {

TEST(WinuiRenderers, TheNativePiecesAreRegistered) {
  const orv_spec::RendererMap renderers = orv_spec::renderer_registry_build();
  for (std::string_view kind : {"orv.piece.disclosure", "orv.piece.colorpicker", "orv.piece.searchfield",
                                 "orv.piece.combobox", "orv.piece.datepicker", "orv.piece.timepicker"}) {
    // ASSERT ends the test here, before at() looks up a kind that is absent.
    ASSERT_TRUE(renderers.contains(kind)) << kind;
    EXPECT_FALSE(renderers.at(kind).release) << kind;
  }
}

}  // namespace
}  // namespace orv_toolkit_winui
