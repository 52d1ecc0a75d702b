/*
 * Checks the path a link takes from post_open_url through the UI loop and the pending slot to the
 * URL router, and how launch links, the app's own URLs and command line arguments are read. Tests
 * that post or route run on a fresh thread with a loop and a post_to guard set up first. Posted
 * URLs reach the router or a handler from run_until_idle, so results are read after it. The scheme
 * comes from ORV_APP_SCHEME, which the tests set or clear themselves.
 */
#include "orv/core/urls/deep_links.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "orv/core/nav/route_table.hpp"
#include "orv/core/urls/open_urls.hpp"
#include "orv/process/deep_link.hpp"
#include "orv/testing/log_capture.hpp"
#include "orv/testing/scoped_env.hpp"
#include "support/fresh_thread.hpp"
#include "support/ui_loop_post.hpp"

namespace orv_core::urls {
namespace {

using orv_core::testing::on_fresh_thread;

// Records each URL the router is given and claims it by returning true. The router's lambda holds
// this, so the object must stay where it was built and outlive the routing.
struct RoutedUrls {
  RoutedUrls() {
    nav::set_url_router([this](std::string_view url) {
      urls.emplace_back(url);
      return true;
    });
  }
  std::vector<std::string> urls;
};

TEST(DeepLinks, TwoLinksBeforeTheLoopRunsRouteTheSecondOnce) {
  on_fresh_thread([] {
    ::unsetenv("ORV_APP_SCHEME");
    orv::testing::UiLoop loop;
    auto posting = orv_core::testing::post_to(loop);
    RoutedUrls routed;
    post_open_url("travel://trip/1");
    post_open_url("travel://trip/2");
    loop.run_until_idle();
    // One drain stores both in turn; each store posts a routing, and the
    // first routing takes the link the second store left.
    EXPECT_EQ(routed.urls, std::vector<std::string>{"trip/2"});
  });
}

TEST(DeepLinks, ForeignSchemeIsDroppedWithAWarning) {
  on_fresh_thread([] {
    ::setenv("ORV_APP_SCHEME", "orvtravel", 1);
    orv::testing::LogCapture log;
    orv::testing::UiLoop loop;
    auto posting = orv_core::testing::post_to(loop);
    RoutedUrls routed;
    post_open_url("https://evil.example/trip/1");
    // The mixed case still matches the configured orvtravel, so schemes compare without regard to
    // case and trip/7 is routed.
    post_open_url("OrvTravel://trip/7");
    loop.run_until_idle();
    ::unsetenv("ORV_APP_SCHEME");
    EXPECT_EQ(routed.urls, std::vector<std::string>{"trip/7"});
    EXPECT_EQ(log.messages("orv_core::urls").size(), 1u);
  });
}

TEST(DeepLinks, RoutingTheCurrentPathDoesNothing) {
  on_fresh_thread([] {
    // An earlier test in this process may have installed the process-wide
    // deep-link hook, which posts; give it a loop to post to.
    orv::testing::UiLoop loop;
    auto posting = orv_core::testing::post_to(loop);
    RoutedUrls routed;
    // The segments trip and 3 stand for the same place as the pending link trip/3, so the URL
    // router is not asked.
    nav::register_router({.path = [] { return std::vector<std::string>{"trip", "3"}; },
                          .enabled = [] { return true; }});
    orv_process::pending_deep_link_set("trip/3");
    route_pending_deep_link();
    EXPECT_TRUE(routed.urls.empty());
    route_pending_deep_link();  // empty slot: nothing
    loop.run_until_idle();
    EXPECT_TRUE(routed.urls.empty());
  });
}

TEST(DeepLinks, LaunchLinkSourcesInOrder) {
  // One launch: three sources in order of precedence and the link expected. A nullopt source was
  // never set, which is a different case from an empty string.
  struct Case {
    std::optional<const char*> env;  // ORV_DEEPLINK
    std::optional<const char*> pending;
    std::optional<std::string> own;  // the thread's launch link
    std::optional<std::string> link;
  };
  const Case cases[] = {
      {"trip/1", "trip/2", "trip/3", "trip/1"},
      {"", "trip/2", "trip/3", "trip/2"},  // empty counts as unset
      {"travel://trip/4", "trip/2", "trip/3", "trip/4"},  // the app's own scheme comes off
      {"mail://x", "trip/2", "trip/3", "trip/2"},  // another scheme is no link of ours
      {"travel://", "trip/2", "trip/3", "trip/2"},  // no path after the scheme: no link
      {"travel://", std::nullopt, std::nullopt, std::nullopt},
      {std::nullopt, std::nullopt, "trip/3", "trip/3"},
      {std::nullopt, std::nullopt, "", std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    on_fresh_thread([&] {
      orv::testing::ScopedEnv env;
      env.unset("ORV_APP_SCHEME").set("ORV_LOG", "off");
      // The explicit unset keeps a value inherited by the test process out of the nullopt rows.
      if (c.env) env.set("ORV_DEEPLINK", *c.env); else env.unset("ORV_DEEPLINK");
      // The process-wide hook may post; give it a loop.
      orv::testing::UiLoop loop;
      auto posting = orv_core::testing::post_to(loop);
      if (c.pending) orv_process::pending_deep_link_set(*c.pending);
      nav::set_launch_link(c.own);
      EXPECT_EQ(launch_deep_link(), c.link) << c.env.value_or("unset");
      EXPECT_EQ(has_launch_deep_link(), c.link.has_value());
      EXPECT_EQ(orv_process::pending_deep_link_peek().has_value(), c.pending.has_value())
          << "peeked, not taken";
      // Empties the slot, so this row's pending link cannot show up in the next one.
      orv_process::pending_deep_link_take();
      loop.run_until_idle();
    });
  }
}

TEST(DeepLinks, AppUrlsUseTheConfiguredSchemeAndThePathAsItIs) {
  orv::testing::ScopedEnv env;
  env.unset("ORV_APP_SCHEME");
  // No percent-encoding: the space and the slash go through unchanged.
  EXPECT_EQ(app_url("city-3/a b"), "travel://city-3/a b");
  env.set("ORV_APP_SCHEME", "");
  EXPECT_EQ(app_url("trip"), "travel://trip");
  env.set("ORV_APP_SCHEME", "orvtravel");
  EXPECT_EQ(app_url("trip"), "orvtravel://trip");
}

TEST(LaunchArguments, UrlsArePostedAndPathsKept) {
  on_fresh_thread([] {
    orv::testing::UiLoop loop;
    auto posting = orv_core::testing::post_to(loop);
    std::vector<std::string> seen;
    add_url_handler([&](std::string_view url) {
      seen.emplace_back(url);
      return true;
    });
    // A one-letter prefix (C:, a:) reads as a path, as does a colon after a space or a slash. The
    // file URL also stays with the paths, the empty argument is dropped, and x-app: counts as a
    // scheme without any slashes.
    const std::vector<std::string> paths = split_launch_arguments(
        {"C:\\Trips\\paris.txt", "notes.txt", "", "file:///C:/a.txt", "x-app:open?id=3", "a:b",
         "my app:x", "/home/me/x:y"});
    loop.run_until_idle();
    EXPECT_EQ(paths, (std::vector<std::string>{"C:\\Trips\\paris.txt", "notes.txt",
                                               "file:///C:/a.txt", "a:b", "my app:x",
                                               "/home/me/x:y"}));
    EXPECT_EQ(seen, std::vector<std::string>{"x-app:open?id=3"});
  });
}

}  // namespace
}  // namespace orv_core::urls
