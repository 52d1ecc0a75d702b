/*
 * Checks the frame clock, which turns single native frame requests into a steady series of ticks
 * for subscriptions. FakeFrames is installed as the frame hook, so a test decides when a frame
 * arrives and at what time. Subscribing makes a request, firing it ticks the node's subscriptions,
 * and another request follows while one of them is still active. A callback returns true to finish
 * and false to go on. Much of the file is about what must survive a fault, a pause, a cancelled
 * request or a frame that arrives too late.
 */
#include "orv/core/frame/frame_clock.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "orv/core/shell/core_state.hpp"
#include "orv/core/shell/main_tasks.hpp"
#include "orv/process/ffi_guard.hpp"
#include "orv/reactive/reactive.hpp"
#include "orv/testing/log_capture.hpp"
#include "support/fresh_thread.hpp"

namespace orv_core::frame {
namespace {

using orv_core::testing::on_fresh_thread;

// Stands in for the backend's frame requests: keeps each callback until the
// test fires it, and notes cancellations.
struct FakeFrames {
  struct Request {
    std::uint64_t node;
    FrameInfoCallback callback;
    // The flag is shared because the cancel handle outlives the hook call and the vector may move
    // its requests as it grows.
    std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);
  };
  std::vector<Request> requests;

  void install() {
    // The hook keeps a pointer to this object, so it must stay alive while the clock can still ask
    // for frames.
    install_frame_hook([this](std::uint64_t node, FrameInfoCallback callback) {
      requests.push_back({node, std::move(callback)});
      return FrameCancelHandle([cancelled = requests.back().cancelled] { *cancelled = true; });
    });
  }
  std::size_t live() const {
    std::size_t n = 0;
    // A request counts until it is fired, which moves its callback out, or cancelled.
    for (const Request& r : requests) n += r.callback && !*r.cancelled;
    return n;
  }
  // Fires the latest live request of `node` at `time`.
  void fire(std::uint64_t node, double time) {
    for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
      if (it->node != node || !it->callback || *it->cancelled) continue;
      // The callback is moved out before it runs, because running it usually makes the next
      // request. That grows the vector and can invalidate both the iterator and the stored
      // callback.
      FrameInfoCallback callback = std::move(it->callback);
      callback(FrameInfo{.time = time});
      return;
    }
    // Firing with nothing outstanding fails the test, so each fire() also checks that a request
    // was made.
    ADD_FAILURE() << "no live frame request for node " << node;
  }
};

// A subscription that keeps every tick and never finishes.
FrameSubscription record_ticks(std::uint64_t node, std::vector<FrameTick>& ticks) {
  // The vector is held by reference and must be declared before the subscription, so that it is
  // destroyed after it.
  return frame_subscribe(node, [&ticks](const FrameTick& t) {
    ticks.push_back(t);
    return false;
  });
}

