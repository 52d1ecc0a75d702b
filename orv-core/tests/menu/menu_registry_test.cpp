/*
 * Checks the registry that maps numeric ids to menu actions: how ids are handed out, run, replaced
 * and removed. The tests run on fresh threads and expect ids from 1 whatever ran before, which
 * relies on the registry being kept per thread.
 */
#include "orv/core/menu/menu_registry.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "orv/reactive/scope.hpp"
#include "orv/testing/log_capture.hpp"
#include "support/fresh_thread.hpp"

namespace orv_core::menu {
namespace {

using orv_core::testing::on_fresh_thread;

TEST(MenuRegistry, IdsStartAtOneAndIncrease) {
  on_fresh_thread([] {
    EXPECT_EQ(register_action([] {}), 1u);
    EXPECT_EQ(register_action([] {}), 2u);
    // Draws from the same counter as register_action, so the next id is 3.
    EXPECT_EQ(take_action_id(), 3u);
  });
}

TEST(MenuRegistry, DispatchRunsTheActionWhichMayRegisterMore) {
  on_fresh_thread([] {
    std::vector<std::uint64_t> registered;
    // This action has id 1 and changes the registry while it is being dispatched. Its two runs
    // register ids 2 and 3.
    const std::uint64_t id = register_action([&] { registered.push_back(register_action([] {})); });
    dispatch_menu_action(id);
    dispatch_menu_action(id);
    EXPECT_EQ(registered, (std::vector<std::uint64_t>{2, 3}));
  });
}

TEST(MenuRegistry, ScopedActionGoesWithItsScopeAndLeavesAWarning) {
  on_fresh_thread([] {
    orv::testing::LogCapture log;
    int runs = 0;
    const orv_reactive::Scope scope = orv_reactive::Scope::new_child();
    // Registering inside with_scope ties the action to that scope. After dispose the id has no
    // handler, so the second dispatch only logs the warning and runs stays at 1.
    const std::uint64_t id =
        orv_reactive::with_scope(scope, [&] { return register_scoped_action([&] { ++runs; }); });
    dispatch_menu_action(id);
    scope.dispose();
    dispatch_menu_action(id);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(log.messages("orv_core::menu"),
              std::vector<std::string>{
                  "menu action " + std::to_string(id) +
                  " has no handler — the build that registered it was disposed and whatever is "
                  "still wired to it (an app menu, a context menu, a nav-bar action) was not "
                  "updated. The native side needs the NEW id."});
  });
}

TEST(MenuRegistry, InsertReturnsWhatItReplaces) {
  on_fresh_thread([] {
    auto first = std::make_shared<const std::function<void()>>([] {});
    EXPECT_EQ(menu_action_insert(7, first), nullptr);
    // Null is accepted as a new value, and the call still hands back the handler it displaced.
    EXPECT_EQ(menu_action_insert(7, nullptr), first);
    menu_action_remove(7);
    menu_action_remove(7);  // absent: nothing
    EXPECT_EQ(menu_action_get(7), nullptr);
  });
}

}  // namespace
}  // namespace orv_core::menu
