/*
 * Checks which registered handler a back request reaches and when the backend is told whether back
 * is wanted. Requests come in through dispatch_back directly or as a queued backend event that
 * pump_events drains. What the backend heard is read from the installed ops' log, which
 * accumulates within a test, so later expectations repeat earlier lines. Handlers answer from
 * shared state that the tests change after registration.
 */
#include "orv/core/nav/system_back.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "orv/core/nav/route_table.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/core/shell/main_tasks.hpp"
#include "orv/testing/log_capture.hpp"
#include "support/fresh_thread.hpp"
#include "support/logging_node_ops.hpp"

namespace orv_core::nav {
namespace {

using orv_core::testing::InstalledOps;
using orv_core::testing::on_fresh_thread;
using Log = std::vector<std::string>;

struct Handler {
  bool enabled = true;
  bool wants_back = true;
  std::uint64_t priority = 0;
  NodeId node{};
};

// Registers a handler that reads `*state` live and logs its name on go_back.
NavEntryId add_handler(const std::shared_ptr<Handler>& state, std::string name, Log& backs) {
  // The node is copied here, so later changes to state->node have no effect, while the three
  // getters share ownership of the state and see its current values. backs is held by reference
  // and must outlive any go_back call.
  return register_back_handler({.node = state->node,
                                .priority = [state] { return state->priority; },
                                .enabled = [state] { return state->enabled; },
                                .wants_back = [state] { return state->wants_back; },
                                .go_back = [name, &backs] { backs.push_back(name); }});
}

void queue_system_back() {
  BackendEvent back;
  back.kind = 33;  // no target: the application's back
  shell::queue_backend_event(std::move(back));
  shell::pump_events();
}

TEST(SystemBack, WithoutAHandlerItIsReleasedAndTheBackendHearsFalseAgain) {
  on_fresh_thread([] {
    orv::testing::LogCapture log;
    InstalledOps installed;
    queue_system_back();
    EXPECT_EQ(log.messages("orv_core::nav"), Log{"orv: system back with no enabled handler; releasing it"});
    // Repeats are normally suppressed, but a released back sends false even when nothing changed.
    EXPECT_EQ(installed.ops->log, Log{"nav_state_changed false"})
        << "told false though false is what it heard before";
    EXPECT_FALSE(system_back_wanted());
  });
}

TEST(SystemBack, HighestPriorityThenDeeperNodeThenNewerHandlerGoesBack) {
  on_fresh_thread([] {
    InstalledOps installed;
    const NodeId root{1, 0}, child{1, 1}, grandchild{1, 2};
    installed.ops->parents = {{child, root}, {grandchild, child}};
    Log backs;
    auto shallow = std::make_shared<Handler>(Handler{.node = child});
    auto deep = std::make_shared<Handler>(Handler{.node = grandchild});
    auto deep_newer = std::make_shared<Handler>(Handler{.node = grandchild});
    // Sits on the shallowest node, so going first proves that priority 3 outranks depth. The other
    // three tie at priority 0, leaving depth and then registration order to decide.
    auto urgent = std::make_shared<Handler>(Handler{.priority = 3, .node = root});
    add_handler(shallow, "shallow", backs);
    add_handler(deep, "deep", backs);
    add_handler(deep_newer, "deep-newer", backs);
    add_handler(urgent, "urgent", backs);
    const auto step = [&] {
      EXPECT_TRUE(dispatch_back());
      return backs.back();
    };
    EXPECT_EQ(step(), "urgent");
    urgent->enabled = false;
    EXPECT_EQ(step(), "deep-newer");
    deep_newer->wants_back = false;  // enabled but not wanting back: skipped
    EXPECT_EQ(step(), "deep");
    deep->enabled = false;
    EXPECT_EQ(step(), "shallow");
    shallow->wants_back = false;
    // Each handler is now ruled out by one flag, urgent and deep by enabled, the other two by
    // wants_back, so dispatch reports that nobody took the back.
    EXPECT_FALSE(dispatch_back());
  });
}

TEST(SystemBack, TheBackendHearsOnlyChangesAfterEachPump) {
  on_fresh_thread([] {
    InstalledOps installed;
    Log backs;
    auto handler = std::make_shared<Handler>(Handler{.wants_back = false});
    add_handler(handler, "h", backs);
    shell::pump_events();
    EXPECT_TRUE(installed.ops->log.empty()) << "false is what the backend starts with";
    handler->wants_back = true;
    shell::pump_events();
    // The second pump finds the answer still true and adds no line.
    shell::pump_events();
    // wants_back stays true here, so clearing enabled is enough to turn the answer to false.
    handler->enabled = false;
    shell::pump_events();
    EXPECT_EQ(installed.ops->log, (Log{"nav_state_changed true", "nav_state_changed false"}));
  });
}

TEST(SystemBack, AChangeDuringABackendCallReachesTheBackendAfterIt) {
  on_fresh_thread([] {
    Log backs;
    add_handler(std::make_shared<Handler>(), "h", backs);
    sync_system_back();  // no tree: nothing sent, nothing stored
    EXPECT_FALSE(system_back_wanted());
    InstalledOps installed;  // a new tree starts without handlers
    const NavEntryId id = add_handler(std::make_shared<Handler>(), "h", backs);
    // The sync runs while with_tree has the tree in use, so it cannot report yet;
    // after_backend_call sends the pending true.
    shell::with_tree([](tree::NodeOps&) { sync_system_back(); });
    EXPECT_TRUE(installed.ops->log.empty()) << "not while the tree is in use";
    shell::after_backend_call();
    EXPECT_EQ(installed.ops->log, Log{"nav_state_changed true"});
    // Removing the sole handler flips the answer to false without an explicit sync; the log stays
    // at one line until after_backend_call.
    shell::with_tree([&](tree::NodeOps&) { unregister_nav_entry(id); });
    EXPECT_EQ(installed.ops->log, Log{"nav_state_changed true"});
    shell::after_backend_call();
    EXPECT_EQ(installed.ops->log, (Log{"nav_state_changed true", "nav_state_changed false"}));
  });
}

// Each tree starts out having heard false: what the one before it heard
// must not stand in for telling the new one.
TEST(SystemBack, ANewTreeHearsThatAHandlerWantsBackThoughTheOldOneHeardItToo) {
  on_fresh_thread([] {
    Log backs;
    {
      InstalledOps old_tree;
      add_handler(std::make_shared<Handler>(), "old", backs);
      sync_system_back();
      // Without this true on the old tree, the same line on the new one would prove nothing about
      // forgetting.
      ASSERT_EQ(old_tree.ops->log, Log{"nav_state_changed true"});
    }
    InstalledOps installed;
    EXPECT_FALSE(system_back_wanted());
    add_handler(std::make_shared<Handler>(), "new", backs);
    sync_system_back();
    EXPECT_EQ(installed.ops->log, Log{"nav_state_changed true"});
  });
}

TEST(SystemBack, AQueuedSystemBackGoesToTheHandler) {
  on_fresh_thread([] {
    orv::testing::LogCapture log;
    InstalledOps installed;
    Log backs;
    add_handler(std::make_shared<Handler>(), "h", backs);
    queue_system_back();
    EXPECT_EQ(backs, Log{"h"});
    // A handler took the back, so the release message is absent.
    EXPECT_TRUE(log.messages("orv_core::nav").empty());
  });
}

}  // namespace
}  // namespace orv_core::nav
