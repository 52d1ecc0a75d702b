/*
 * Runs route steps against a hand-made router and checks both the answer and the segment shown
 * afterwards. The router's callbacks share one string, which the test reads directly to see what a
 * step really changed. A second test registers no router and checks what going back answers then.
 */
#include <gtest/gtest.h>

#include "orv/testing/fresh_process.hpp"
#include "installed_tree.hpp"
#include "orv/core/nav/route_table.hpp"
#include "orv/script/step_executor.hpp"

namespace orv_script {
namespace {

namespace steps = orv_script_protocol::steps;
using testing::InstalledTree;
using orv::testing::in_fresh_process;

// One router showing one of a fixed set of segments.
struct Routes {
  // The callbacks capture this, so the object has to stay in place and outlive the steps run
  // against its router.
  Routes() {
    orv_core::nav::Router router;
    router.enabled = [] { return true; };
    // A refused segment leaves shown as it was, so the failed link to "nowhere" still expects
    // "trip".
    router.open = [this](std::string_view segment) {
      if (segment != "trip" && segment != "home") return false;
      shown = segment;
      return true;
    };
    // Returns false at "home", where there is nothing to go back to; from "trip" it goes to
    // "home".
    router.back = [this](bool) {
      if (shown == "home") return false;
      shown = "home";
      return true;
    };
    router.current_segment = [this] { return shown; };
    router.path = [this] { return std::vector<std::string>{shown}; };
    orv_core::nav::register_router(std::move(router));
  }
  std::string shown = "home";
};

TEST(RouteSteps, RoutesAndBackMoveTheRouterAndLinksReportTheWholeUrl) {
  InstalledTree tree;
  Routes routes;
  const struct {
    orv_script_protocol::Step step;
    std::optional<std::string> error;
    std::string shown;
  } cases[] = {
      {steps::AssertRoute{.route = "home"}, std::nullopt, "home"},
      {steps::DeepLink{.url = "orvtravel://trip"}, std::nullopt, "trip"},
      {steps::AssertRoute{.route = "home"}, R"(expected route "home", current Some("trip"))", "trip"},
      {steps::DeepLink{.url = "orvtravel://nowhere"}, R"(no route for "orvtravel://nowhere")", "trip"},
      {steps::Navigate{.route = "home"}, std::nullopt, "home"},
      {steps::Navigate{.route = "orvtravel://trip"}, R"(no route "orvtravel://trip")", "home"},
      {steps::DeepLink{.url = "trip"}, std::nullopt, "trip"},
      {steps::NavBack{}, std::nullopt, "home"},
  };
  // The cases depend on their order, as each starts from the segment the one before left: the
  // final back succeeds only because the link before it opened "trip".
  for (const auto& c : cases) {
    const auto answer = run_step_on_ui_thread(c.step, 1);
    EXPECT_EQ(answer.error, c.error) << orv_script_protocol::step_op_name(c.step);
    EXPECT_EQ(answer.retryable, c.error.has_value());
    EXPECT_EQ(routes.shown, c.shown);
  }
}

// No back handler, and no size class measured yet (read as compact): a
// fresh process, as a window measured by an earlier tree would be wide.
TEST(RouteSteps, NothingToPopWithoutAWideWindow) {
  in_fresh_process([] {
    InstalledTree tree;
    const auto answer = run_step_on_ui_thread(steps::NavBack{}, 1);
    EXPECT_EQ(answer.error, "nothing to pop");
    EXPECT_TRUE(answer.retryable);
  });
}

}  // namespace
}  // namespace orv_script
