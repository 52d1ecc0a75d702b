// Dependency tracking and the node arena.

#include <algorithm>
#include <utility>
#include <vector>

#include "reactive_fixture.hpp"

namespace orv_reactive::testing {
namespace {

std::vector<ReactiveId> sources_of(ReactiveId id) {
  std::vector<ReactiveId> out;
  const ReactiveNode* node = Runtime::current().node(id);
  if (node->has_sources())
    for (const Link& link : node->sources) out.push_back(link.id());
  return out;
}
std::vector<ReactiveId> subscribers_of(ReactiveId id) {
  std::vector<ReactiveId> out;
  const ReactiveNode* node = Runtime::current().node(id);
  if (node->has_subscribers())
    for (const Link& link : node->subscribers) out.push_back(link.id());
  return out;
}
// Every link of the node finds its mirror where it says, in either list.
void expect_mirrored(ReactiveId id) {
  const Runtime& rt = Runtime::current();
  const ReactiveNode* node = rt.node(id);
  for (std::uint32_t i = 0; node->has_sources() && i < node->sources.size(); ++i) {
    const Link& mirror = rt.node(node->sources[i].id())->subscribers.at(node->sources[i].mirror);
    EXPECT_EQ(mirror.id(), id);
    EXPECT_EQ(mirror.mirror, i);
  }
  for (std::uint32_t i = 0; node->has_subscribers() && i < node->subscribers.size(); ++i) {
    const Link& mirror = rt.node(node->subscribers[i].id())->sources.at(node->subscribers[i].mirror);
    EXPECT_EQ(mirror.id(), id);
    EXPECT_EQ(mirror.mirror, i);
  }
}

using Tracking = ReactiveTest;

TEST_F(Tracking, RepeatedReadsSubscribeOnce) {
  auto a = Signal<int>::create(1);
  auto b = Signal<int>::create(2);
  Effect e = Effect::create([&] { (void)(a.get() + b.get() + a.get() + a.get()); });
  EXPECT_EQ(sources_of(e.id()), (std::vector{a.id(), b.id()}));
  EXPECT_EQ(subscribers_of(a.id()), (std::vector{e.id()}));
  EXPECT_EQ(subscribers_of(b.id()), (std::vector{e.id()}));
}

TEST_F(Tracking, ANodeReadingItselfSubscribesNothing) {
  ReactiveId self{};
  auto memo = Memo<int>::create([&] {
    rt().track_read(self);
    return 1;
  });
  self = memo.id();
  EXPECT_EQ(memo.get(), 1);
  EXPECT_TRUE(sources_of(self).empty());
  EXPECT_TRUE(subscribers_of(self).empty());
}

// Code that contains faults asks this to tell a run in progress from a
// thread at rest.
TEST_F(Tracking, RunningCodeIsToldInsideEveryKindOfRun) {
  EXPECT_FALSE(rt().running_code());
  auto s = Signal<int>::create(0);
  std::vector<bool> seen;
  auto memo = Memo<int>::create([&] {
    seen.push_back(rt().running_code());
    return s.get();
  });
  Effect e = Effect::create([&] {
    seen.push_back(rt().running_code());
    untrack([&] { seen.push_back(rt().running_code()); });
    s.get();
  });
  (void)memo.get();
  {
    ObserverGuard outside(rt(), e.id());
    seen.push_back(rt().running_code());
  }
  s.set(1);
  rt().drain();
  EXPECT_EQ(seen, (std::vector<bool>{true, true, true, false, true, true}))
      << "effect's first run, untracked region within it, memo read from plain code, region "
         "pushed from outside, drained run, untracked region within it";
  EXPECT_FALSE(rt().running_code());
}

TEST_F(Tracking, UntrackedReadsSubscribeNothingAndTrackingResumesAfter) {
  auto tracked = Signal<int>::create(0);
  auto hidden = Signal<int>::create(0);
  auto later = Signal<int>::create(0);
  Effect e = Effect::create([&] {
    tracked.get();
    untrack([&] {
      hidden.get();
      untrack([&] { return hidden.get(); });
      return hidden.get();
    });
    hidden.get_untracked();
    hidden.with_untracked([](int) {});
    later.get();
  });
  EXPECT_EQ(sources_of(e.id()), (std::vector{tracked.id(), later.id()}));
  EXPECT_TRUE(subscribers_of(hidden.id()).empty());
  EXPECT_EQ(rt().observer_depth(), 0u);
}

// A body may leave regions pushed (by id or untracked) when it returns: they
// end with its run, so reads after it neither subscribe the finished effect
// nor stay untracked, and the stack is back where it was.
TEST_F(Tracking, RegionsABodyLeavesOpenEndWithItsRun) {
  auto source = Signal<int>::create(0);
  auto later = Signal<int>::create(0);
  auto marker = Signal<int>::create(0);
  Effect leaves_open = Effect::create([&] {
    source.get();
    rt().push_observer(kNoObserver);
    rt().push_observer(marker.id());
  });
  EXPECT_EQ(rt().observer_depth(), 0u);
  Effect reader = Effect::create([&] { later.get(); });
  EXPECT_EQ(sources_of(reader.id()), (std::vector{later.id()}));
  EXPECT_EQ(sources_of(leaves_open.id()), (std::vector{source.id()}));
  later.get();  // outside any run: subscribes nobody
  EXPECT_EQ(subscribers_of(later.id()), (std::vector{reader.id()}));
}

// Reads under an id pushed from outside subscribe that node, also across a
// run nested above the region.
TEST_F(Tracking, AnIdPushedFromOutsideObservesUntilPopped) {
  auto a = Signal<int>::create(0);
  auto b = Signal<int>::create(0);
  Effect owner = Effect::create([] {});
  rt().push_observer(owner.id());
  a.get();
  Effect nested = Effect::create([&] { b.get(); });
  b.get_untracked();
  a.get();
  rt().pop_observer();
  b.get();
  EXPECT_EQ(sources_of(owner.id()), (std::vector{a.id()}));
  EXPECT_EQ(sources_of(nested.id()), (std::vector{b.id()}));
  EXPECT_EQ(rt().observer_depth(), 0u);
}

TEST_F(Tracking, ReadOfRemovedNodeSubscribesNothing) {
  Scope inner = Scope::new_child();
  auto gone = with_scope(inner, [] { return Signal<int>::create(5); });
  inner.dispose();
  auto kept = Signal<int>::create(1);
  Effect e = Effect::create([&] {
    kept.get();
    EXPECT_EQ(gone.try_get(), std::nullopt);
  });
  EXPECT_EQ(sources_of(e.id()), (std::vector{kept.id()}));
}

TEST_F(Tracking, RerunReplacesTheSourcesOfTheLastRun) {
  auto which = Signal<bool>::create(true);
  auto left = Signal<int>::create(0);
  auto right = Signal<int>::create(0);
  Effect e = Effect::create([&] { which.get() ? left.get() : right.get(); });
  EXPECT_EQ(sources_of(e.id()), (std::vector{which.id(), left.id()}));
  which.set(false);
  rt().drain();
  EXPECT_EQ(sources_of(e.id()), (std::vector{which.id(), right.id()}));
  EXPECT_TRUE(subscribers_of(left.id()).empty());
}

// A source read again by a run and then disposed during that run must not
// let the last run's last source, not read again, count as read: the effect
// would stay subscribed to it and run on its writes.
TEST_F(Tracking, ASourceDisposedDuringARunLeavesOnlyWhatTheRunRead) {
  Scope doomed_scope = Scope::new_child();
  auto doomed = with_scope(doomed_scope, [] { return Signal<int>::create(0); });
  auto kept = Signal<int>::create(0);
  auto dropped = Signal<int>::create(0);
  auto phase = Signal<int>::create(0);
  int runs = 0;
  Effect e = Effect::create([&] {
    ++runs;
    doomed.try_get();
    if (phase.get() == 0) {
      dropped.get();
      return;
    }
    doomed_scope.dispose();
    kept.get();
  });
  phase.set(1);
  rt().drain();
  EXPECT_EQ(sources_of(e.id()), (std::vector{phase.id(), kept.id()}));
  EXPECT_TRUE(subscribers_of(dropped.id()).empty());
  dropped.set(1);
  rt().drain();
  EXPECT_EQ(runs, 2);
}

// Many observers leaving and rejoining one source in mixed order keep the
// two lists exact mirrors (each link knows its mirror's position).
TEST_F(Tracking, SourceAndSubscriberListsStayMirrored) {
  auto hub = Signal<int>::create(0);
  std::vector<Signal<bool>> gates;
  std::vector<Effect> effects;
  for (int i = 0; i < 12; ++i) {
    auto gate = Signal<bool>::create(true);
    gates.push_back(gate);
    effects.push_back(Effect::create([=] {
      if (gate.get()) hub.get();
    }));
  }
  for (int i : {3, 0, 11, 7, 5}) gates[i].set(false);
  rt().drain();
  for (int i : {0, 7}) gates[i].set(true);
  rt().drain();
  const ReactiveNode* hub_node = rt().node(hub.id());
  EXPECT_EQ(hub_node->subscribers.size(), 9u);
  for (std::uint32_t i = 0; i < hub_node->subscribers.size(); ++i) {
    const Link& link = hub_node->subscribers[i];
    const Link& mirror = rt().node(link.id())->sources[link.mirror];
    EXPECT_EQ(mirror.id(), hub.id());
    EXPECT_EQ(mirror.mirror, i);
  }
}

// A list keeps one link in place and moves to a block from two up: lists
// growing past one and shrinking back, on either side of a link, and links
// whose two ends are in different forms keep their mirrors, and marking and
// disposal find them.
TEST_F(Tracking, ListsGrowPastOneLinkAndShrinkBackOnEitherSide) {
  std::vector<Signal<int>> inputs;
  for (int i = 0; i < 4; ++i) inputs.push_back(Signal<int>::create(i));
  auto count = Signal<int>::create(1);
  int sum = 0;
  // Reads the first `count` inputs: its sources grow and shrink.
  Scope reader_scope = Scope::new_child();
  Effect reader = with_scope(reader_scope, [&] {
    return Effect::create([&] {
      sum = 0;
      for (int i = 0; i < count.get_untracked(); ++i) sum += inputs[i].get();
    });
  });
  // Each read of the first input while its gate is open: its subscribers grow
  // and shrink, and each of these readers has two sources or one.
  std::vector<Signal<bool>> gates;
  std::vector<Effect> gated;
  std::vector<Scope> gated_scopes;
  int gated_runs = 0;
  for (int i = 0; i < 3; ++i) {
    auto gate = Signal<bool>::create(false);
    gates.push_back(gate);
    gated_scopes.push_back(Scope::new_child());
    gated.push_back(with_scope(gated_scopes.back(), [&] {
      return Effect::create([&, gate] {
        if (gate.get()) (void)inputs[0].get();
        ++gated_runs;
      });
    }));
  }
  auto check = [&](std::size_t sources, std::size_t subscribers) {
    EXPECT_EQ(sources_of(reader.id()).size(), sources);
    EXPECT_EQ(subscribers_of(inputs[0].id()).size(), subscribers);
    for (const Signal<int>& input : inputs) expect_mirrored(input.id());
    for (const Signal<bool>& gate : gates) expect_mirrored(gate.id());
    for (const Effect& effect : gated) expect_mirrored(effect.id());
    expect_mirrored(reader.id());
  };
  check(1, 1);
  struct Step {
    int count;
    std::vector<bool> open;
    std::size_t sources, subscribers;
  };
  const std::vector<Step> steps = {
      {4, {true, false, true}, 4, 3}, {1, {false, false, true}, 1, 2}, {3, {false, false, false}, 3, 1},
      {1, {true, true, true}, 1, 4},  {2, {false, true, false}, 2, 2}, {1, {false, false, false}, 1, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.count);
    count.set(step.count);
    for (std::size_t i = 0; i < gates.size(); ++i) gates[i].set(step.open[i]);
    inputs[0].set(inputs[0].get_untracked() + 10);  // re-runs the reader
    rt().drain();
    check(step.sources, step.subscribers);
    int expected = 0;
    for (int i = 0; i < step.count; ++i) expected += inputs[i].get_untracked();
    EXPECT_EQ(sum, expected);
  }
  // Disposal unlinks from lists in either form: an effect with two sources
  // from one in place, and the reader's one source from a list of two.
  const int runs = gated_runs;
  gates[1].set(true);
  rt().drain();
  gated_scopes[1].dispose();
  EXPECT_EQ(subscribers_of(inputs[0].id()), (std::vector{reader.id()}));
  expect_mirrored(inputs[0].id());
  inputs[0].set(100);
  rt().drain();
  EXPECT_EQ(sum, 100);
  EXPECT_EQ(gated_runs, runs + 1) << "the disposed effect's last run only";
  reader_scope.dispose();
  EXPECT_TRUE(subscribers_of(inputs[0].id()).empty());
}

TEST_F(Tracking, NodeUnderDisposedScopeHasDepthZeroAndNoOwnerList) {
  Scope child = Scope::new_child();
  Scope grandchild = Scope::new_child_of(child);
  child.dispose();
  auto [orphan, effect] = with_scope(grandchild, [] {
    auto signal = Signal<int>::create(1);
    return std::pair(signal, Effect::create([signal] { signal.get(); }));
  });
  EXPECT_EQ(rt().node(effect.id())->depth, 0u) << "the depth orders effects";
  EXPECT_EQ(orphan.get(), 1);
}

// Each kind keeps its creation serial and location where its node has room
// (a memo's outside the node): slots reused by other kinds answer the new
// node's, never the old one's.
TEST_F(Tracking, EveryKindKeepsItsSerialAndLocationThroughSlotReuse) {
  enum class Kind { signal, memo, effect };
  // Each node is created at a location of its own.
  auto create = [](Kind kind, SourceLocation at) -> ReactiveId {
    switch (kind) {
      case Kind::signal:
        return Signal<int>::create(0, at).id();
      case Kind::memo:
        return Memo<int>::create([] { return 0; }, at).id();
      case Kind::effect:
        break;
    }
    return Effect::create([] {}, at).id();
  };
  const SourceLocation locations[] = {SourceLocation::current(), SourceLocation::current(),
                                      SourceLocation::current()};
  const std::vector<std::vector<Kind>> rounds = {
      {Kind::signal, Kind::memo, Kind::effect},
      {Kind::effect, Kind::signal, Kind::memo},
      {Kind::memo, Kind::effect, Kind::signal},
  };
  std::vector<std::uint32_t> first_slots;
  std::uint64_t first_serial = 0;
  for (std::size_t round = 0; round < rounds.size(); ++round) {
    SCOPED_TRACE(round);
    Scope scope = Scope::new_child();
    std::vector<ReactiveId> created;
    with_scope(scope, [&] {
      for (std::size_t i = 0; i < 3; ++i) created.push_back(create(rounds[round][i], locations[i]));
    });
    if (round == 0) first_serial = rt().serial_of(*rt().node(created[0]));
    std::vector<std::uint32_t> slots;
    for (std::size_t i = 0; i < created.size(); ++i) {
      const ReactiveNode& node = *rt().node(created[i]);
      EXPECT_EQ(rt().serial_of(node), first_serial + 3 * round + i);
      EXPECT_EQ(format_location(rt().created_at(node)), format_location(locations[i]));
      slots.push_back(created[i].index);
    }
    std::ranges::sort(slots);
    if (round == 0) first_slots = slots;
    EXPECT_EQ(slots, first_slots) << "the slots of the round before, each now of another kind";
    scope.dispose();
  }
}

TEST(Runtime, FreshThreadStartsWithItsOwnClockSerialsAndRoot) {
  ReactiveId first_root = Runtime::current().root_scope();
  Signal<int>::create(0);
  on_new_thread([&] {
    Runtime& rt = Runtime::current();
    EXPECT_EQ(rt.clock(), 1u);
    auto a = Signal<int>::create(0);
    auto m = Memo<int>::create([] { return 1; });
    Effect e = Effect::create([] {});
    EXPECT_EQ(rt.serial_of(*rt.node(a.id())), 0u);
    EXPECT_EQ(rt.serial_of(*rt.node(m.id())), 1u);
    EXPECT_EQ(rt.serial_of(*rt.node(e.id())), 2u);
    EXPECT_EQ(rt.clock(), 1u) << "only changes tick the clock, and nothing changed";
    EXPECT_EQ(rt.root_scope(), first_root) << "both roots are the first scope of their arena";
    EXPECT_EQ(rt.scope(rt.root_scope())->depth, 0u);
  });
}

// A handle carried to another thread names nothing there, even where that
// thread's runtime holds a node in the same slot: reads fault as for a
// disposed node and writes change nothing, instead of reaching the node
// that happens to sit there.
TEST(Runtime, HandlesOfAnotherThreadNameNothingThere) {
  Signal<int> signal;
  Memo<int> memo;
  Effect effect;
  on_new_thread([&] {
    signal = Signal<int>::create(1);
    memo = Memo<int>::create([] { return 2; });
    effect = Effect::create([] {});
  });
  on_new_thread([&] {
    auto own_signal = Signal<int>::create(10);
    auto own_memo = Memo<int>::create([] { return 20; });
    Effect own_effect = Effect::create([] {});
    ASSERT_EQ(own_signal.id().index, signal.id().index) << "both threads filled the same slots";
    ASSERT_EQ(own_memo.id().index, memo.id().index);
    EXPECT_EQ(fault_of([&] { (void)signal.get(); }),
              "orv-reactive: read of disposed Signal created at " + format_location(signal.created_at()) +
                  " (use try_with in closures that can outlive their scope)");
    EXPECT_EQ(signal.try_get(), std::nullopt);
    signal.set(99);
    EXPECT_EQ(own_signal.get(), 10) << "the write reached nothing";
    EXPECT_EQ(fault_of([&] { (void)memo.get(); }),
              "orv-reactive: read of disposed Memo created at " + format_location(memo.created_at()));
    EXPECT_EQ(own_memo.get(), 20);
    EXPECT_FALSE(effect.is_alive());
    EXPECT_TRUE(own_effect.is_alive());
  });
}

TEST(Runtime, IdsNeverCarryVersionZero) {
  on_new_thread([] {
    for (int i = 0; i < 4; ++i) {
      Scope scope = Scope::new_child();
      auto s = with_scope(scope, [] { return Signal<int>::create(0); });
      EXPECT_NE(s.id().version, 0u);
      EXPECT_NE(scope.id().version, 0u);
      scope.dispose();
    }
  });
}

}  // namespace
}  // namespace orv_reactive::testing