TEST(FrameClock, SubscriptionsOfANodeShareOneRequestAndRunInOrder) {
  on_fresh_thread([] {
    FakeFrames frames;
    frames.install();
    std::vector<std::string> calls;
    FrameSubscription a = frame_subscribe(5, [&](const FrameTick&) {
      calls.push_back("a");
      return false;
    });
    FrameSubscription b = frame_subscribe(5, [&](const FrameTick&) {
      calls.push_back("b");
      return false;
    });
    // Identifiers start at 1 on a fresh thread and follow the order of subscribing.
    EXPECT_EQ(a.id(), 1u);
    EXPECT_EQ(b.id(), 2u);
    EXPECT_EQ(frames.requests.size(), 1u);
    frames.fire(5, 1.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(frames.requests.size(), 2u) << "the next frame is requested";
  });
}

TEST(FrameClock, FinishedSubscriptionStopsTheFrames) {
  on_fresh_thread([] {
    FakeFrames frames;
    frames.install();
    int ticks = 0;
    FrameSubscription sub = frame_subscribe(5, [&](const FrameTick&) { return ++ticks == 3; });
    for (int i = 0; i < 3; ++i) frames.fire(5, 1.0 + i / 60.0);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(frames.live(), 0u);
    // One request comes from subscribing and one after each of the first two ticks. The third tick
    // returns true, so no fourth request is made.
    EXPECT_EQ(frames.requests.size(), 3u);
  });
}

TEST(FrameClock, SubscriptionMadeDuringATickStartsOnTheNextFrame) {
  on_fresh_thread([] {
    FakeFrames frames;
    frames.install();
    int late_ticks = 0;
    std::optional<FrameSubscription> late;
    FrameSubscription first = frame_subscribe(5, [&](const FrameTick&) {
      // The check keeps the later frames from subscribing again. The new subscription is made
      // while the node's list is being run, and it must wait for the frame at 1.1.
      if (!late) late.emplace(frame_subscribe(5, [&](const FrameTick&) {
        ++late_ticks;
        return false;
      }));
      return false;
    });
    frames.fire(5, 1.0);
    EXPECT_EQ(late_ticks, 0);
    frames.fire(5, 1.1);
    EXPECT_EQ(late_ticks, 1);
  });
}

TEST(FrameClock, PauseCancelsAndResumeRestartsTiming) {
  on_fresh_thread([] {
    FakeFrames frames;
    frames.install();
    std::vector<FrameTick> ticks;
    FrameSubscription sub = record_ticks(5, ticks);
    frames.fire(5, 1.0);
    // Pausing cancels the outstanding request, so the one made after the first tick no longer
    // counts as live.
    set_frame_clock_paused(true);
    EXPECT_EQ(frames.live(), 0u);
    FrameSubscription other = frame_subscribe(6, [](const FrameTick&) { return false; });
    EXPECT_EQ(frames.live(), 0u) << "nothing is asked for while paused";

    set_frame_clock_paused(false);
    EXPECT_EQ(frames.live(), 2u) << "both nodes, the one subscribed while paused too";
    frames.fire(5, 2.0);
    ASSERT_EQ(ticks.size(), 2u);
    // One second lies between the frames at 1.0 and 2.0, but the pause must not show up as a jump
    // in an animation.
    EXPECT_EQ(ticks[1].delta, FrameDuration{}) << "timing restarts after a resume";
    frames.fire(5, 2.5);
    EXPECT_EQ(ticks[2].delta, FrameDuration::from_seconds(0.5));
  });
}

TEST(FrameClock, UnsubscribingTheLastSubscriptionCancelsItsRequest) {
  on_fresh_thread([] {
    FakeFrames frames;
    frames.install();
    int ticks = 0;
    {
      FrameSubscription sub = frame_subscribe(5, [&](const FrameTick&) { return ++ticks, false; });
      EXPECT_EQ(frames.live(), 1u);
    }
    EXPECT_EQ(frames.live(), 0u);
    // The native callback arrives anyway: its generation is stale.
    FrameInfoCallback late = std::move(frames.requests[0].callback);
    // Cancelling does not stop a frame already on its way, so the clock itself has to recognise
    // the stale callback.
    late(FrameInfo{.time = 1.0});
    EXPECT_EQ(ticks, 0);
  });
}

// Pages come and go, each with its animated node: once a node has no
// subscription left the clock keeps nothing for it, and a frame still on its
// way for a dropped record never ticks a later subscription of that node.
TEST(FrameClock, NodesNoLongerSubscribedLeaveNoRecordAndTheirLateFramesStayStale) {
  on_fresh_thread([] {
    FakeFrames frames;
    frames.install();
    const auto records = [] { return shell::core_state().frame_clock.state.borrow()->nodes.size(); };
    // Each of the 100 nodes gets one tick and is unsubscribed at the end of its turn, which must
    // also remove its record.
    for (std::uint64_t node = 10; node < 110; ++node) {
      std::vector<FrameTick> ticks;
      FrameSubscription sub = record_ticks(node, ticks);
      frames.fire(node, 1.0);
      EXPECT_EQ(ticks.size(), 1u);
    }
    EXPECT_EQ(records(), 0u);
    EXPECT_EQ(frames.live(), 0u);

    int ticks = 0;
    const auto count = [&](const FrameTick&) { return ++ticks, false; };
    { FrameSubscription first = frame_subscribe(5, count); }
    EXPECT_EQ(records(), 0u);
    // The callback is taken before subscribing again, while the last request is still that of the
    // first subscription. The clock must tell the two apart although the node number is the same.
    FrameInfoCallback late = std::move(frames.requests.back().callback);
    FrameSubscription again = frame_subscribe(5, count);
    late(FrameInfo{.time = 1.0});
    EXPECT_EQ(ticks, 0) << "the dropped record's frame ticked the new subscription";
    frames.fire(5, 2.0);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(records(), 1u);

    // The same for a record that a window's teardown removes.
    FrameSubscription torn_down = frame_subscribe(6, count);
    FrameInfoCallback late_after_teardown = std::move(frames.requests.back().callback);
    // Here the record is removed while its subscription object still exists, and the node is then
    // subscribed to afresh.
    remove_node_frames(6);
    FrameSubscription after_teardown = frame_subscribe(6, count);
    late_after_teardown(FrameInfo{.time = 3.0});
    EXPECT_EQ(ticks, 1) << "the removed record's frame ticked the new subscription";
  });
}

TEST(FrameClock, TimeNeverRunsBackwardsAndBadTimesCallNothing) {
  on_fresh_thread([] {
    FakeFrames frames;
    frames.install();
    std::vector<FrameTick> ticks;
    FrameSubscription sub = record_ticks(5, ticks);
    frames.fire(5, 2.0);
    frames.fire(5, 1.5);
    ASSERT_EQ(ticks.size(), 2u);
    // The frame at 1.5 comes after one at 2.0, so it is reported as 2.0 again with a delta of
    // zero.
    EXPECT_EQ(ticks[1].now, FrameDuration::from_seconds(2.0));
    EXPECT_EQ(ticks[1].delta, FrameDuration{});

    // Negative, not-a-number and infinite times tick nobody, but each must still lead to a new
    // request, or the next fire() in this loop would fail.
    for (double bad : {-1.0, std::nan(""), std::numeric_limits<double>::infinity()})
      frames.fire(5, bad);
    EXPECT_EQ(ticks.size(), 2u);
    EXPECT_EQ(frames.live(), 1u) << "the request is served and made again";
  });
}

TEST(FrameClock, FaultingCallbackFinishesAloneAndEffectsRunOnce) {
  on_fresh_thread([] {
    orv::testing::LogCapture log;
    FakeFrames frames;
    frames.install();
    auto a = orv_reactive::Signal<int>::create(0);
    auto b = orv_reactive::Signal<int>::create(0);
    int effect_runs = 0;
    orv_reactive::Effect::create([&] {
      a.get();
      b.get();
      ++effect_runs;
    });
    // The effect ran once when it was created, and that run is not counted.
    effect_runs = 0;
    int bad_ticks = 0;
    // The three subscriptions run in this order, with the faulting one between the two writers.
    // The effect reads both signals, so without a shared batch it would run twice per frame.
    FrameSubscription writes_a = frame_subscribe(5, [&](const FrameTick&) {
      a.set(a.get_untracked() + 1);
      return false;
    });
    FrameSubscription faults = frame_subscribe(5, [&](const FrameTick&) -> bool {
      ++bad_ticks;
      throw std::runtime_error("boom");
    });
    FrameSubscription writes_b = frame_subscribe(5, [&](const FrameTick&) {
      b.set(b.get_untracked() + 1);
      return false;
    });
    frames.fire(5, 1.0);
    frames.fire(5, 1.1);
    // The fault finishes its subscription, so the second frame does not call it again.
    EXPECT_EQ(bad_ticks, 1);
    EXPECT_EQ(b.get_untracked(), 2) << "the subscription after the fault still runs";
    EXPECT_EQ(effect_runs, 2) << "one drain per frame";
    EXPECT_TRUE(log.contains("panic contained at an FFI boundary: boom"));
  });
}

// The application's after-panic hook runs when the guard of a faulting
// subscription contains it, inside the frame's batch: what the earlier
// subscriptions of the frame wrote still reaches its effects.
TEST(FrameClock, AFaultingCallbackUnderTheAppsPanicHookKeepsTheFramesWrites) {
  on_fresh_thread([] {
    orv::testing::LogCapture log;
    // The hook resets the reactive turn in the middle of the frame, after a has been written and
    // before the effects have run.
    orv_process::set_after_panic_hook(shell::reset_reactive_turn);
    FakeFrames frames;
    frames.install();
    auto a = orv_reactive::Signal<int>::create(0);
    std::vector<int> seen;
    orv_reactive::Effect::create([&] { seen.push_back(a.get()); });
    FrameSubscription writes_a = frame_subscribe(5, [&](const FrameTick&) {
      a.set(a.get_untracked() + 1);
      return false;
    });
    FrameSubscription faults =
        frame_subscribe(5, [](const FrameTick&) -> bool { throw std::runtime_error("boom"); });
    frames.fire(5, 1.0);
    // The 0 comes from creating the effect and the 1 from the frame's write, which the reset must
    // not lose.
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
    EXPECT_EQ(orv_reactive::Runtime::current().batch_depth(), 0u);
  });
}

// An effect that faults while a frame's writes drain ends that frame, not the
// node's animation: the next frame is still asked for and ticks.
TEST(FrameClock, AnEffectFaultAfterTheCallbacksStillAsksForTheNextFrame) {
  on_fresh_thread([] {
    FakeFrames frames;
    frames.install();
    auto ticked = orv_reactive::Signal<int>::create(0);
    orv_reactive::Effect::create([&] {
      // The effect faults for the value 1 alone, which is what the first frame writes; the second
      // frame writes 2 and passes.
      if (ticked.get() == 1) throw std::runtime_error("effect fault");
    });
    std::vector<FrameTick> ticks;
    FrameSubscription writes = frame_subscribe(5, [&](const FrameTick& t) {
      ticks.push_back(t);
      ticked.set(ticked.get_untracked() + 1);
      return false;
    });
    // An effect's fault is not contained like a callback's: it leaves through the frame callback
    // and reaches the caller.
    EXPECT_THROW(frames.fire(5, 1.0), std::runtime_error);
    // The fault cut the drain short, so the turn state is cleared before the next frame runs.
    orv_reactive::Runtime::current().reset_turn_state();
    ASSERT_EQ(frames.live(), 1u) << "the next frame is requested";
    frames.fire(5, 1.1);
    EXPECT_EQ(ticks.size(), 2u);
  });
}

// A frame request that faults (the tree busy further up the stack) asks for
// nothing: the node is not left waiting for a frame that never comes, and
// the subscription the caller never got is not left ticking.
TEST(FrameClock, AFaultingFrameRequestLeavesTheNodeFreeToAskAgain) {
  on_fresh_thread([] {
    FakeFrames frames;
    bool busy = true;
    install_frame_hook([&](std::uint64_t node, FrameInfoCallback callback) {
      // The throw comes before the request is stored, so the fake has nothing to fire for the
      // failed attempt.
      if (busy) throw std::runtime_error("tree in use");
      frames.requests.push_back({node, std::move(callback)});
      return FrameCancelHandle([cancelled = frames.requests.back().cancelled] { *cancelled = true; });
    });
    std::vector<std::string> calls;
    EXPECT_THROW(frame_subscribe(5, [&](const FrameTick&) {
                   calls.push_back("lost");
                   return false;
                 }),
                 std::runtime_error);
    busy = false;
    FrameSubscription kept = frame_subscribe(5, [&](const FrameTick&) {
      calls.push_back("kept");
      return false;
    });
    // If the clock still believed a frame was on its way, this second subscription would make no
    // request and wait for ever.
    ASSERT_EQ(frames.live(), 1u) << "the frame is asked for";
    frames.fire(5, 1.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"kept"}));
  });
}

