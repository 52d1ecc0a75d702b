/*
 * Drives run_app to its end against a FakeStart backend and checks what the start left behind: the
 * configuration handed over, the installed tree, the locale, the navigation store, log lines and
 * opened links. Work that must happen while the application runs is posted with app_post_delayed
 * from the root view callback; run_app returns after those calls have run, and the checks then
 * read the locals they filled in. Runs happen on fresh threads to keep per-thread shell state
 * apart, and the cases that need the logger, descriptors or limits of a whole process to
 * themselves take a fresh process.
 */
#include "orv/core/shell/start.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "orv/testing/fake_start.hpp"
#include "orv/testing/fresh_process.hpp"
#include "orv/base/scope_guard.hpp"
#include "orv/core/frame/frame_clock.hpp"
#include "orv/core/logger/logger.hpp"
#include "orv/core/nav/nav_store.hpp"
#include "orv/core/nav/route_table.hpp"
#include "orv/core/settings/system_settings.hpp"
#include "orv/core/shell/app_localization.hpp"
#include "orv/core/shell/event_payloads.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/core/shell/posters.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/localization/negotiation.hpp"
#include "orv/preferences/store.hpp"
#include "orv/process/deep_link.hpp"
#include "orv/testing/log_capture.hpp"
#include "orv/testing/scoped_env.hpp"
#include "orv/testing/temp_folder.hpp"
#include "support/fresh_thread.hpp"
#include "support/shell_fixture.hpp"

