/*
 * Checks the text form of the application's routes and the navigation built on it. The first test
 * parses texts into routes and writes routes back as texts; the second drives a navigation path
 * through its operations and reads the stack after each step.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "orv/reactive/scope.hpp"
#include "orv/travel/routes.hpp"
#include "support/travel_support.hpp"

namespace orv_travel {
namespace {

TEST(AppRoutes, PathTextsParseBackAndNothingElseParses) {
  struct Case {
    std::string_view text;
    std::optional<AppRoute> route;
  };
  // City numbers run from 0 to 27. Leading zeros and one plus sign are accepted, so city-007 and
  // city-+7 both mean city 7, while a minus sign, trailing characters or a number too large for 64
  // bits give no route.
  const Case cases[] = {
      {"discover", AppRoute::discover()},
      {"trip", AppRoute::trip()},
      {"settings", AppRoute::settings()},
      {"city-0", AppRoute::city_page(0)},
      {"city-27", AppRoute::city_page(27)},
      {"city-007", AppRoute::city_page(7)},
      {"city-+7", AppRoute::city_page(7)},
      {"city-28", std::nullopt},
      {"city-", std::nullopt},
      {"city-+", std::nullopt},
      {"city--1", std::nullopt},
      {"city-1x", std::nullopt},
      {"city-18446744073709551616", std::nullopt},  // one past 64 bits
      {"city-99999999999999999999", std::nullopt},
      {"City-1", std::nullopt},
      {" trip", std::nullopt},
      {"trip/", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(app_route_parse(c.text), c.route) << c.text;
  for (const AppRoute& route : {AppRoute::discover(), AppRoute::trip(), AppRoute::settings(), AppRoute::city_page(7)})
    EXPECT_EQ(app_route_parse(app_route_path(route)), route) << app_route_path(route);
  EXPECT_EQ(app_route_path(AppRoute::city_page(7)), "city-7");
  // The largest 64-bit value still parses as a number; one more is refused instead of wrapping
  // round to 0.
  EXPECT_EQ(parse_decimal("18446744073709551615"), 18446744073709551615ull);
}

TEST(AppRoutes, OperationsCompareByPathTextAndWriteOneElementPaths) {
  testing::on_fresh_thread([] {
    const orv_reactive::Scope scope = orv_reactive::Scope::new_child();
    orv_reactive::with_scope(scope, [] {
      const AppRouteOps ops{NavigationPath::create({AppRoute::city_page(3), AppRoute::trip()}),
                            {AppRoute::discover(), AppRoute::city_page(3), AppRoute::trip()}};
      // Only the top of the stack counts as current, although city 3 lies below it.
      EXPECT_EQ(ops.current_path_texts(), std::vector<std::string>{"trip"});
      // city-4 is a valid route text but is not in the list of destinations, so open refuses it
      // and leaves both entries on the path.
      EXPECT_FALSE(ops.open("city-4")) << "not a destination";
      EXPECT_EQ(ops.path.get_untracked().size(), 2u);
      EXPECT_TRUE(ops.open("city-3"));
      // Opening a destination replaces the whole stack with that one route instead of pushing it.
      EXPECT_EQ(ops.path.get_untracked(), std::vector<AppRoute>{AppRoute::city_page(3)});
      EXPECT_EQ(ops.default_destination(), AppRoute::discover());
      ops.go_to_default();
      EXPECT_TRUE(ops.path.get_untracked().empty()) << "Discover is the empty path";
      EXPECT_EQ(top_route(ops.path.get_untracked()), AppRoute::discover());
      const AppRouteOps without{ops.path, {}};
      // With no destinations there is no default either, whatever the path holds.
      EXPECT_EQ(without.default_destination(), std::nullopt);
    });
    scope.dispose();
  });
}

}  // namespace
}  // namespace orv_travel
