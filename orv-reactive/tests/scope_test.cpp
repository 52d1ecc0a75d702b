// Scope disposal order, clean-ups and contexts.

#include <algorithm>
#include <string>
#include <vector>

#include "reactive_fixture.hpp"

namespace orv_reactive::testing {
namespace {

using Scopes = ReactiveTest;

// The clean-ups are registered parent first, yet the log starts with "grandchild": the tree
// decides the order, not registration. Siblings go in creation order, each after its own
// descendants, and the clean-ups of one scope run in the order they were added, so "parent" comes
// before "parent 2".
TEST_F(Scopes, DisposalRunsChildrenFirstDeepestFirst) {
  std::vector<std::string> log;
  Scope parent = Scope::new_child();
  Scope first = Scope::new_child_of(parent);
  Scope grandchild = Scope::new_child_of(first);
  Scope second = Scope::new_child_of(parent);
  parent.on_cleanup([&] { log.push_back("parent"); });
  parent.on_cleanup([&] { log.push_back("parent 2"); });
  first.on_cleanup([&] { log.push_back("first"); });
  grandchild.on_cleanup([&] { log.push_back("grandchild"); });
  second.on_cleanup([&] { log.push_back("second"); });
  parent.dispose();
  EXPECT_EQ(log, (std::vector<std::string>{"grandchild", "first", "second", "parent", "parent 2"}));
  // The handles outlive their scopes, so each can still be asked whether its scope is alive.
  for (Scope s : {parent, first, grandchild, second}) EXPECT_FALSE(s.is_alive());
  parent.dispose();
  first.dispose();
  EXPECT_EQ(log.size(), 5u) << "a second disposal does nothing";
}

TEST_F(Scopes, DisposalRemovesTheScopesNodesAndUnlinksDependants) {
  Scope inner = Scope::new_child();
  auto kept = Signal<int>::create(0);
  auto gone = with_scope(inner, [] { return Signal<int>::create(0); });
  auto derived = with_scope(inner, [&] { return Memo<int>::create([&] { return kept.get() + gone.get(); }); });
  int runs = 0;
  Effect outside = Effect::create([&] {
    // The effect lives in the fixture's scope and so outlasts `gone`. Reading through `try_get`
    // still subscribes it, which gives the disposal a link to cut.
    gone.try_get();
    ++runs;
  });
  // This read makes the memo compute and so subscribe to `kept`. Without it the check for empty
  // subscribers could pass with nothing to unlink.
  derived.get();
  std::size_t nodes = rt().node_count();
  inner.dispose();
  // Only `gone` and `derived` were created with `inner` current, so two nodes go; `kept` and
  // `outside` belong to the fixture's scope and stay.
  EXPECT_EQ(rt().node_count(), nodes - 2);
  EXPECT_TRUE(rt().node(kept.id())->subscribers.empty());
  EXPECT_TRUE(rt().node(outside.id())->sources.empty());
  EXPECT_EQ(runs, 1) << "dependants of a removed node are not marked";
  EXPECT_EQ(std::ranges::count(rt().scope(scope().id())->children, inner.id()), 0);
}

TEST_F(Scopes, InsideACleanupTheScopeIsGoneWithItsContexts) {
  Scope inner = Scope::new_child();
  inner.provide_context(std::string("theme"));
  // Both flags start true, so the test also fails if the clean-up never runs.
  bool alive = true, had_context = true;
  inner.on_cleanup([&] {
    alive = inner.is_alive();
    had_context = inner.has_context<std::string>();
  });
  inner.dispose();
  EXPECT_FALSE(alive);
  EXPECT_FALSE(had_context);
}

TEST_F(Scopes, ChildOfADeadParentHasDepthOneAndIsListedNowhere) {
  Scope dead = Scope::new_child();
  dead.dispose();
  Scope orphan = Scope::new_child_of(dead);
  EXPECT_TRUE(orphan.is_alive());
  // The dead parent's depth is not used: it counts as 0, which gives the child 1. The parent id is
  // still recorded, although it names no live scope.
  EXPECT_EQ(rt().scope(orphan.id())->depth, 1u);
  EXPECT_EQ(rt().scope(orphan.id())->parent, dead.id());
  Scope live = Scope::new_child();
  EXPECT_EQ(rt().scope(live.id())->depth, rt().scope(scope().id())->depth + 1);
  Scope detached = Scope::new_detached();
  EXPECT_EQ(rt().scope(detached.id())->depth, 0u);
  EXPECT_EQ(rt().scope(detached.id())->parent, kNullId);
  // No live scope lists either of these as a child, so disposing some other scope would not reach
  // them; they have to be disposed by hand.
  orphan.dispose();
  detached.dispose();
}

TEST_F(Scopes, ContextsAreFoundFromDescendantsAndNearerOnesHideFarther) {
  struct Theme {
    std::string name;
  };
  struct Marker {};
  Scope outer = Scope::new_child();
  Scope middle = Scope::new_child_of(outer);
  Scope inner = Scope::new_child_of(middle);
  outer.provide_context(Theme{"light"});
  outer.provide_context(Marker{});
  EXPECT_EQ(inner.use_context<Theme>()->name, "light");
  // `middle` lies between `inner` and `outer`, so its "dark" now answers the lookup from `inner`.
  // The value in `outer` is untouched, and a lookup that starts there still gives "light".
  middle.provide_context(Theme{"dark"});
  EXPECT_EQ(inner.use_context<Theme>()->name, "dark");
  EXPECT_EQ(outer.use_context<Theme>()->name, "light");
  // The lookup goes by type: `middle` has a context, but no Marker, so the search goes on to
  // `outer`.
  EXPECT_TRUE(inner.has_context<Marker>());
  EXPECT_FALSE(inner.has_context<int>());
  EXPECT_EQ(inner.use_context<int>(), nullptr);

  // Being created while `inner` is current gives a detached scope no link to it, so the Theme
  // above is out of its reach.
  Scope detached = with_scope(inner, [] { return Scope::new_detached(); });
  EXPECT_FALSE(detached.has_context<Theme>());
  detached.dispose();
}

TEST_F(Scopes, ASecondValueOfOneTypeReplacesTheFirst) {
  auto first = std::make_shared<int>(1);
  std::weak_ptr<int> watch = first;
  Scope inner = Scope::new_child();
  // The move leaves the scope as the only owner of the 1, so `watch` expires exactly when the
  // scope lets go of it. A shared context and a plain value of the same type take the same place,
  // which is why the 2 pushes it out.
  inner.provide_shared_context(std::move(first));
  inner.provide_context(2);
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(*inner.use_context<int>(), 2);
}

TEST_F(Scopes, InterfaceContextsAreSharedObjects) {
  struct Clock {
    virtual ~Clock() = default;
    virtual int now() const = 0;
  };
  struct Fixed : Clock {
    int now() const override { return 42; }
  };
  auto clock = std::make_shared<Fixed>();
  // The explicit `Clock` files the object under the interface, the type the lookup asks for.
  // Comparing addresses shows that the very same object comes back, not a copy.
  scope().provide_shared_context<Clock>(clock);
  EXPECT_EQ(Scope::new_child().use_context<Clock>().get(), clock.get());
}

TEST_F(Scopes, OperationsOnADeadScopeAreHarmless) {
  Scope dead = Scope::new_child();
  dead.dispose();
  auto dropped = std::make_shared<int>(0);
  std::weak_ptr<int> watch = dropped;
  bool ran = false;
  // The closure takes over the only owning pointer, so `watch` tells whether the closure itself
  // was destroyed, while `ran` tells whether it was called.
  dead.on_cleanup([&ran, keep = std::move(dropped)] { ran = true; });
  dead.provide_context(3);
  // A clean-up that had been stored after the first disposal would get its chance to run here.
  dead.dispose();
  EXPECT_FALSE(ran);
  EXPECT_TRUE(watch.expired()) << "the clean-up was dropped uncalled";
  EXPECT_FALSE(dead.has_context<int>());
  EXPECT_EQ(dead.use_context<int>(), nullptr);
}

TEST_F(Scopes, WithScopeRestoresTheCurrentScopeAfterAFault) {
  Scope other = Scope::new_child();
  EXPECT_EQ(fault_of([&] {
              with_scope(other, [&] {
                EXPECT_EQ(Scope::current(), other);
                orv::panic("stop");
              });
            }),
            "stop");
  EXPECT_EQ(Scope::current(), scope());
  // A fault does not spoil `other` for later use: it can be made current again, and `new_child`
  // takes the current scope as parent.
  auto made = with_scope(other, [] { return Scope::new_child(); });
  EXPECT_EQ(rt().scope(made.id())->parent, other.id());
}

// A faulting clean-up, the scope's own or a child's, passes to the caller
// only after the rest of the disposal: later clean-ups still run, and no
// scope or effect of the tree is left alive.
TEST_F(Scopes, AFaultingCleanupStillLetsTheDisposalFinish) {
  auto source = Signal<int>::create(0);
  Scope parent = Scope::new_child();
  Scope first = Scope::new_child_of(parent);
  Scope second = Scope::new_child_of(parent);
  std::vector<std::string> ran;
  int runs = 0;
  // Two clean-ups fault, this one and the parent's first. The caller gets only the earlier one,
  // "first fails"; "parent fails" is not reported.
  first.on_cleanup([&] { orv::panic("first fails"); });
  second.on_cleanup([&] { ran.push_back("second"); });
  parent.on_cleanup([&] { orv::panic("parent fails"); });
  parent.on_cleanup([&] { ran.push_back("parent"); });
  // The effect belongs to `parent`, which is current here, and runs once on creation, so `runs` is
  // 1 before the disposal.
  with_scope(parent, [&] { Effect::create([&] { source.get(), ++runs; }); });
  EXPECT_EQ(fault_of([&] { parent.dispose(); }), "first fails");
  EXPECT_EQ(ran, (std::vector<std::string>{"second", "parent"}));
  EXPECT_FALSE(parent.is_alive());
  EXPECT_FALSE(second.is_alive());
  // An effect that had survived would be woken by this write and bring `runs` to 2.
  source.set(1);
  rt().drain();
  EXPECT_EQ(runs, 1) << "the parent's effect went with it";
}

TEST_F(Scopes, CleanupsMayDisposeAndCreateFreely) {
  Scope a = Scope::new_child();
  Scope b = Scope::new_child();
  a.on_cleanup([&] {
    // This disposal is nested in that of `a`, and both scopes are children of the same parent, so
    // its list of children changes while a disposal is under way.
    b.dispose();
    Signal<int>::create(1);
    Scope::new_child().dispose();
  });
  a.dispose();
  EXPECT_FALSE(b.is_alive());
}

// A clean-up that runs while the parent still disposes its children may
// make a new child of that parent (here the parent is current, as when the
// disposal started from its own effect). The new child goes with the
// parent, before the parent's clean-ups, instead of living on without it.
TEST_F(Scopes, AChildMadeDuringTheParentsDisposalGoesWithIt) {
  // The two rounds differ in how deep the clean-up sits below `parent`: one level for "child", two
  // for "grandchild".
  for (const char* maker : {"child", "grandchild"}) {
    SCOPED_TRACE(maker);
    auto source = Signal<int>::create(0);
    Scope parent = Scope::new_child();
    Scope child = Scope::new_child_of(parent);
    Scope grandchild = Scope::new_child_of(child);
    // Declared out here so that the checks can still reach the scope that the clean-up creates.
    Scope late;
    std::vector<std::string> log;
    int runs = 0;
    (std::string(maker) == "child" ? child : grandchild).on_cleanup([&] {
      late = with_scope(parent, [] { return Scope::new_child(); });
      with_scope(late, [&] { Effect::create([&] { source.get(), ++runs; }); });
      late.on_cleanup([&] { log.push_back("late"); });
    });
    parent.on_cleanup([&] { log.push_back("parent"); });
    parent.dispose();
    EXPECT_FALSE(late.is_alive());
    // "late" before "parent" shows that the new child was disposed before the parent's own
    // clean-ups began, not after them.
    EXPECT_EQ(log, (std::vector<std::string>{"late", "parent"}));
    source.set(1);
    rt().drain();
    EXPECT_EQ(runs, 1) << "the new child's effect went with it";
  }
}

}  // namespace
}  // namespace orv_reactive::testing
