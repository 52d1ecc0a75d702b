// Marking, the flush waker, the drain's order, cap and round limit, batches,
// turn-end callbacks, and recovery after a fault.

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "orv/testing/log_capture.hpp"
#include "reactive_fixture.hpp"

namespace orv_reactive::testing {
namespace {

class Drain : public ReactiveTest {
 protected:
  Drain() {
    rt().set_flush_waker([this] { ++wakes; });
  }
  ~Drain() override { rt().set_flush_waker([] {}); }
  int wakes = 0;
};

TEST_F(Drain, TwoWritesQueueOnceAndWakeOnce) {
  auto source = Signal<int>::create(0);
  int runs = 0;
  Effect e = Effect::create([&] {
    source.get();
    ++runs;
  });
  source.set(1);
  source.set(2);
  EXPECT_EQ(rt().pending(), (std::vector{e.id()}));
  EXPECT_EQ(wakes, 1);
  EXPECT_TRUE(rt().flush_scheduled());
  rt().drain();
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(rt().flush_scheduled());
  source.set(3);
  EXPECT_EQ(wakes, 2) << "a drain round ended, so the next write wakes again";
}

TEST_F(Drain, RunsByClassThenDepthThenAge) {
  auto source = Signal<int>::create(0);
  std::vector<std::string> order;
  auto watch = [&](std::string name, EffectOrder cls) {
    Effect::create(
        [&order, source, name] {
          if (source.get() > 0) order.push_back(name);
        },
        cls);
  };
  Scope shallow = Scope::new_child();
  Scope deep = Scope::new_child_of(shallow);
  watch("late-root", EffectOrder::late);
  with_scope(deep, [&] { watch("deep", EffectOrder::normal); });
  with_scope(shallow, [&] { watch("shallow-old", EffectOrder::normal); });
  with_scope(shallow, [&] { watch("shallow-young", EffectOrder::normal); });
  watch("top", EffectOrder::normal);
  source.set(1);
  rt().drain();
  EXPECT_EQ(order, (std::vector<std::string>{"top", "shallow-old", "shallow-young", "deep", "late-root"}));
}

TEST_F(Drain, SelfFeedingEffectIsCappedWarnedOnceAndRearmedByTheNextWrite) {
  orv::testing::LogCapture log;
  auto count = Signal<int>::create(0);
  int runs = 0;
  Effect e = Effect::create([&] {
    int c = count.get();
    ++runs;
    count.set(c + 1);
  });
  runs = 0;
  rt().drain();
  EXPECT_EQ(runs, 100);
  EXPECT_EQ(count.get_untracked(), 101);
  std::string warning = "orv-reactive: effect created at " +
                        format_location(rt().created_at(*rt().node(e.id()))) +
                        " exceeded the re-run cap; skipping it for the rest of this drain (the next "
                        "source write re-arms it)";
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0], (orv::testing::CapturedLine{orv::log::warn, "orv_reactive", warning}));
  EXPECT_FALSE(rt().node(e.id())->queued);
  EXPECT_EQ(rt().node(e.id())->state, NodeState::clean);

  count.set(500);
  rt().drain();
  EXPECT_EQ(runs, 200);
  EXPECT_EQ(log.messages("orv_reactive"), (std::vector{warning, warning}));
}

// Takes are counted alike whether or not a run wrote anything: an effect
// queued again only by another's writes is skipped at the same take as the
// effect feeding itself.
TEST_F(Drain, AnEffectRequeuedByAnotherIsCappedAtTheSameTake) {
  orv::testing::LogCapture log;
  auto count = Signal<int>::create(0);
  int reader_runs = 0, feeder_runs = 0, last_seen = -1;
  Effect::create([&] {
    last_seen = count.get();
    ++reader_runs;
  });
  Effect::create([&] {
    const int c = count.get();
    ++feeder_runs;
    count.set(c + 1);
  });
  reader_runs = feeder_runs = 0;
  rt().drain();  // the feeder's write at its creation queued both
  EXPECT_EQ(reader_runs, 100);
  EXPECT_EQ(feeder_runs, 100);
  EXPECT_EQ(last_seen, 100) << "the feeder's last write came after the reader's 100th take";
  EXPECT_EQ(log.lines().size(), 2u) << "both were skipped at their 101st take";
}

