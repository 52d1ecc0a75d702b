#include "orv/core/nav/route_table.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "nav/fake_router.hpp"
#include "orv/core/nav/nav_store.hpp"
#include "orv/testing/log_capture.hpp"
#include "support/fresh_thread.hpp"

namespace orv_core::nav {
namespace {

using orv_core::testing::FakeRouter;
using orv_core::testing::Log;
using orv_core::testing::on_fresh_thread;

// Routers that share one call log; the table only ever holds their records.
struct Routers {
  std::shared_ptr<Log> log = std::make_shared<Log>();
  std::vector<std::unique_ptr<FakeRouter>> owned;

  FakeRouter& add(std::string name, std::uint64_t priority = 0, std::uint64_t depth = 0) {
    FakeRouter& r = make(std::move(name), priority, depth);
    register_router(r.router());
    return r;
  }
  FakeRouter& make(std::string name, std::uint64_t priority = 0, std::uint64_t depth = 0) {
    owned.push_back(std::make_unique<FakeRouter>(std::move(name), log));
    owned.back()->priority = priority;
    owned.back()->depth = depth;
    return *owned.back();
  }
  Log take() { return std::exchange(*log, {}); }
};

// The router around a trip, showing it already or home, from where it opens it.
FakeRouter& add_trip_head(Routers& r, bool head_shown) {
  FakeRouter& outer = r.add("outer");
  outer.shown = head_shown ? "trip" : "home";
  outer.opens.insert("trip");
  return outer;
}

// `router`, registering `next` once its `step` (open or push) has taken a
// segment, as a page registers the routers of what it shows.
Router registering_after(Router router, std::function<bool(std::string_view)> Router::*step, FakeRouter& next) {
  router.*step = [taken = router.*step, &next](std::string_view segment) {
    if (!taken(segment)) return false;
    register_router(next.router());
    return true;
  };
  return router;
}

TEST(RouteTable, OneSegmentGoesByPriorityThenDepthNewestFirstThenToFallbacks) {
  on_fresh_thread([] {
    Routers r;
    r.add("low");
    r.add("high", 5);
    r.add("deep", 5, 2);
    r.add("deep-newer", 5, 2).enabled = false;  // not asked to open
    FakeRouter& fallback_off = r.make("fallback-off");
    fallback_off.enabled = false;
    FakeRouter& fallback = r.make("fallback");
    fallback.opens.insert("x");
    register_fallback_router(r.make("fallback-first").router());
    register_fallback_router(fallback_off.router());
    register_fallback_router(fallback.router());
    EXPECT_TRUE(route_url("x"));
    EXPECT_EQ(r.take(), (Log{"deep open x", "high open x", "low open x", "fallback-first open x",
                             "fallback open x"}))
        << "no router is asked what it shows";
    EXPECT_EQ(fallback.shown, "x");
  });
}

TEST(RouteTable, TheEmptyPathAndABareQueryOfferTheRootSegment) {
  on_fresh_thread([] {
    Routers r;
    r.add("nav");
    for (std::string_view url : {"", "/", "?x=1"}) {
      EXPECT_TRUE(route_url(url)) << url;
      EXPECT_EQ(r.take(), Log{"nav open"}) << url;
    }
    EXPECT_EQ(*route_query(), (RouteQuery{{"x", "1"}}));
    route_url("");
    EXPECT_TRUE(route_query()->empty()) << "each URL replaces the query";
  });
}

TEST(RouteTable, NestedSegmentsOpenTheHeadThenFeedTheEnabledDeeperRouters) {
  on_fresh_thread([] {
    Routers r;
    FakeRouter& inner = r.add("inner", 0, 1);
    inner.pushes = {"day-2", "map"};
    r.add("off", 0, 2).enabled = false;
    FakeRouter& outer = r.add("outer", 0, 0);
    outer.opens.insert("trip");
    EXPECT_TRUE(route_url("trip/day-2/map"));
    // The head is offered shallowest first, though the deeper routers registered first.
    EXPECT_EQ(r.take(), (Log{"inner current", "off current", "outer current", "outer open trip", "inner open",
                             "inner push day-2", "inner push map"}));
    EXPECT_EQ(current_route_path(), "trip/day-2/map");
    EXPECT_EQ(current_path(), "trip/day-2/map") << "refreshed at the end";
  });
}

// A page that registers its own router as it opens: that router takes the
// rest from its root, and a segment nobody takes after it loses nothing.
TEST(RouteTable, ARouterRegisteredWhileTheHeadOpensIsFedTheRestOnce) {
  for (std::string_view url : {"trip/day-2", "trip/day-2/unknown", "trip/day-2/day-2"}) {
    on_fresh_thread([url] {
      Routers r;
      FakeRouter& outer = r.make("outer");
      outer.opens.insert("trip");
      FakeRouter& inner = r.make("inner", 0, 1);
      inner.pushes = {"day-2"};
      register_router(registering_after(outer.router(), &Router::open, inner));
      EXPECT_TRUE(route_url(url)) << url;
      EXPECT_EQ(current_route_path(), url == "trip/day-2/day-2" ? url : "trip/day-2") << url;
    });
  }
}

// A page that, as it opens, replaces the router that opened it: the router
// registered in its place takes the rest.
TEST(RouteTable, AHeadRouterReplacedWhileItOpensLeavesTheRestToItsSuccessor) {
  on_fresh_thread([] {
    Routers r;
    FakeRouter& outer = r.make("outer");
    outer.opens.insert("trip");
    FakeRouter& inner = r.make("inner", 0, 1);
    inner.pushes = {"day-2"};
    auto own_id = std::make_shared<NavEntryId>();
    Router page = outer.router();
    page.open = [open = page.open, own_id, &inner](std::string_view segment) {
      if (!open(segment)) return false;
      unregister_nav_entry(*own_id);
      register_router(inner.router());
      return true;
    };
    *own_id = register_router(std::move(page));
    EXPECT_TRUE(route_url("trip/day-2"));
    EXPECT_EQ(current_route_path(), "day-2");
  });
}

// The days list, the root of the days router, hosts a preview router that
// it registers whenever it is shown, and the preview comes back showing
// what it showed last. A link lands the same whether its head was shown or
// opens: the days router shows the day, the preview registered while the
// days router returned to its root is fed after it and from its root, and a
// stop nobody takes waits for the day's own router.
TEST(RouteTable, ARouterRegisteredWhileTheDeeperRoutersReturnToTheirRootsIsFedAfterShallowerOnes) {
  for (const bool head_shown : {true, false}) {
    on_fresh_thread([head_shown] {
      const std::string_view how = head_shown ? "head shown" : "head opens";
      Routers r;
      add_trip_head(r, head_shown);
      FakeRouter& days = r.make("days", 0, 1);
      days.pushes = {"day-2"};
      days.pushed = {"day-5"};
      FakeRouter& preview = r.make("preview", 0, 2);
      preview.pushes = {"day-2"};
      FakeRouter& detail = r.make("detail", 0, 3);
      detail.pushes = {"day-2"};
      // Each returns to its root by registering the router below it anew,
      // which comes back showing what it showed last.
      auto reregistering = [](Router router, Router below, FakeRouter& shown_below) {
        auto below_id = std::make_shared<NavEntryId>(register_router(below));
        router.open = [open = router.open, below, below_id, &shown_below](std::string_view segment) {
          if (!open(segment)) return false;
          if (segment.empty()) {
            unregister_nav_entry(*below_id);
            shown_below.pushed = {"day-9"};
            *below_id = register_router(below);
          }
          return true;
        };
        return router;
      };
      const Router preview_router = reregistering(preview.router(), detail.router(), detail);
      register_router(reregistering(days.router(), preview_router, preview));
      EXPECT_TRUE(route_url("trip/day-2/stop-3"));
      EXPECT_EQ(days.pushed, std::vector<std::string>{"day-2"}) << how;
      EXPECT_EQ(preview.pushed, std::vector<std::string>{}) << how;
      EXPECT_EQ(detail.pushed, std::vector<std::string>{}) << how;
      FakeRouter& stops = r.make("stops", 0, 4);
      stops.pushes = {"stop-3"};
      register_router(stops.router());
      EXPECT_EQ(stops.pushed, std::vector<std::string>{"stop-3"}) << how;
      EXPECT_EQ(current_route_path(), "trip/day-2/stop-3") << how;
    });
  }
}

// A cover takes one segment, and what it then shows registers the cover
// below it while the push runs: that one is fed what follows the segment,
// not the segment again, whether the head was shown or opens.
TEST(RouteTable, ARouterRegisteredWhileASegmentIsPushedIsFedTheSegmentsAfterIt) {
  for (const bool head_shown : {true, false}) {
    on_fresh_thread([head_shown] {
      Routers r;
      add_trip_head(r, head_shown);
      FakeRouter& days = r.make("days", 0, 1);
      days.pushes = {"day-2"};
      FakeRouter& stops = r.make("stops", 0, 2);
      stops.pushes = {"day-2", "stop-3"};
      register_router(registering_after(days.router(), &Router::push, stops));
      EXPECT_TRUE(route_url("trip/day-2/stop-3"));
      EXPECT_EQ(days.pushed, std::vector<std::string>{"day-2"});
      EXPECT_EQ(stops.pushed, std::vector<std::string>{"stop-3"}) << (head_shown ? "head shown" : "head opens");
      EXPECT_EQ(current_route_path(), "trip/day-2/stop-3");
    });
  }
}

TEST(RouteTable, AShownHeadAcceptsAndLeavesItsTailForARouterRegisteredLater) {
  on_fresh_thread([] {
    Routers r;
    FakeRouter& outer = r.add("outer");
    outer.shown = "city-3";
    EXPECT_TRUE(route_url("city-3/photos")) << "the head is shown, so the URL is taken";
    EXPECT_EQ(r.take(), (Log{"outer current", "outer current"})) << "found, then found again to feed";
    FakeRouter& later = r.make("later", 0, 1);
    later.pushes = {"photos"};
    register_router(later.router());
    EXPECT_EQ(r.take(), (Log{"later open", "later push photos"}));
    FakeRouter& last = r.make("last", 0, 2);
    register_router(last.router());
    EXPECT_EQ(r.take(), Log{}) << "consumed: nothing left to offer";
    EXPECT_EQ(current_route_path(), "city-3/photos");
  });
}

TEST(RouteTable, AShownHeadReturnsTheDeeperRoutersToTheirRootsDeepestFirst) {
  on_fresh_thread([] {
    Routers r;
    r.add("outer").shown = "trip";
    r.add("a", 0, 1);
    r.add("b", 0, 2).pushes = {"day-1"};
    EXPECT_TRUE(route_url("trip/day-1"));
    EXPECT_EQ(r.take(), (Log{"outer current", "b open", "a open", "outer current", "a push day-1",
                             "b push day-1"}));
  });
}

// A deep link comes from outside: a path of many segments must be fed in
// one pass, not by shifting the whole pending list for every segment.
TEST(RouteTable, AVeryLongPathIsFedSegmentBySegmentInOnePass) {
  on_fresh_thread([] {
    Routers r;
    r.add("outer").opens.insert("trip");
    FakeRouter& inner = r.add("inner", 0, 1);
    inner.pushes = {"day"};
    constexpr std::size_t kSegments = 200'000;
    std::string url = "trip";
    for (std::size_t i = 0; i < kSegments; ++i) url += "/day";
    EXPECT_TRUE(route_url(url));
    EXPECT_EQ(inner.pushed.size(), kSegments);
    EXPECT_EQ(current_route_path(), url);
  });
}

TEST(RouteTable, AnUnknownHeadTriesFallbacksAndLeavesNothingPending) {
  on_fresh_thread([] {
    Routers r;
    r.add("nav");
    EXPECT_FALSE(route_url("nowhere/else"));
    FakeRouter& later = r.make("later");
    later.pushes = {"else"};
    register_router(later.router());
    EXPECT_EQ(r.take(), (Log{"nav current", "nav open nowhere"}));
  });
}

TEST(RouteTable, TheTailOfAURLWhoseRouterFaultedIsNotOfferedLater) {
  on_fresh_thread([] {
    Routers r;
    Router faulting;
    faulting.current_segment = [] { return std::string(); };
    faulting.open = [](std::string_view segment) -> bool {
      if (segment == "trip") throw std::runtime_error("the page faulted");
      return true;
    };
    register_router(std::move(faulting));
    EXPECT_THROW(route_url("trip/day-1"), std::runtime_error);
    FakeRouter& later = r.make("later", 0, 1);
    later.pushes = {"day-1"};
    register_router(later.router());
    EXPECT_EQ(r.take(), Log{});
    EXPECT_TRUE(later.pushed.empty());
  });
}

TEST(RouteTable, CurrentPathJoinsTheEnabledRoutersByDepth) {
  on_fresh_thread([] {
    EXPECT_EQ(current_route_path(), std::nullopt) << "no routers, no path";
    Routers r;
    FakeRouter& inner = r.add("inner", 0, 1);
    inner.shown = "a b";
    FakeRouter& outer = r.add("outer", 0, 0);
    outer.shown = "x/y";
    EXPECT_EQ(current_route_path(), "x%2Fy/a b");
    inner.enabled = outer.enabled = false;
    EXPECT_EQ(current_route_path(), "") << "routers, none enabled";
  });
}

TEST(RouteTable, BackTriesRoutersThenFallbacksThenBackHandlers) {
  on_fresh_thread([] {
    Routers r;
    FakeRouter& nav = r.add("nav");
    nav.shown = "trip";
    nav.pushed = {"day-1"};
    r.add("off", 9).enabled = false;
    FakeRouter& fallback = r.make("fallback");
    register_fallback_router(fallback.router());
    int handled = 0;
    register_back_handler({.enabled = [] { return true; }, .wants_back = [] { return true; },
                           .go_back = [&] { ++handled; }});

    EXPECT_TRUE(nav_back());
    EXPECT_EQ(r.take(), Log{"nav back"});
    EXPECT_EQ(current_path(), "trip");
    fallback.pushed = {"page"};
    EXPECT_TRUE(nav_back());
    EXPECT_EQ(r.take(), (Log{"nav back", "fallback back"}));
    EXPECT_TRUE(nav_back());
    EXPECT_EQ(r.take(), (Log{"nav back", "fallback back"}));
    EXPECT_EQ(handled, 1) << "the back handler took the last step";
  });
}

TEST(RouteTable, OneIdCounterNamesEntriesAcrossTheThreeLists) {
  on_fresh_thread([] {
    Routers r;
    const NavEntryId router = register_router(r.make("nav").router());
    const NavEntryId fallback = register_fallback_router(r.make("fallback").router());
    const NavEntryId handler = register_back_handler({});
    EXPECT_EQ((std::vector{router, fallback, handler}), (std::vector<NavEntryId>{1, 2, 3}));
    unregister_nav_entry(fallback);
    EXPECT_FALSE(route_url("x")) << "nav refuses x and the fallback is gone";
    EXPECT_EQ(r.take(), Log{"nav open x"});
    unregister_nav_entry(router);
    EXPECT_EQ(current_route_path(), std::nullopt);
    reset_nav_state();
    EXPECT_EQ(register_router({}), 1u) << "a reset starts the ids again";
  });
}

TEST(RouteTable, TheObserverHearsChangedPathsAndSelectedLabels) {
  on_fresh_thread([] {
    Routers r;
    FakeRouter& nav = r.add("nav");
    nav.opens.insert("trip");
    nav.shown = "home";
    Log seen;
    set_route_observer([&](std::string_view path, std::optional<std::string_view> label) {
      seen.push_back(fmt::format("{} {}", path, label.value_or("-")));
    });
    EXPECT_EQ(current_path(), "home") << "taken as known, not told";
    route_url("trip");
    route_url("trip");
    set_current_path("trip", "Trip");
    set_current_path("saved", "Saved");
    refresh_current_path();
    EXPECT_EQ(seen, (Log{"trip -", "saved Saved", "trip -"}));
  });
}

TEST(RouteTable, OpenUrlSkipsTheShownPathAndWarnsOnAMiss) {
  on_fresh_thread([] {
    Routers r;
    r.add("nav").shown = "trip";
    orv::testing::LogCapture log;
    open_url("trip");
    EXPECT_EQ(r.take(), Log{}) << "already shown: no router is asked";
    open_url("nowhere");
    EXPECT_EQ(r.take(), Log{"nav open nowhere"});
    EXPECT_EQ(log.messages("orv_core::nav"), Log{"requested route nowhere did not match"});
  });
}

TEST(NavStore, LoadsAndSavesOnlyWithAStore) {
  on_fresh_thread([] {
    struct MemoryStore : NavStateStore {
      std::map<std::string, std::string, std::less<>> values;
      std::optional<std::string> load(std::string_view key) override {
        const auto it = values.find(key);
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
      }
      void save(std::string_view key, std::string_view value) override { values[std::string(key)] = value; }
    };
    EXPECT_FALSE(has_nav_store());
    nav_store_save("trips", "trip/1");
    EXPECT_EQ(nav_store_load("trips"), std::nullopt);
    set_nav_store(std::make_shared<MemoryStore>());
    EXPECT_TRUE(has_nav_store());
    nav_store_save("trips", "trip/1");
    EXPECT_EQ(nav_store_load("trips"), "trip/1");
  });
}

}  // namespace
}  // namespace orv_core::nav
