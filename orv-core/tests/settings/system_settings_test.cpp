/*
 * Checks how the settings functions get their answers from environment variables, from an
 * installed backend and from state kept by the thread. The pure environment cases run on the
 * test's own thread under a ScopedEnv; cases that touch remembered state run inside
 * on_fresh_thread, so a value settled in one case cannot answer in another. Where a backend is
 * needed, an InstalledTree provides a fake whose answers the test changes midway. For appearance,
 * text scale and reduced motion the change is then announced through a refresh, notify or set
 * call, and where an effect's runs are counted the reactive runtime is drained first.
 */
#include "orv/core/settings/system_settings.hpp"

#include <gtest/gtest.h>

#include "orv/core/menu/menu_registry.hpp"
#include "orv/core/shell/main_tasks.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/testing/scoped_env.hpp"
#include "support/fresh_thread.hpp"
#include "support/shell_fixture.hpp"

namespace orv_core::settings {
namespace {

using orv::testing::ScopedEnv;
using orv_core::testing::InstalledTree;
using orv_core::testing::on_fresh_thread;

// Either variable turns the setting on, and only the exact text "1" counts: "true" and "1 " with
// its trailing space both leave it off. The first row shows that a fast value of "1" is not
// overruled by a reduce value of "0".
TEST(SystemSettings, ReduceMotionFromTheEnvironment) {
  struct Case {
    std::optional<std::string> fast, reduce;
    bool on;
  };
  const Case cases[] = {
      {"1", "0", true},  {"0", "1", true},        {"0", "0", false},
      {std::nullopt, "1", true}, {std::nullopt, "true", false}, {"1 ", std::nullopt, false},
      {std::nullopt, std::nullopt, false},
  };
  for (const Case& c : cases) {
    ScopedEnv env;
    // Both variables are written or removed in each round, so a value left by the previous row or
    // by the process's own environment cannot decide the result.
    c.fast ? env.set("ORV_TEST_FAST", *c.fast) : env.unset("ORV_TEST_FAST");
    c.reduce ? env.set("ORV_REDUCE_MOTION", *c.reduce) : env.unset("ORV_REDUCE_MOTION");
    EXPECT_EQ(reduce_motion_from_env(), c.on);
  }
}

TEST(SystemSettings, AppTintComesFromTheEnvironment) {
  ScopedEnv env;
  env.unset("ORV_APP_TINT");
  EXPECT_EQ(app_tint(), std::nullopt);
  // The part before the slash is the light colour and the part after it the dark one, with
  // channels scaled to 0..1, so FF becomes 1. No refresh call comes between a change of the
  // variable and the next read, so the tint must not be remembered from an earlier call.
  env.set("ORV_APP_TINT", "#FF0000/#00FF00");
  ASSERT_TRUE(app_tint().has_value());
  EXPECT_EQ(app_tint()->light, (orv_geometry::Rgba{1, 0, 0, 1}));
  EXPECT_EQ(app_tint()->dark, (orv_geometry::Rgba{0, 1, 0, 1}));
  env.set("ORV_APP_TINT", "#336699");
  EXPECT_TRUE(app_tint().has_value()) << "one colour gives both members";
  // A bad half spoils the whole value: "#12/" yields no tint at all rather than a partial one.
  // "\xFF" is a byte that cannot occur in valid UTF-8 and must be refused like any other bad text.
  for (const char* bad : {"red", "", "#12/", "\xFF"}) {
    env.set("ORV_APP_TINT", bad);
    EXPECT_EQ(app_tint(), std::nullopt) << bad;
  }
}

TEST(SystemSettings, LayoutDirectionFallsBackToTheLocaleOnce) {
  ScopedEnv env;
  // Urdu is written right to left, so this locale must give true as long as no direction has been
  // set explicitly.
  env.set("ORV_LOCALE", "ur_PK");
  on_fresh_thread([] {
    EXPECT_TRUE(layout_is_rtl());
    ::setenv("ORV_LOCALE", "en", 1);
    EXPECT_TRUE(layout_is_rtl());  // decided once
    // An explicit direction replaces the one already decided from the locale.
    set_layout_rtl(0);
    EXPECT_FALSE(layout_is_rtl());
  });
  // The environment belongs to the whole process, so ORV_LOCALE is still "en" here. The true
  // result can therefore come only from the explicit call, made before anything has read the
  // direction on this thread.
  on_fresh_thread([] {
    set_layout_rtl(1);
    EXPECT_TRUE(layout_is_rtl());
  });
}

// The fake stays dark across both refreshes, yet the effect must run again after each: one run at
// creation plus two refreshes gives 3. A refresh that notified only on a changed value would leave
// the count at 1.
TEST(SystemSettings, AppearanceRefreshesNotifyEveryTime) {
  on_fresh_thread([] {
    InstalledTree t;
    t.fake->dark_mode = true;
    int runs = 0;
    orv_reactive::Effect::create([&] {
      system_dark_mode();
      ++runs;
    });
    EXPECT_EQ(runs, 1);
    refresh_appearance();
    // Draining between the refreshes keeps their notifications apart, so that each one has to
    // produce its own run.
    orv_reactive::Runtime::current().drain();
    refresh_appearance();
    orv_reactive::Runtime::current().drain();
    EXPECT_EQ(runs, 3);
    EXPECT_TRUE(system_theme().is_dark);
    t.fake->dark_mode = false;
    set_color_scheme(false);
    EXPECT_FALSE(system_theme().is_dark);
    EXPECT_FALSE(system_dark_mode());
  });
}

// The backend reads the scheme byte as 0 light, 1 dark, 2 the system's: a
// light choice must not reach it as "follow the system".
TEST(SystemSettings, ColorSchemeChoicesReachTheBackendAsItsSchemeByte) {
  on_fresh_thread([] {
    InstalledTree t;
    const std::pair<std::optional<bool>, const char*> cases[] = {
        {false, "set_color_scheme(0)"}, {true, "set_color_scheme(1)"}, {std::nullopt, "set_color_scheme(2)"}};
    for (const auto& [dark, call] : cases) {
      // Drops the calls recorded in earlier rounds; the comparison below covers the whole list and
      // so also demands exactly one call for each choice.
      t.fake->clear_calls();
      set_color_scheme(dark);
      EXPECT_EQ(t.fake->calls_of("set_color_scheme"), std::vector<std::string>{call});
    }
  });
}

// No InstalledTree is made here, so the refreshes must cope without a backend, and the reads fall
// back to a scale of 1.0 and the plain theme palette.
TEST(SystemSettings, WithoutATreeDefaultsAndNothingCreated) {
  on_fresh_thread([] {
    refresh_appearance();
    refresh_reduce_motion();
    EXPECT_EQ(system_text_scale({}), 1.0);
    EXPECT_EQ(system_theme(), orv_spec::theme_palette());
  });
}

TEST(SystemSettings, TextScaleIsTrackedAndReadFromTheBackend) {
  on_fresh_thread([] {
    InstalledTree t;
    t.fake->text_scale_answer = 1.5;
    int runs = 0;
    double seen = 0;
    orv_reactive::Effect::create([&] {
      seen = system_text_scale({});
      ++runs;
    });
    EXPECT_EQ(seen, 1.5);
    t.fake->text_scale_answer = 2;
    // Changing the fake's answer tells the effect nothing by itself. The notification marks the
    // scale as changed, and the rerun asks the backend again and sees 2.
    notify_text_scale_changed();
    orv_reactive::Runtime::current().drain();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(seen, 2);
  });
}

TEST(SystemSettings, ReportedReduceMotion) {
  ScopedEnv env;
  // With either variable left at "1" the setting could be on before the backend reports anything,
  // and the first expectation would fail.
  env.unset("ORV_TEST_FAST").unset("ORV_REDUCE_MOTION");
  on_fresh_thread([] {
    InstalledTree t;
    EXPECT_FALSE(system_reduce_motion());
    t.fake->reduce_motion_answer = true;
    refresh_reduce_motion();
    EXPECT_TRUE(system_reduce_motion());
  });
}

TEST(SystemSettings, StandardActionsAreRegisteredOnceAndRunTheHooks) {
  on_fresh_thread([] {
    std::vector<int> ran;
    shell::set_edit_command_hook([&](std::uint8_t code) { ran.push_back(code); });
    // The offset of 10 keeps undo codes apart from edit codes in the shared list: redo arrives as
    // code 1 and is stored as 11, while paste is stored as 2.
    shell::set_undo_hook([&](std::uint8_t code) { ran.push_back(10 + code); });
    const std::uint64_t paste = edit_command_action(2);
    // Asking again for the same code returns the same id, so repeated calls do not pile up
    // registrations. Different codes get different ids, and the unsupported code 4 gives 0.
    EXPECT_EQ(edit_command_action(2), paste);
    EXPECT_NE(edit_command_action(0), paste);
    EXPECT_EQ(edit_command_action(4), 0u);
    const std::uint64_t redo = undo_action(true);
    EXPECT_NE(undo_action(false), redo);
    menu::dispatch_menu_action(paste);
    menu::dispatch_menu_action(redo);
    EXPECT_EQ(ran, (std::vector<int>{2, 11}));
  });
}

}  // namespace
}  // namespace orv_core::settings