// Created by a body during a round, an effect runs at once, which is no take:
// the cap still allows it 100 takes in that round.
TEST_F(Drain, EffectCreatedDuringARoundIsTakenUpToTheCapThere) {
  orv::testing::LogCapture log;
  auto start = Signal<int>::create(0);
  auto count = Signal<int>::create(0);
  int runs = 0;
  std::optional<Effect> created;
  Effect::create([&] {
    if (start.get() == 0 || created) return;
    created = Effect::create([&] {
      int c = count.get();
      ++runs;
      count.set(c + 1);
    });
  });
  start.set(1);
  rt().drain();
  EXPECT_EQ(runs, 101) << "its run at creation, then 100 takes";
  EXPECT_EQ(log.lines().size(), 1u);
}

// A capped effect behind a memo: the memo it left marked must not stop the
// next write from re-arming it.
// A memo that writes while the drain checks an effect's sources marks and
// queues the effect again; the run that follows sees the write, so the
// effect runs once.
TEST_F(Drain, AWriteDuringTheSourceCheckRunsTheEffectOnce) {
  auto s = Signal<int>::create(0), t = Signal<int>::create(0);
  auto m = Memo<int>::create([&] {
    const int v = s.get();
    untrack([&] { t.set(v * 10); });
    return v;
  });
  int runs = 0, seen = -1;
  Effect::create([&] {
    m.get();
    seen = t.get();
    ++runs;
  });
  rt().drain();
  runs = 0;
  s.set(1);
  rt().drain();
  EXPECT_EQ(seen, 10);
  EXPECT_EQ(runs, 1);
}

TEST_F(Drain, CappedEffectBehindAMemoIsRearmedByTheNextWrite) {
  orv::testing::LogCapture log;
  auto count = Signal<int>::create(0);
  auto next = Memo<int>::create([&] { return count.get() + 1; });
  int runs = 0;
  bool feed = true;
  Effect::create([&] {
    int n = next.get();
    ++runs;
    if (feed) count.set(n);
  });
  runs = 0;
  rt().drain();
  EXPECT_EQ(runs, 100);
  feed = false;
  count.set(-5);
  rt().drain();
  EXPECT_EQ(runs, 101);
  EXPECT_EQ(next.get(), -4);
}

// A run starts from no sources: what it writes before reading it again, or
// no longer reads, does not queue it once more.
TEST_F(Drain, AWriteDuringARunReachesTheEffectOnlyThroughWhatThisRunRead) {
  orv::testing::LogCapture log;
  auto trigger = Signal<int>::create(0);
  auto written = Signal<int>::create(0);
  int runs = 0;
  Effect::create([&] {
    const int t = trigger.get();
    written.set(written.get_untracked() + 1);
    if (t < 2) written.get();  // the third run no longer reads it
    ++runs;
  });
  for (int t : {1, 2}) {
    trigger.set(t);
    rt().drain();
  }
  EXPECT_EQ(runs, 3);
  EXPECT_TRUE(log.lines().empty());
  written.set(-1);
  rt().drain();
  EXPECT_EQ(runs, 3) << "the last run did not read it";
}

// A memo refreshed while an effect checks its sources may write one the
// check has passed already: the effect still runs for that write.
TEST_F(Drain, AWriteMadeWhileAnEffectChecksItsSourcesStillRunsIt) {
  auto first = Signal<int>::create(0);
  auto input = Signal<int>::create(0);
  auto relay = Memo<int>::create([&] {
    if (const int v = input.get(); v != 0) first.set(v);
    return 0;  // never changes: the check alone would leave the effect be
  });
  std::vector<int> seen;
  Effect::create([&] {
    seen.push_back(first.get());
    relay.get();
  });
  input.set(5);
  rt().drain();
  EXPECT_EQ(seen, (std::vector{0, 5}));
}

