/*
 * Checks the navigation state one piece at a time: the stored path and its observer, the router
 * list, the choice of router for a back step, depths, path encoding and the store slot. The tests
 * that touch stored state run on a fresh thread, because they count on starting with no path and
 * no store. Routers here are bare records with fixed answers, compared by handle, so two with
 * equal values still differ.
 */
#include "orv/core/nav/nav_state.hpp"

#include <gtest/gtest.h>

#include "orv/testing/log_capture.hpp"
#include "support/fresh_thread.hpp"
#include "support/shell_fixture.hpp"

namespace orv_core::nav {
namespace {

using orv_core::testing::on_fresh_thread;

RouterHandle router(std::uint64_t priority, bool enabled, NodeId node = {}, bool alive = true) {
  // The fields are filled by position, and swapping two of the bool callbacks would still compile.
  return std::make_shared<Router>(Router{[=] { return priority; }, [=] { return enabled; },
                                         [=] { return enabled; }, [=] { return alive; }, node, {}});
}

TEST(NavState, StoringThePathReportsChanges) {
  on_fresh_thread([] {
    EXPECT_TRUE(store_current_path("trip/3"));
    EXPECT_FALSE(store_current_path("trip/3"));
    EXPECT_EQ(current_path(), "trip/3");
    std::vector<std::string> observed;
    set_route_observer_slot([&](std::string_view path) { observed.emplace_back(path); });
    // "saved" differs from the stored "trip/3", so it is heard; the repeat is not, and a missing
    // path is heard as "".
    notify_route_path([] { return std::optional<std::string>("saved"); });
    notify_route_path([] { return std::optional<std::string>("saved"); });
    notify_route_path([] { return std::optional<std::string>(); });
    EXPECT_EQ(observed, (std::vector<std::string>{"saved", ""}));
  });
}

TEST(NavState, RouterListOperations) {
  on_fresh_thread([] {
    const RouterList list{router(1, true), router(1, false, {}, false), router(2, false)};
    // Being disabled is no reason to be pruned: list[2] stays, and only the router that is not
    // alive goes.
    EXPECT_EQ(prune_dead_routers(list), (RouterList{list[0], list[2]}));
    EXPECT_TRUE(any_router_enabled(list));
    EXPECT_FALSE(any_router_enabled({}));
    set_routers(list);
    // Storing does not prune, so the dead router still counts.
    EXPECT_EQ(routers()->size(), 3u);
    reset_routers();
    EXPECT_TRUE(routers()->empty());
  });
}

TEST(NavState, BackGoesToTheDeepestEnabledRouterOfTheHighestPriority) {
  on_fresh_thread([] {
    const RouterHandle shallow = router(1, true), deep = router(1, true), high = router(9, false);
    EXPECT_EQ(choose_back_router({{2, shallow}, {5, deep}}), deep);
    // Priority 9 would win, but that router is disabled, so depth 5 beats depth 2 among the
    // equals.
    EXPECT_EQ(choose_back_router({{0, high}, {2, shallow}, {5, deep}}), deep);
    EXPECT_EQ(choose_back_router({{0, high}}), nullptr);
    EXPECT_EQ(choose_back_router({}), nullptr);
  });
}

TEST(NavState, DepthsCountParentSteps) {
  on_fresh_thread([] {
    orv_core::testing::InstalledTree installed;
    const NodeId child = installed.add();
    const RouterList list{router(1, true, installed.root), router(1, true, child)};
    shell::with_tree([&](tree::NodeOps& t) {
      EXPECT_EQ(router_depths(list, &t), (std::vector<std::size_t>{0, 1}));
    });
    // With no tree there are no parents to count, so each depth is 0.
    EXPECT_EQ(router_depths(list, nullptr), (std::vector<std::size_t>{0, 0}));
    // One depth against two routers makes one pair.
    EXPECT_EQ(pair_depths({3}, list).size(), 1u);
  });
}

TEST(NavState, RoutePathsEncodeTheirParts) {
  // Only characters inside a part are escaped, so the "/" in "a/b" cannot pass for a separator.
  EXPECT_EQ(format_route_path({"trip", "a/b"}, {{"a=b", "x&y"}, {"q", "?%"}}),
            "trip/a%2Fb?a%3Db=x%26y&q=%3F%25");
  EXPECT_EQ(format_route_path({}, {}), "");
}

TEST(NavState, StoreSlotAndUnmatchedUrls) {
  on_fresh_thread([] {
    struct MemoryStore : NavStateStore {
      std::optional<std::string> load(std::string_view) override { return std::nullopt; }
      void save(std::string_view, std::string_view) override {}
    };
    EXPECT_FALSE(nav_store_installed());
    set_nav_state_store(std::make_shared<MemoryStore>());
    EXPECT_TRUE(nav_store_installed());

    orv::testing::LogCapture log;
    // No router is registered, so the log line shows the miss.
    open_url("nowhere");
    EXPECT_EQ(log.messages("orv_core::nav"), std::vector<std::string>{"no route matches nowhere"});
  });
}

}  // namespace
}  // namespace orv_core::nav