namespace orv_core::shell {
namespace {

using orv::testing::FakeStart;
using orv_core::testing::on_fresh_thread;

// Starts from the default configuration, so that a test states only the fields it varies.
orv_spec::AppConfig config_titled(std::string title) {
  orv_spec::AppConfig config = orv_spec::app_config_default();
  config.title = std::move(title);
  return config;
}

TEST(Start, TitleFunctionNamesTheApplicationUnlessItIsEmpty) {
  on_fresh_thread([] {
    struct Case {
      const char* written;
      std::optional<std::string> name;
    };
    // An empty title from the function is not replaced by the configured "Orv": the backend sees
    // title "" and no window_title at all. With "Trips" both fields read "Trips".
    for (const Case& c : {Case{"Trips", "Trips"}, Case{"", std::nullopt}}) {
      orv_spec::AppConfig config = config_titled("Orv");
      config.title_callback = [&](std::string& title) { title = c.written; };
      FakeStart backend;
      run_app(std::move(config), backend, [](NodeId) {});
      // Stops here when the backend was never handed a configuration, since the next checks
      // dereference it.
      ASSERT_TRUE(backend.config_seen);
      EXPECT_EQ(backend.config_seen->title, c.written);
      EXPECT_EQ(backend.config_seen->window_title, c.name);
    }
  });
}

TEST(Start, TheApplicationsCataloguesChooseTheLocaleAndItsDirection) {
  // Static storage, so the table outlives every run that is given it.
  static constexpr orv_localization::Catalog kCatalogs[] = {{"en", "hello = Hello\n"},
                                                             {"ar", "hello = مرحبا\n"}};
  struct Case {
    const char* forced;  // ORV_LOCALE
    const char* locale;
    bool rtl;
  };
  // "ar-EG" has no catalogue of its own but is served by "ar"; it keeps its region and turns the
  // layout right to left. "fr" matches neither catalogue and ends as "en", left to right.
  for (const Case& c : {Case{"ar-EG", "ar-EG", true}, Case{"fr", "en", false}}) {
    on_fresh_thread([&] {
      orv::testing::ScopedEnv env;
      env.set("ORV_LOCALE", c.forced).set("ORV_LOG", "off");
      set_app_catalogs(kCatalogs);
      orv_spec::AppConfig config = config_titled("Orv");
      config.locales = orv_spec::LocaleConfig{"en", {"en", "ar"}};
      FakeStart backend;
      run_app(std::move(config), backend, [](NodeId) {});
      EXPECT_EQ(orv_localization::current_locale_signal().get_untracked(), c.locale) << c.forced;
      EXPECT_EQ(settings::layout_is_rtl(), c.rtl) << c.forced;
      // Taken back only after the checks, so that these catalogues are not left set for whatever
      // runs next.
      set_app_catalogs({});
    });
  }
}

TEST(Start, WindowSizeClassesComeFromTheContentSize) {
  struct Case {
    const char* window;
    std::uint8_t height_class;
    std::uint8_t width_class;
  };
  // The string is width by height, while the expected pair is height class first. The first two
  // rows stand on either side of a boundary: width 600 gives class 1 and 599.5 gives 0, height 900
  // gives class 2 and 899 gives 1. The last row pairs the lowest height class with width class 4,
  // so swapped axes would show.
  for (const Case& c : {Case{"600x900", 2, 1}, Case{"599.5x899", 1, 0}, Case{"1600x479", 0, 4}}) {
    on_fresh_thread([&] {
      orv::testing::ScopedEnv env;
      env.set("ORV_WINDOW", c.window).set("ORV_LOG", "off");
      FakeStart backend;
      run_app(config_titled("Orv"), backend, [](NodeId) {});
      // The tree stays installed on this thread after run_app has returned, which is why the root
      // can still be asked for.
      EXPECT_EQ(window_size_class(*try_main_root()),
                (std::pair{c.height_class, c.width_class}))
          << c.window;
    });
  }
}

TEST(Start, RootViewIsBuiltUnderItsOwnScopeAndFramesTickThroughTheTree) {
  on_fresh_thread([] {
    FakeStart backend;
    int ticks = 0;
    // Held outside the root view callback, because the callback returns before the first frame is
    // fired and the subscription has to live on until then.
    std::optional<frame::FrameSubscription> subscription;
    orv_reactive::Scope built_in;
    run_app(config_titled("Orv"), backend, [&](NodeId root) {
      built_in = orv_reactive::Scope::current();
      // Returning true ends the subscription. It happens on the second tick, so the two frames
      // fired below give ticks == 2 and leave no frame request pending.
      subscription.emplace(frame::frame_subscribe(root.to_word(), [&](const frame::FrameTick&) {
        return ++ticks == 2;
      }));
      // The fake fires frames only when told to, so both are posted in advance, with time stamps
      // 0.016 apart.
      app_post_delayed(16, [&] { backend.fake().fire_frames(1.0); });
      app_post_delayed(32, [&] { backend.fake().fire_frames(1.016); });
    });
    // The root view was built under a scope other than the thread's root scope, and that scope is
    // still alive after the run.
    EXPECT_NE(built_in, orv_reactive::Scope::root());
    EXPECT_TRUE(built_in.is_alive());
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(backend.fake().pending_frames(), 0u) << "the finished subscription asks for nothing";
  });
}

TEST(Start, LaunchDeepLinkWithoutARouteIsReported) {
  on_fresh_thread([] {
    orv::testing::ScopedEnv env;
    env.set("ORV_DEEPLINK", "trip/9");
    logger::log_init();  // installs the process logger once; the capture goes over it
    orv::testing::LogCapture log;
    FakeStart backend;
    run_app(config_titled("Orv"), backend, [](NodeId) {});
    // The whole list is compared, so a second message under "orv_core" during the start would fail
    // this as well.
    EXPECT_EQ(log.messages("orv_core"),
              std::vector<std::string>{"launch deep link trip/9 did not match a route"});
  });
}


// A navigation root registered by the root view: opens the routes named
// "city-N" and logs each open.
void register_city_router(std::vector<std::string>& opened) {
  // The router keeps a reference to the vector, which must therefore outlive it. Returning false
  // declines a segment: "trip" is refused and not logged, "city-3" is logged and taken.
  nav::register_router({.open = [&opened](std::string_view segment) {
                          if (!segment.starts_with("city-")) return false;
                          opened.emplace_back(segment);
                          return true;
                        },
                        .enabled = [] { return true; }});
}

TEST(Start, TheLaunchDeepLinkOpensWithOrWithoutTheApplicationsOwnScheme) {
  struct Case {
    const char* link;
    std::vector<std::string> opened;
  };
  const Case cases[] = {{"city-3", {"city-3"}},
                        {"travel://city-3", {"city-3"}},
                        {"Travel://city-3", {"city-3"}},
                        {"https://x/y", {}},
                        {"", {}}};
  for (const Case& c : cases) {
    on_fresh_thread([&] {
      orv::testing::ScopedEnv env;
      // ORV_APP_SCHEME is cleared so that a value from the surrounding environment cannot change
      // the outcome.
      env.set("ORV_DEEPLINK", c.link).set("ORV_LOG", "off").unset("ORV_APP_SCHEME");
      std::vector<std::string> opened;
      FakeStart backend;
      run_app(config_titled("Orv"), backend, [&](NodeId) { register_city_router(opened); });
      EXPECT_EQ(opened, c.opened) << c.link;
    });
  }
}

TEST(Start, ALinkAnotherThreadLeavesPendingOpensOnceOnTheUiThread) {
  on_fresh_thread([] {
    orv::testing::ScopedEnv env;
    env.set("ORV_LOG", "off").unset("ORV_DEEPLINK");
    std::vector<std::string> opened;
    const std::thread::id ui = std::this_thread::get_id();
    std::vector<bool> on_ui;
    FakeStart backend;
    run_app(config_titled("Orv"), backend, [&](NodeId) {
      nav::register_router({.open = [&](std::string_view segment) {
                              opened.emplace_back(segment);
                              on_ui.push_back(std::this_thread::get_id() == ui);
                              return true;
                            },
                            .enabled = [] { return true; }});
      // The link is set on a second thread, which is joined inside the posted call, so it is
      // pending by the time that call returns. Nothing here opens it: the running application has
      // to notice it and bring it to the UI thread.
      app_post_delayed(10, [] { std::thread([] { orv_process::pending_deep_link_set("city-5"); }).join(); });
    });
    EXPECT_EQ(opened, std::vector<std::string>{"city-5"});
    // One entry means one open, and its value says that the open ran on the thread that called
    // run_app.
    EXPECT_EQ(on_ui, std::vector<bool>{true});
    EXPECT_EQ(orv_process::pending_deep_link_peek(), std::nullopt) << "taken when it was opened";
  });
}

// A worker may post after the run and its platform have ended (a job
// finishing late): the call is dropped, and nothing of the platform that
// is gone is touched.
TEST(Start, APostAfterThePlatformIsGoneIsDropped) {
  on_fresh_thread([] {
    orv::testing::ScopedEnv env;
    env.set("ORV_LOG", "off");
    {
      // The inner block destroys the backend before anything is posted below.
      FakeStart backend;
      run_app(config_titled("Orv"), backend, [](NodeId) {});
    }
    bool ran = false;
    // Joined before ran is read, so the worker's post has been made by then. The delayed post
    // below comes from this thread and covers the other poster.
    std::thread([&] { main_poster_call([&] { ran = true; }); }).join();
    delayed_poster_call(5, [&] { ran = true; });
    EXPECT_FALSE(ran);
  });
}

TEST(Start, MainRootPassesSettingsBytesAndUrlsOnAndLaterDeepLinksAreRouted) {
  on_fresh_thread([] {
    orv::testing::ScopedEnv env;
    env.set("ORV_LOG", "off");
    std::vector<std::string> seen;
    // Each handler puts its own number before the byte, so an event delivered to the wrong one
    // would show in the list.
    set_system_settings_handler(8, [&](std::uint8_t byte) { seen.push_back("8:" + std::to_string(byte)); });
    set_system_settings_handler(9, [&](std::uint8_t byte) { seen.push_back("9:" + std::to_string(byte)); });
    nav::set_url_router([&](std::string_view url) {
      seen.push_back("route " + std::string(url));
      return true;
    });
    FakeStart backend;
    run_app(config_titled("Orv"), backend, [&](NodeId root) {
      // The root is captured by value because the callback's parameter is gone when this call
      // runs. Setting 9 is sent before setting 8, so the expected list shows the order of sending,
      // not of registration.
      app_post_delayed(10, [root] {
        send_node_event(root.to_word(), NativeEvent{event_kind::system_setting_9,
                                                    tree::AnyValue::of(std::uint8_t{1})});
        send_node_event(root.to_word(), NativeEvent{event_kind::system_setting_8,
                                                    tree::AnyValue::of(std::uint8_t{3})});
        send_node_event(root.to_word(),
                        NativeEvent{event_kind::open_url, tree::AnyValue::of(std::string("trip/4"))});
      });
      // As a second instance would, once the window is up.
      app_post_delayed(20, [] { orv_process::pending_deep_link_set("trip/8"); });
    });
    // The payloads arrive unchanged: byte 1 for setting 9, byte 3 for setting 8. Both the open_url
    // event and the link left pending later end at the same URL router.
    EXPECT_EQ(seen, (std::vector<std::string>{"9:1", "8:3", "route trip/4", "route trip/8"}));
  });
}


TEST(Start, ScriptStartRunsBeforeAnyOtherStep) {
  on_fresh_thread([] {
    FakeStart backend;
    std::vector<std::string> seen;
    // The hook records its place in the start by probing two things: whether a navigation store
    // exists yet and whether the backend has been handed its configuration. Both must still be
    // missing.
    start_services().script_start = [&] {
      seen.push_back(std::string("script ") + (nav::has_nav_store() ? "after" : "before") +
                     " the store, " + (backend.config_seen ? "after" : "before") + " the backend");
    };
    run_app(config_titled("Orv"), backend, [&](NodeId) { seen.push_back("root view"); });
    EXPECT_EQ(seen, (std::vector<std::string>{"script before the store, before the backend", "root view"}));
  });
}

// What the process writes to standard error while `body` runs.
template <class F>
std::string stderr_during_start(F body) {
  // Swaps the descriptor itself rather than a stream object, so that output written straight to
  // descriptor 2 is caught too. The saved duplicate puts the old target back after the body.
  std::FILE* file = std::tmpfile();
  const int saved = ::dup(STDERR_FILENO);
  ::dup2(::fileno(file), STDERR_FILENO);
  body();
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  // Seeking to the end yields the length; pread then reads from offset 0 whatever the file
  // position is.
  std::string out(static_cast<std::size_t>(::lseek(::fileno(file), 0, SEEK_END)), '\0');
  const ssize_t got = ::pread(::fileno(file), out.data(), out.size(), 0);
  // A short read trims the text to what arrived, and a failed one (-1) gives an empty string.
  out.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  std::fclose(file);
  return out;
}

// The automation engine starts before the backend: what it logs already
// obeys ORV_LOG and reads like every later line. A fresh process, so that
// this run installs the logger.
TEST(Start, WhatTheScriptStartLogsHonoursTheLogLevelAndItsFormat) {
  orv::testing::in_fresh_process([] {
    struct Case {
      const char* level;
      std::string written;
    };
    // The three runs share one process, so the level has to take effect again after the logger has
    // been installed. The same warning is dropped at "off", written at "warn" and dropped at
    // "error".
    const Case cases[] = {{"off", ""}, {"warn", "WARN  orv_script: port taken\n"}, {"error", ""}};
    for (const Case& c : cases) {
      on_fresh_thread([&] {
        orv::testing::ScopedEnv env;
        // Either colour variable could change how the line is written, and the expected text is
        // plain.
        env.set("ORV_LOG", c.level).unset("NO_COLOR").unset("CLICOLOR_FORCE");
        start_services().script_start = [] { ORV_LOG(orv::log::warn, "orv_script", "port taken"); };
        const std::string written = stderr_during_start([] {
          FakeStart backend;
          run_app(config_titled("Orv"), backend, [](NodeId) {});
        });
        start_services().script_start = nullptr;
        EXPECT_EQ(written, c.written) << c.level;
      });
    }
  });
}

// A navigation store of the application's own.
struct MemoryNavStore final : nav::NavStateStore {
  // Loads nothing and keeps nothing: the test only asks whether this very object is still the
  // installed store.
  std::optional<std::string> load(std::string_view) override { return std::nullopt; }
  void save(std::string_view, std::string_view) override {}
};

TEST(Start, AnApplicationsOwnNavigationStoreIsKept) {
  on_fresh_thread([] {
    auto own = std::make_shared<MemoryNavStore>();
    nav::set_nav_store(own);
    FakeStart backend;
    run_app(config_titled("Orv"), backend, [](NodeId) {});
    // Compares the pointers, so a wrapper or a replacement store would fail.
    EXPECT_EQ(nav::nav_store(), own);
  });
}

TEST(Start, WithoutAStoreNavigationStatesGoToThePreferences) {
  on_fresh_thread([] {
    // Declared before the environment, so the variable naming the folder goes out of scope before
    // the folder does.
    const orv::testing::TempFolder dir("orv-nav");
    orv::testing::ScopedEnv env;
    env.set("ORV_PREFS_DIR", dir.path().string()).set("ORV_APP_ID", "test.nav");
    FakeStart backend;
    run_app(config_titled("Orv"), backend, [](NodeId) {});
    const std::shared_ptr<nav::NavStateStore> store = nav::nav_store();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->load("trips"), std::nullopt);
    store->save("trips", "stack=2/trip/9");
    // Read back past the store, straight from the preferences: the key "trips" is kept under
    // "orv.nav.trips" and its value is unchanged.
    EXPECT_EQ(orv_part_preferences::prefs_get("orv.nav.trips"), "stack=2/trip/9");
    EXPECT_EQ(store->load("trips"), "stack=2/trip/9");
    EXPECT_EQ(store->load("map"), std::nullopt);
  });
}

// Started with its output and error closed, the run puts /dev/null there
// before it opens anything: no file it opens later receives its log lines.
TEST(Start, ClosedStandardStreamsAreFilledBeforeAnyFileIsOpened) {
  orv::testing::in_fresh_process([] {
    on_fresh_thread([] {
      // Descriptors belong to the whole process, hence the fresh one. The duplicates are made
      // before closing, as nothing else could bring the streams back.
      const int saved_out = ::dup(STDOUT_FILENO), saved_err = ::dup(STDERR_FILENO);
      ::close(STDOUT_FILENO);
      ::close(STDERR_FILENO);
      {
        FakeStart backend;
        run_app(config_titled("Orv"), backend, [](NodeId) {});
      }
      // F_GETFD fails with -1 on a closed descriptor. The results are only stored here and checked
      // after the streams are restored, so that a failure message can be printed.
      const bool output_open = ::fcntl(STDOUT_FILENO, F_GETFD) != -1;
      const bool error_open = ::fcntl(STDERR_FILENO, F_GETFD) != -1;
      // open returns the lowest free descriptor. Had 1 or 2 been left free, this would take it; a
      // number above 2 shows both are occupied.
      const int next = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      ::dup2(saved_out, STDOUT_FILENO);
      ::dup2(saved_err, STDERR_FILENO);
      EXPECT_TRUE(output_open);
      EXPECT_TRUE(error_open);
      EXPECT_GT(next, STDERR_FILENO);
    });
  });
}

// Under a file size limit (ulimit -f) a save that outgrows it fails like
// one on a full disk: the run goes on and the old file stays.
TEST(Start, AWritePastTheFileSizeLimitFailsTheSaveNotTheRun) {
  orv::testing::in_fresh_process([] {
    on_fresh_thread([] {
      const orv::testing::TempFolder dir("orv-size-limit");
      orv::testing::ScopedEnv env;
      env.set("ORV_PREFS_DIR", dir.path().string()).set("ORV_APP_ID", "test.limit");
      FakeStart backend;
      run_app(config_titled("Orv"), backend, [](NodeId) {});
      // Saved before the limit is set, so that there is an old file to lose.
      ASSERT_TRUE(orv_part_preferences::prefs_set("kept", "old"));
      // Only the soft limit is lowered, to 4096 bytes, and it holds for the whole process.
      const rlimit small{4096, RLIM_INFINITY};
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
      // The 8192 byte value cannot fit under 4096. A write past the limit raises SIGXFSZ, whose
      // default action ends the process, so getting false back also shows that the signal did not
      // end it.
      EXPECT_FALSE(orv_part_preferences::prefs_set("large", std::string(8192, 'x')));
      EXPECT_EQ(orv_part_preferences::prefs_get("kept"), "old");
      EXPECT_EQ(orv_part_preferences::prefs_get("large"), std::nullopt);
    });
  });
}

TEST(Start, NativeEventsReachTheNodesHandlersThroughTheEventSink) {
  on_fresh_thread([] {
    FakeStart backend;
    std::vector<std::string> seen;
    run_app(config_titled("Orv"), backend, [&](NodeId root) {
      // The button is created and given its recorder in one tree operation, and only its id leaves
      // it, for use by the posted call.
      const NodeId button = backend_call([&](tree::NodeOps& t) {
        const NodeId id = t.create_node("orv.button", {}, layout::native_leaf_layout(), {}, true,
                                        false, orv_reactive::Scope::current());
        t.append_child(root, id);
        t.add_handler(id, std::make_shared<orv_core::testing::Recorder>("button", seen));
        return id;
      });
      // The id is copied, since the root view callback has returned when this runs; the backend
      // and the list live in the enclosing lambda and are taken by reference.
      app_post_delayed(10, [&, button] {
        ASSERT_TRUE(backend.fake().has_event_sink());
        // The backend reports events by native view, not by node, so the view is looked up first.
        // Kind 2 with byte 7 must then reach the button's recorder as "button 2:7".
        const std::optional<NativeHandle> view =
            with_tree([&](tree::NodeOps& t) { return t.native_view(button); });
        ASSERT_TRUE(view);
        backend.fake().report_native_event(*view, NativeEvent{2, tree::AnyValue::of(std::uint8_t{7})});
        EXPECT_FALSE(backend.fake().events_pending()) << "the sink, not the queue, carried it";
      });
    });
    EXPECT_EQ(seen, std::vector<std::string>{"button 2:7"});
  });
}

}  // namespace
}  // namespace orv_core::shell