// A memo the run has read may change before the run ends, through a write
// the run makes itself or one made by a computation it reads next, and be
// brought up to date by a later read of the same run: the effect saw the old
// value and runs again for the new one.
TEST_F(Drain, AMemoReadThenChangedDuringTheRunRunsTheEffectAgain) {
  struct Case {
    const char* name;
    bool written_by_memo;  // else by the body itself
  };
  for (const Case& c : {Case{"body writes", false}, Case{"memo writes", true}}) {
    SCOPED_TRACE(c.name);
    auto source = Signal<int>::create(3);
    auto doubled = Memo<int>::create([&] { return source.get() * 2; });
    auto writer = Memo<int>::create([&] {
      if (c.written_by_memo) source.set_if_changed(0);
      return 0;
    });
    auto later = Memo<int>::create([&] { return doubled.get() + 1; });
    std::vector<int> seen;
    Effect::create([&] {
      seen.push_back(doubled.get());
      if (!c.written_by_memo) source.set_if_changed(0);
      writer.get();
      later.get();  // brings `doubled` up to date within this run
    });
    rt().drain();
    EXPECT_EQ(seen, (std::vector{6, 0}));
  }
}

// A memo the run read may be marked by the run's own write and then found
// unchanged: the effect saw its current value and does not run again.
TEST_F(Drain, AMemoMarkedDuringTheRunButUnchangedRunsTheEffectOnce) {
  auto source = Signal<int>::create(1);
  auto positive = Memo<bool>::create([&] { return source.get() > 0; });
  int runs = 0;
  Effect::create([&] {
    positive.get();
    ++runs;
    source.set(source.get_untracked() + 1);
  });
  rt().drain();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(source.get_untracked(), 2);
}

TEST_F(Drain, CallbacksThatKeepSchedulingStopAfterEightRounds) {
  orv::testing::LogCapture log;
  auto source = Signal<int>::create(0);
  int runs = 0;
  Effect e = Effect::create([&] {
    source.get();
    ++runs;
    run_after_turn([&] { source.set(source.get_untracked() + 1); });
  });
  runs = 0;
  source.set(1);
  rt().drain();
  EXPECT_EQ(runs, 8);
  EXPECT_EQ(log.messages("orv_reactive"),
            (std::vector<std::string>{"orv-reactive: turn-end callbacks still scheduling work after 8 "
                                      "rounds; deferring the rest to the next turn"}));
  EXPECT_EQ(rt().pending(), (std::vector{e.id()}));
  EXPECT_TRUE(rt().node(e.id())->queued);
  EXPECT_FALSE(rt().draining());
  rt().drain();
  EXPECT_EQ(runs, 16) << "the next drain takes up what was left";
}

TEST_F(Drain, TurnEndCallbacksRunAfterTheRoundAndTheirWritesRunInTheNextRound) {
  auto source = Signal<int>::create(0);
  auto follow_up = Signal<int>::create(0);
  std::vector<std::string> log;
  Effect::create([&] {
    if (source.get() == 0) return;
    log.push_back("effect");
    auto deferred = run_after_turn([&] {
      log.push_back("callback");
      int before = wakes;
      follow_up.set(1);
      EXPECT_EQ(wakes, before + 1) << "both turn flags are clear while callbacks run";
    });
    EXPECT_FALSE(deferred.has_value());
  });
  Effect::create([&] {
    if (follow_up.get() == 1) log.push_back("follow-up");
  });
  source.set(1);
  rt().drain();
  EXPECT_EQ(log, (std::vector<std::string>{"effect", "callback", "follow-up"}));
}

