/*
 * Checks how router state reaches the backend and how a system back event is handled. After a pump
 * or a backend call, the routers' combined answer is compared with the last one sent, and only a
 * change is passed on. The tests flip a shared flag to alter that answer, and reset the routers at
 * the end.
 */
#include "orv/core/shell/router_sync.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "orv/core/nav/nav_state.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/testing/log_capture.hpp"
#include "support/fresh_thread.hpp"
#include "support/logging_node_ops.hpp"

namespace orv_core::shell {
namespace {

using orv_core::testing::InstalledOps;
using orv_core::testing::on_fresh_thread;
using Log = std::vector<std::string>;

// A router whose two enabled checks both follow `*enabled`.
nav::RouterHandle router(const std::shared_ptr<bool>& enabled) {
  auto r = std::make_shared<nav::Router>();
  r->priority = [] { return std::uint64_t{0}; };
  // The closure holds its own share of the flag, so a test can flip the value later and the router
  // sees it on its next check.
  r->enabled = [enabled] { return *enabled; };
  r->can_go_back = [enabled] { return *enabled; };
  r->alive = [] { return true; };
  return r;
}

TEST(RouterSync, TheBackendHearsOnlyChangesAfterEachPump) {
  on_fresh_thread([] {
    InstalledOps installed;
    auto enabled = std::make_shared<bool>(false);
    nav::set_routers({router(enabled)});
    pump_events();
    EXPECT_TRUE(installed.ops->log.empty()) << "false is what the backend starts with";
    *enabled = true;
    pump_events();
    // Nothing changed since the previous pump, so this one must add no second "true" to the log.
    pump_events();
    *enabled = false;
    pump_events();
    EXPECT_EQ(installed.ops->log, (Log{"nav_state_changed true", "nav_state_changed false"}));
    nav::reset_routers();
  });
}

TEST(RouterSync, WaitsForTheTreeAndSendsNothingWithoutOne) {
  on_fresh_thread([] {
    auto enabled = std::make_shared<bool>(true);
    nav::set_routers({router(enabled)});
    // If this call stored true without sending it, the later sync would see no change and the
    // backend would never hear of it.
    sync_routers();  // no tree: nothing stored either
    InstalledOps installed;
    with_tree([](tree::NodeOps&) { sync_routers(); });
    EXPECT_TRUE(installed.ops->log.empty()) << "not while the tree is in use";
    // The tree is free again, so the state held back above is sent now.
    after_backend_call();
    EXPECT_EQ(installed.ops->log, (Log{"nav_state_changed true"}));
    nav::reset_routers();
  });
}

TEST(SystemBack, TheChosenRouterGoesBackElseTheBackIsReleased) {
  on_fresh_thread([] {
    orv::testing::LogCapture log;
    InstalledOps installed;
    auto enabled = std::make_shared<bool>(true);
    auto disabled = std::make_shared<bool>(false);
    std::vector<std::string> backs;
    nav::RouterHandle off = router(disabled);
    off->back = [&] { backs.push_back("off"); };
    nav::RouterHandle on = router(enabled);
    on->back = [&] { backs.push_back("on"); };
    // The disabled router is listed first, so picking simply by position would record "off".
    nav::set_routers({off, on});

    const auto system_back_event = [] {
      BackendEvent back;
      back.kind = 33;  // no target: the application's back
      queue_backend_event(std::move(back));
      pump_events();
    };
    system_back_event();
    EXPECT_EQ(backs, std::vector<std::string>{"on"});
    EXPECT_FALSE(nav::back_released());

    *enabled = false;
    system_back_event();
    EXPECT_EQ(backs, std::vector<std::string>{"on"}) << "no enabled router: nobody goes back";
    EXPECT_TRUE(nav::back_released());
    EXPECT_EQ(log.messages("orv_core::nav"),
              std::vector<std::string>{"orv: system back with no enabled handler; releasing it"});
    // The back callbacks refer to locals of this test, so the routers are dropped before those
    // locals go away.
    nav::reset_routers();
  });
}

}  // namespace
}  // namespace orv_core::shell