// A frame's batch ends with the frame: a write made after it, outside any
// batch, still runs its effects when the turn drains.
TEST(FrameClock, AFrameLeavesNoBatchOpenBehindIt) {
  on_fresh_thread([] {
    FakeFrames frames;
    frames.install();
    auto ticked = orv_reactive::Signal<int>::create(0);
    auto later = orv_reactive::Signal<int>::create(0);
    std::vector<int> seen;
    // The factor of ten keeps the two signals apart in one number: 10 is the frame's write and 11
    // adds the later one.
    orv_reactive::Effect::create([&] { seen.push_back(ticked.get() * 10 + later.get()); });
    FrameSubscription writes = frame_subscribe(5, [&](const FrameTick&) {
      ticked.set(ticked.get_untracked() + 1);
      // Finishing here leaves the node with no subscription, so the batch must also close when no
      // further frame is asked for.
      return true;
    });
    frames.fire(5, 1.0);
    EXPECT_EQ(orv_reactive::Runtime::current().batch_depth(), 0u);
    later.set(1);
    EXPECT_TRUE(orv_reactive::Runtime::current().flush_scheduled()) << "the write asks for a drain";
    // The frame drained its own write, but a write outside it just schedules a drain, which the
    // test has to run itself.
    orv_reactive::Runtime::current().drain();
    EXPECT_EQ(seen, (std::vector<int>{0, 10, 11}));
  });
}

TEST(FrameCallbackRegistry, RunsEachCallbackOnce) {
  on_fresh_thread([] {
    int runs = 0;
    const std::uint64_t first = register_frame_callback([&](const FrameInfo&) { ++runs; });
    const std::uint64_t second = register_frame_callback([&](const FrameInfo&) { runs += 10; });
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    drop_frame_callback(second);
    run_frame_callback(first, {});
    run_frame_callback(first, {});
    run_frame_callback(second, {});
    // The repeated run of the first callback and the run of the dropped one do nothing; the
    // dropped one would have added 10.
    EXPECT_EQ(runs, 1);
  });
}

}  // namespace
}  // namespace orv_core::frame