// Hooks stay for the thread's life, so this runs on a thread of its own.
TEST(TurnEndHooks, RunInOrderOnceTheDrainHasSettled) {
  std::thread([] {
    Runtime& runtime = Runtime::current();
    auto source = Signal<int>::create(0);
    std::vector<std::string> log;
    Effect::create([&] {
      if (source.get() != 0) log.push_back("effect");
    });
    runtime.add_turn_end_hook([&] { log.push_back("first hook"); });
    runtime.add_turn_end_hook([&] { log.push_back("second hook"); });
    source.set(1);
    runtime.drain();
    EXPECT_EQ(log, (std::vector<std::string>{"effect", "first hook", "second hook"}));
    runtime.drain();
    EXPECT_EQ(log.size(), 5u) << "every drain ends with the hooks";
  }).join();
}

// The hook stays installed for the thread, so this runs on a thread of its own.
TEST(SpawnHook, HandsWorkToTheHostAndAnswersItsCancelCall) {
  std::thread([] {
    Runtime& runtime = Runtime::current();
    EXPECT_FALSE(runtime.spawn([](const std::function<void()>&) { return true; }).has_value())
        << "without a host the work is dropped";
    std::vector<SpawnedWork> taken;
    int cancels = 0;
    runtime.set_spawn_hook([&](SpawnedWork work) -> OneShot {
      taken.push_back(std::move(work));
      return [&] { ++cancels; };
    });
    int polls = 0;
    std::optional<OneShot> cancel = runtime.spawn([&](const std::function<void()>&) {
      return ++polls == 2;
    });
    ASSERT_TRUE(cancel.has_value());
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_FALSE(taken[0]([] {}));
    EXPECT_TRUE(taken[0]([] {}));
    (*cancel)();
    EXPECT_EQ(cancels, 1);
  }).join();
}

TEST_F(Drain, RunAfterTurnOutsideATurnHandsTheClosureBack) {
  int calls = 0;
  auto handed_back = run_after_turn([&] { ++calls; });
  ASSERT_TRUE(handed_back.has_value());
  (*handed_back)();
  EXPECT_EQ(calls, 1);
}

TEST_F(Drain, EffectCreatedDuringADrainRunsAtOnce) {
  auto source = Signal<int>::create(0);
  std::vector<std::string> log;
  Effect::create([&] {
    if (source.get() != 1) return;
    log.push_back("outer");
    Effect::create([&] { log.push_back("inner"); });
    log.push_back("outer done");
  });
  source.set(1);
  rt().drain();
  EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner", "outer done"}));
}

// A drain never nests: one started by a body during a drain returns at
// once, and what the body queued runs after it, in the same round.
TEST_F(Drain, ADrainStartedByABodyReturnsAtOnce) {
  auto source = Signal<int>::create(0);
  auto relay = Signal<int>::create(0);
  std::vector<std::string> log;
  Effect::create([&] {
    if (source.get() == 0) return;
    relay.set(1);
    rt().drain();
    log.push_back("writer done");
  });
  Effect::create([&] {
    if (relay.get() == 1) log.push_back("reader");
  });
  source.set(1);
  rt().drain();
  EXPECT_EQ(log, (std::vector<std::string>{"writer done", "reader"}));
}

// A capped effect gives up the hold its take put on it: disposed, it is
// released, body and all.
TEST_F(Drain, ACappedEffectIsReleasedWhenDisposed) {
  orv::testing::LogCapture log;
  auto count = Signal<int>::create(0);
  auto token = std::make_shared<int>(0);
  const std::weak_ptr<int> watch = token;
  Scope owner = Scope::new_child();
  with_scope(owner, [&] {
    return Effect::create([count, token = std::move(token)] { count.set(count.get() + 1); });
  });
  rt().drain();
  ASSERT_EQ(log.lines().size(), 1u) << "the effect was capped";
  owner.dispose();
  EXPECT_TRUE(watch.expired());
}

TEST_F(Drain, BatchesHoldTheWakerAndDrainWhenTheOutermostEnds) {
  auto source = Signal<int>::create(0);
  int runs = 0;
  Effect::create([&] {
    source.get();
    ++runs;
  });
  runs = 0;
  batch([&] {
    source.set(1);
    batch([&] { source.set(2); });
    EXPECT_EQ(runs, 0) << "the inner batch does not drain";
  });
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(wakes, 0);
  EXPECT_EQ(batch([] { return 7; }), 7);
  EXPECT_EQ(runs, 1) << "nothing queued, nothing drained";
}

