/*
 * Drives the list and tree wrappers against logging operations, whose log shows which operation
 * ran, in what order and with which arguments. A try form declines when no tree is free and leaves
 * queued work alone, while a wrapper that gets the tree runs its operation and then catches up on
 * events and deferred calls. Each test runs on a fresh thread and installs what it needs there.
 */
#include "orv/core/shell/list_wrappers.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "orv/core/shell/event_pump.hpp"
#include "orv/core/shell/main_tasks.hpp"
#include "support/fresh_thread.hpp"
#include "support/logging_node_ops.hpp"

namespace orv_core::shell {
namespace {

using orv_core::testing::InstalledOps;
using orv_core::testing::on_fresh_thread;

// The log prints only the second number, so this node reads as 7 in the expected entries.
const NodeId kList{1, 7};

// Each try form, reduced to "did it do anything".
const std::vector<std::pair<std::string, std::function<bool()>>> kTryForms = {
    {"try_list_make_cell", [] { return try_list_make_cell(kList, 1, 0, 0, 0).has_value(); }},
    {"try_tree_make_cell", [] { return try_tree_make_cell(kList, 1, 0).has_value(); }},
    {"backend_list_row_value", [] { return backend_list_row_value(kList, 1).has_value(); }},
    {"backend_list_row_value_set", [] { return backend_list_row_value_set(kList, 1, 320); }},
    {"backend_list_row_value_clear", [] { return backend_list_row_value_clear(kList, 1); }},
    {"try_list_release_row", [] { return try_list_release_row(kList, 1); }},
    {"try_tree_row_value", [] { return try_tree_row_value(kList, 1).has_value(); }},
    {"try_tree_set_row_value", [] { return try_tree_set_row_value(kList, 1, 320); }},
    {"try_tree_row_update", [] { return try_tree_row_update(kList, 1, 320, 44); }},
    {"try_tree_row_cleanup", [] { return try_tree_row_cleanup(kList, 1); }},
};

TEST(ListWrappers, TryFormsDoNothingWithoutAFreeTreeAndCatchNothingUp) {
  on_fresh_thread([] {
    bool deferred_ran = false;
    defer_call([&] { deferred_ran = true; });
    for (const auto& [name, try_form] : kTryForms) EXPECT_FALSE(try_form()) << name << ", no tree";
    EXPECT_FALSE(deferred_ran);

    InstalledOps installed;  // installing catches up on its own
    // Installing catches up on the first deferred call, so the flag is cleared and a new call
    // queued; otherwise the later check would see the old run.
    deferred_ran = false;
    defer_call([&] { deferred_ran = true; });
    with_tree([&](tree::NodeOps&) {
      for (const auto& [name, try_form] : kTryForms)
        EXPECT_FALSE(try_form()) << name << ", tree in use";
    });
    // An empty log shows that the forms turned back before reaching an operation, not merely that
    // they reported failure.
    EXPECT_TRUE(installed.ops->log.empty());
    EXPECT_FALSE(deferred_ran);

    // With the tree free they run and catch up.
    EXPECT_EQ(backend_list_row_value(kList, 3), 703.0);
    EXPECT_TRUE(try_list_release_row(kList, 3));
    // Checked after both calls, so this does not tell which of the two drained the queue.
    EXPECT_TRUE(deferred_ran);
  });
}

TEST(ListWrappers, AWrapperPumpsPendingEventsThenRunsTheDeferredCalls) {
  on_fresh_thread([] {
    InstalledOps installed;
    std::vector<std::string>& log = installed.ops->log;
    set_event_consumer(44, [&](BackendEvent&) { log.push_back("menu event"); });
    // Runs while the reload is under way, so the work below is queued at a moment when the tree is
    // still in use.
    installed.ops->during_operation = [&] {
      installed.ops->during_operation = nullptr;
      // What a backend reacting inside the operation does: it may not call
      // a wrapper, so it queues.
      defer_call([&] { log.push_back("deferred"); });
      BackendEvent event;
      event.kind = 44;
      queue_backend_event(std::move(event));
      mark_events_pending();
    };
    backend_list_reload(kList);
    // The deferred call was queued before the event yet is logged after it, so the order comes
    // from the wrapper: operation, pump, then drain.
    EXPECT_EQ(log, (std::vector<std::string>{"list_reload 7", "menu event", "deferred"}));
  });
}

TEST(ListWrappers, LayoutRowCleansUpOnlyForFlagOne) {
  on_fresh_thread([] {
    InstalledOps installed;
    // One number serves as both row and flag, so each logged row tells which flag produced it.
    // Flag 2 gets a layout but no cleanup: the condition is exactly 1, not any non-zero value.
    for (std::uint8_t flag : {0, 1, 2}) tree_list_layout_row(kList, flag, flag);
    EXPECT_EQ(installed.ops->log,
              (std::vector<std::string>{"list_layout_row 7 0", "list_layout_row 7 1",
                                        "list_row_cleanup 7 1", "list_layout_row 7 2"}));
  });
}

TEST(ListWrappers, ArgumentsReachTheOperationUnchanged) {
  on_fresh_thread([] {
    InstalledOps installed;
    backend_list_scroll_without_row(kList, 1);
    EXPECT_TRUE(try_tree_row_update(kList, 4, 320, 44));
    EXPECT_FALSE(tree_list_state_rows(kList).has_value()) << "no list state";
    EXPECT_EQ(installed.ops->log, (std::vector<std::string>{"list_scroll_to_row 7 false 0 0 1",
                                                            "tree_row_update 7 4 320 44"}));
  });
}

}  // namespace
}  // namespace orv_core::shell
