/*
 * Checks how main-thread work is run, put off and contained when it throws. Work that arrives
 * while the tree is borrowed goes to a queue that a later drain empties in rounds; with the tree
 * free it runs at once. Undo and edit hooks are kept per slot, may be replaced while running, and
 * do nothing when unset.
 */
#include "orv/core/shell/main_tasks.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "orv/core/shell/core_state.hpp"
#include "orv/reactive/reactive.hpp"
#include "orv/testing/log_capture.hpp"
#include "support/fresh_thread.hpp"

namespace orv_core::shell {
namespace {

using orv_core::testing::on_fresh_thread;

// The cause is appended directly, so the trailing space belongs to the expected text.
constexpr std::string_view kContained =
    "a posted main-thread task panicked and was contained — the app continues, but reactive/UI "
    "state may be inconsistent until the next interaction. Cause: ";

TEST(MainTasks, FaultIsContainedWithItsCauseAndTheTurnReset) {
  on_fresh_thread([] {
    orv::testing::LogCapture log;
    run_main_task([] {
      orv_reactive::Runtime::current().begin_batch();  // left open by the fault
      throw orv::Panic("bad state");
    });
    // An int carries no message, so the log falls back to "unknown panic".
    run_main_task([] { throw 42; });
    bool ran = false;
    run_main_task([&] { ran = true; });
    EXPECT_TRUE(ran);
    // The first task left a batch open by throwing; a depth of 0 shows that the turn was reset and
    // later writes are not held back.
    EXPECT_EQ(orv_reactive::Runtime::current().batch_depth(), 0u);
    EXPECT_EQ(log.messages("orv_core"),
              (std::vector<std::string>{std::string(kContained) + "bad state",
                                        std::string(kContained) + "unknown panic"}));
  });
}

TEST(MainTasks, WorkArrivingDuringATreeOperationWaitsForIt) {
  on_fresh_thread([] {
    std::vector<std::string> order;
    {
      // The inner block bounds this borrow: it must end before the drain below, which needs the
      // tree free.
      auto busy = core_state().tree.borrow_mut();  // a tree operation in progress
      run_or_defer([&] {
        order.push_back("first");
        // Still inside the drain: runs in its next round.
        defer_call([&] { order.push_back("added by first"); });
      });
      run_or_defer([&] { order.push_back("second"); });
      order.push_back("operation ends");
    }
    run_deferred_calls();
    // "added by first" comes after "second" because a call queued during a drain waits for the
    // next round, yet the same run_deferred_calls still reaches it.
    EXPECT_EQ(order, (std::vector<std::string>{"operation ends", "first", "second",
                                               "added by first"}));
    EXPECT_TRUE(core_state().deferred_calls.borrow()->empty());

    run_or_defer([&] { order.push_back("free tree: at once"); });
    EXPECT_EQ(order.back(), "free tree: at once");
  });
}

TEST(MainTasks, HooksRunInOneBatchAndMayReplaceThemselves) {
  on_fresh_thread([] {
    EXPECT_FALSE(try_run_undo_hook(0));
    auto a = orv_reactive::Signal<int>::create(0);
    auto b = orv_reactive::Signal<int>::create(0);
    int effect_runs = 0;
    orv_reactive::Effect::create([&] {
      a.get();
      b.get();
      ++effect_runs;
    });
    std::vector<std::string> calls;
    set_undo_hook([&](std::uint8_t code) {
      calls.push_back("old " + std::to_string(code));
      // The old closure goes on to use its captures after this replacement, so the running hook
      // has to stay alive until it returns.
      set_undo_hook([&](std::uint8_t c) { calls.push_back("new " + std::to_string(c)); });
      a.set(1);
      b.set(1);
    });
    EXPECT_TRUE(try_run_undo_hook(1));
    run_undo_hook(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"old 1", "new 0"}));
    // One run comes from creating the effect and one from the batched pair of writes; unbatched
    // writes would give 3.
    EXPECT_EQ(effect_runs, 2) << "both writes run the effect once";

    int edits = 0;
    run_edit_command_hook(2);  // no hook: nothing
    set_edit_command_hook([&](std::uint8_t code) { edits += code; });
    run_edit_command_hook(2);
    // The call made before the hook was set is not replayed, so the sum is 2 and not 4.
    EXPECT_EQ(edits, 2);
  });
}

}  // namespace
}  // namespace orv_core::shell