TEST_F(Drain, BatchDepthIsLoweredWhenTheClosureFaults) {
  EXPECT_EQ(fault_of([] { batch([] { orv::panic("inside"); }); }), "inside");
  EXPECT_EQ(rt().batch_depth(), 0u);
  auto source = Signal<int>::create(0);
  source.set(1);
  EXPECT_EQ(wakes, 1);
}

TEST_F(Drain, DrainUnbatchedRunsInsideABatch) {
  auto source = Signal<int>::create(0);
  int runs = 0;
  Effect::create([&] {
    source.get();
    ++runs;
  });
  batch([&] {
    source.set(1);
    rt().drain_unbatched();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(rt().batch_depth(), 1u);
  });
}

// Drained from inside a batch, the turn-end callbacks run with no batch
// open: a write they make wakes the loop as it would after any drain.
TEST_F(Drain, DrainUnbatchedLetsTurnEndCallbacksWake) {
  auto source = Signal<int>::create(0);
  auto follow_up = Signal<int>::create(0);
  Effect::create([&] {
    if (source.get() == 1) (void)run_after_turn([&] { follow_up.set(1); });
  });
  batch([&] {
    source.set(1);
    rt().drain_unbatched();
    EXPECT_EQ(follow_up.get_untracked(), 1);
    EXPECT_EQ(wakes, 1);
  });
}

TEST_F(Drain, EffectOfADisposedScopeIsUnsubscribedAndNeverRunsAgain) {
  auto source = Signal<int>::create(0);
  Scope owner = Scope::new_child();
  int runs = 0;
  Effect e = with_scope(owner, [&] {
    return Effect::create([&] {
      source.get();
      ++runs;
    });
  });
  source.set(1);
  owner.dispose();
  rt().drain();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(e.is_alive());
  EXPECT_TRUE(rt().node(source.id())->subscribers.empty());
}

TEST_F(Drain, EffectRunsUnderItsOwnerScope) {
  Scope owner = Scope::new_child();
  auto source = Signal<int>::create(0);
  std::vector<Scope> seen;
  with_scope(owner, [&] {
    Effect::create([&] {
      source.get();
      seen.push_back(Scope::current());
    });
  });
  source.set(1);
  rt().drain();
  EXPECT_EQ(seen, (std::vector{owner, owner}));
  EXPECT_EQ(Scope::current(), scope());
}

// Counts its releases: one per closure that captured it, however often the
// closure was moved.
struct Probe {
  int* releases;
  ~Probe() {
    if (releases) ++*releases;
  }
  Probe(int* r) : releases(r) {}
  Probe(Probe&& other) noexcept : releases(std::exchange(other.releases, nullptr)) {}
};

// A queued effect that is disposed drops its body at once, never runs, and
// keeps its place from nodes created before the drain; its slot is free
// again once the drain (or a reset) let go of it.
TEST_F(Drain, AQueuedEffectDisposedBeforeTheDrainIsDroppedAndSkipped) {
  for (bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset" : "drain");
    auto source = Signal<int>::create(0);
    Scope owner = Scope::new_child();
    int runs = 0, releases = 0, fresh_runs = 0;
    Effect gone = with_scope(owner, [&] {
      return Effect::create([&, probe = Probe(&releases)] {
        source.get();
        ++runs;
      });
    });
    source.set(1);
    owner.dispose();
    EXPECT_EQ(releases, 1);
    Effect fresh = Effect::create([&] {
      source.get();
      ++fresh_runs;
    });
    EXPECT_NE(fresh.id().index, gone.id().index);
    EXPECT_TRUE(rt().pending().empty());
    if (reset) {
      rt().reset_turn_state();
    } else {
      rt().drain();
    }
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Signal<int>::create(0).id().index, gone.id().index) << "the slot is free again";
    source.set(2);
    rt().drain();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(fresh_runs, 2);
  }
}

