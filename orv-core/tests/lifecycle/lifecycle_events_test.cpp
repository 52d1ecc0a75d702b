/*
 * Delivers phase numbers through lifecycle_event and checks what follows: the frame clock pausing
 * and resuming, the order and batching of handlers, and the warning for a phase that will not
 * arrive. Tests that register handlers or deliver phases run inside on_fresh_thread, so that
 * handlers or a warning left by an earlier test cannot change the counts.
 */
#include <gtest/gtest.h>

#include "orv/core/frame/frame_clock.hpp"
#include "orv/core/lifecycle/lifecycle.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/testing/log_capture.hpp"
#include "support/fresh_thread.hpp"
#include "support/shell_fixture.hpp"

namespace orv_core::lifecycle {
namespace {

using orv_core::testing::on_fresh_thread;

TEST(LifecycleEvents, FrameClockPausesAndResumes) {
  on_fresh_thread([] {
    lifecycle_event(5);
    EXPECT_TRUE(frame::frame_clock_paused());
    lifecycle_event(3);
    EXPECT_TRUE(frame::frame_clock_paused());
    lifecycle_event(2);
    EXPECT_FALSE(frame::frame_clock_paused());
    // Phase 4 resumes the clock on its own, as 2 does. Without pausing again first, the last check
    // would pass on a clock that was already running.
    lifecycle_event(5);
    lifecycle_event(4);
    EXPECT_FALSE(frame::frame_clock_paused());
  });
}

TEST(LifecycleEvents, HandlersRunInOrderInOneBatchAndFaultsAreContained) {
  on_fresh_thread([] {
    orv::testing::LogCapture log;
    std::vector<std::string> calls;
    auto count = orv_reactive::Signal<int>::create(0);
    int effect_runs = 0;
    orv_reactive::Effect::create([&] {
      count.get();
      ++effect_runs;
    });
    on_lifecycle(LifecyclePhase::DidLaunch, [&] {
      calls.push_back("first");
      count.set(1);
      // Registered while the list runs: not called in this run.
      on_lifecycle(LifecyclePhase::DidLaunch, [&] { calls.push_back("late"); });
    });
    on_lifecycle(LifecyclePhase::DidLaunch, [] { throw std::runtime_error("boom"); });
    on_lifecycle(LifecyclePhase::DidLaunch, [&] {
      calls.push_back("third");
      count.set(2);
    });
    lifecycle_event(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
    EXPECT_EQ(effect_runs, 2);  // once at creation, once after the last handler
    EXPECT_EQ(log.messages("orv_core::lifecycle"),
              std::vector<std::string>{
                  "an on_lifecycle(DidLaunch) handler panicked and was contained — the app continues."});
    calls.clear();
    // The second delivery calls "first" again, which registers another late handler. Only the one
    // from the first delivery is in the list when this run starts, so "late" appears once, at the
    // end.
    lifecycle_event(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third", "late"}));
  });
}

TEST(LifecycleEvents, UndeliveredPhaseWarnsOncePerThread) {
  on_fresh_thread([] {
    orv::testing::LogCapture log;
    on_lifecycle(LifecyclePhase::DidEnterBackground, [] {});
    on_lifecycle(LifecyclePhase::DidBecomeActive, [] {});
    warn_unsupported_phases();  // no tree: 4, 5 and 6 are never delivered
    orv_core::testing::InstalledTree t;
    warn_unsupported_phases();
    check_phase_delivered(5);
    const std::vector<std::string> lines = log.messages("orv_core::lifecycle");
    // Three checks have run and two handlers are registered, yet one line is logged:
    // DidBecomeActive gives no warning, and the later checks do not repeat the one for
    // DidEnterBackground.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "an `on_lifecycle(DidEnterBackground)` handler was registered, but this backend never "
              "delivers that phase, so it will not run. Guard it with `orv::lifecycle_supported(..)` "
              "or a `orv::require_lifecycle!(..)` compile-time check (docs/lifecycle.md).");
  });
}

TEST(LifecycleEvents, PhaseNames) {
  EXPECT_EQ(phase_name(0), "WillLaunch");
  EXPECT_EQ(phase_name(6), "DidReceiveMemoryWarning");
  EXPECT_EQ(phase_name(8), "DidExit");
  EXPECT_EQ(phase_name(9), "Unknown");
}

}  // namespace
}  // namespace orv_core::lifecycle