// An effect body that disposes its own scope finishes on a live record, and
// the record's captures are released exactly once.
TEST_F(Drain, BodyDisposingItsOwnScopeFinishesThenReleasesOnce) {
  int releases = 0;
  bool finished = false;
  auto source = Signal<int>::create(0);
  Scope owner = Scope::new_child();
  with_scope(owner, [&] {
    Effect::create([&, owner, probe = Probe(&releases)] {
      if (source.get() == 0) return;
      owner.dispose();
      EXPECT_EQ(releases, 0);
      finished = true;
    });
  });
  source.set(1);
  rt().drain();
  EXPECT_TRUE(finished);
  EXPECT_EQ(releases, 1);
}

// The same when the body queued its own effect again before disposing it:
// the queue lets go of the slot in the next round.
TEST_F(Drain, BodyRequeuingThenDisposingItsEffectIsReleasedOnceAndSkipped) {
  int releases = 0, runs = 0;
  auto source = Signal<int>::create(0);
  Scope owner = Scope::new_child();
  Effect effect = with_scope(owner, [&] {
    return Effect::create([&, owner, probe = Probe(&releases)] {
      ++runs;
      if (source.get() != 1) return;
      source.set(2);
      owner.dispose();
      EXPECT_EQ(releases, 0);
    });
  });
  source.set(1);
  rt().drain();
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(releases, 1);
  EXPECT_TRUE(rt().pending().empty());
  EXPECT_EQ(Signal<int>::create(0).id().index, effect.id().index) << "the slot is free again";
}

class DrainFaults : public Drain {
 protected:
  // `failing` runs first (older, same class) and faults while `boom` is set.
  DrainFaults() {
    failing = Effect::create([this] {
      if (source.get() > 0 && boom) orv::panic("effect fault");
    });
    later = Effect::create([this] {
      source.get();
      ++later_runs;
    });
    later_runs = 0;
  }
  Signal<int> source = Signal<int>::create(0);
  bool boom = true;
  Effect failing, later;
  int later_runs = 0;
};

TEST_F(DrainFaults, AFaultLeavesTheRuntimeUsableAndLosesNothing) {
  source.set(1);
  EXPECT_EQ(fault_of([&] { rt().drain(); }), "effect fault");
  EXPECT_FALSE(rt().draining());
  EXPECT_FALSE(rt().flush_scheduled()) << "the next write must wake the loop again";
  EXPECT_EQ(rt().observer_depth(), 0u);
  EXPECT_EQ(rt().current_scope(), scope().id());
  EXPECT_EQ(rt().pending(), (std::vector{later.id()})) << "the effect not yet run stays queued";
  rt().drain();
  EXPECT_EQ(later_runs, 1);
}

// Effects taken up after others leave no trace of those: a memo that faults
// while an effect checks it, right after other effects ran, leaves no
// observer behind.
TEST_F(DrainFaults, AMemoFaultingAfterOtherRunsLeavesNoObserver) {
  boom = false;
  auto checked = Memo<int>::create([this] {
    if (source.get() > 0) orv::panic("memo fault");
    return 0;
  });
  Effect::create([&] { checked.get(); });
  source.set(1);
  EXPECT_EQ(fault_of([&] { rt().drain(); }), "memo fault");
  EXPECT_EQ(later_runs, 1) << "the effects before the faulting check ran";
  auto probe = Signal<int>::create(0);
  probe.get();
  EXPECT_TRUE(rt().node(probe.id())->subscribers.empty());
  EXPECT_EQ(rt().current_scope(), scope().id());
}

TEST_F(DrainFaults, AfterResetLaterWritesStillRunEveryEffect) {
  source.set(1);
  EXPECT_EQ(fault_of([&] { rt().drain(); }), "effect fault");
  rt().reset_turn_state();
  EXPECT_TRUE(rt().pending().empty());
  EXPECT_FALSE(rt().node(later.id())->queued);
  boom = false;
  source.set(2);
  EXPECT_EQ(wakes, 2) << "the reset cleared the scheduled flag";
  rt().drain();
  EXPECT_EQ(later_runs, 1);
}

// The dropped effect reads through a memo that the faulting turn marked but
// nobody refreshed; the next write must still reach the effect.
TEST_F(DrainFaults, AfterResetWritesReachEffectsThroughMarkedMemos) {
  auto doubled = Memo<int>::create([this] { return source.get() * 2; });
  std::vector<int> seen;
  Effect::create([&] { seen.push_back(doubled.get()); });
  source.set(1);
  EXPECT_EQ(fault_of([&] { rt().drain(); }), "effect fault");
  rt().reset_turn_state();
  boom = false;
  source.set(2);
  rt().drain();
  EXPECT_EQ(seen, (std::vector{0, 4}));
  EXPECT_EQ(doubled.get(), 4);
}

// The memos a faulting turn marked and nobody refreshed are read afresh
// after the reset, without waiting for another write.
TEST_F(DrainFaults, AfterResetAMarkedMemoReadsTheWriteOfTheFaultingTurn) {
  auto doubled = Memo<int>::create([this] { return source.get() * 2; });
  Effect::create([&] { doubled.get(); });
  source.set(1);
  EXPECT_EQ(fault_of([&] { rt().drain(); }), "effect fault");
  rt().reset_turn_state();
  EXPECT_EQ(doubled.get(), 2);
}

// Code that faults before it reads what its last run read, as a memo or an
// effect body whose first step fails for a while, still hears of the next
// write there once it no longer faults, with or without a reset between.
TEST_F(DrainFaults, CodeFaultingBeforeItsReadsStillHearsOfLaterWrites) {
  boom = false;
  for (const bool in_memo : {false, true}) {
    for (const bool reset : {false, true}) {
      SCOPED_TRACE(std::string(in_memo ? "memo" : "effect") + (reset ? ", reset" : ""));
      auto input = Signal<int>::create(0);
      bool fail = false;
      auto failing_memo = Memo<int>::create([&] {
        if (fail) orv::panic("read fault");
        return input.get();
      });
      std::vector<int> seen;
      Effect::create([&] {
        if (!in_memo && fail) orv::panic("read fault");
        seen.push_back(in_memo ? failing_memo.get() : input.get());
      });
      fail = true;
      input.set(1);
      EXPECT_EQ(fault_of([&] { rt().drain(); }), "read fault");
      if (reset) rt().reset_turn_state();
      fail = false;
      input.set(2);
      rt().drain();
      EXPECT_EQ(seen, (std::vector{0, 2}));
    }
  }
}

// A fault contained before the scheduled drain ran: after the reset the
// next write wakes the loop again.
TEST_F(DrainFaults, ResetClearsAFlushAlreadyScheduled) {
  source.set(1);
  EXPECT_EQ(wakes, 1);
  rt().reset_turn_state();
  boom = false;
  source.set(2);
  EXPECT_EQ(wakes, 2);
}

TEST_F(DrainFaults, ResetDropsTurnEndCallbacksAndRestoresTheTurn) {
  int calls = 0;
  batch([&] {
    run_after_turn([&] { ++calls; });
    rt().push_observer(later.id());
    rt().reset_turn_state();
  });
  EXPECT_EQ(rt().batch_depth(), 0u);
  EXPECT_EQ(rt().observer_depth(), 0u);
  EXPECT_EQ(rt().current_scope(), rt().root_scope());
  rt().drain();
  EXPECT_EQ(calls, 0);
}

TEST_F(DrainFaults, AFaultingTurnEndCallbackKeepsTheOthers) {
  int calls = 0;
  EXPECT_EQ(fault_of([&] {
              batch([&] {
                run_after_turn([] { orv::panic("callback fault"); });
                run_after_turn([&] { ++calls; });
              });
            }),
            "callback fault");
  EXPECT_EQ(calls, 0) << "the second callback waits for the next drain";
  rt().drain();
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace orv_reactive::testing
