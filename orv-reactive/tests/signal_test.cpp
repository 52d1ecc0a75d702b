// Reads and writes of signals and triggers, with their faults.

#include <set>
#include <string>
#include <vector>

#include "orv/reactive/faults.hpp"
#include "reactive_fixture.hpp"

namespace orv_reactive::testing {
namespace {

using Signals = ReactiveTest;

// The tests compare the whole text for equality, so any change of wording has to be made here too.
// The same message is expected for a write inside `with`, inside `try_with` and inside the
// signal's own `update`.
constexpr std::string_view kSignalWriteDuringRead =
    "orv-reactive: wrote to a Signal while a with()/try_with() read of it is still in flight — the "
    "write would be lost. Finish the read closure first (copy the value out with get()) and write "
    "after it returns.";

// Also the expected text where the node exists but holds another type or no value, since such
// reads fault in the same words.
std::string disposed_text(const SourceLocation& at) {
  return "orv-reactive: read of disposed Signal created at " + format_location(at) +
         " (use try_with in closures that can outlive their scope)";
}

// Counts the runs of an effect over `read`, first run excluded.
template <class Read>
int* count_runs(Read read) {
  // Starting at -1 makes the run on creation bring the count to 0. The counter is on the heap
  // because the effect outlives this call; the scope current at the call frees it, so the pointer
  // must not be used after that scope is disposed.
  auto* runs = new int(-1);
  Effect::create([runs, read] {
    read();
    ++*runs;
  });
  Scope::current().on_cleanup([runs] { delete runs; });
  return runs;
}

TEST_F(Signals, ReadsOfADisposedSignalFaultNamingWhereItWasCreated) {
  Scope inner = Scope::new_child();
  // The location is captured once and passed to `create`, so the test knows exactly which place
  // the fault has to name.
  SourceLocation here = SourceLocation::current();
  auto flag = with_scope(inner, [&] { return Signal<bool>::create(true, here); });
  inner.dispose();
  EXPECT_EQ(format_location(here), std::string(here.file_name()) + ":" + std::to_string(here.line()) +
                                       ":" + std::to_string(here.column()));
  EXPECT_EQ(fault_of([&] { flag.get(); }), disposed_text(here));
  EXPECT_EQ(fault_of([&] { flag.get_untracked(); }), disposed_text(here));
  EXPECT_EQ(fault_of([&] { flag.with([](bool) {}); }), disposed_text(here));
  EXPECT_EQ(fault_of([&] { flag.with_untracked([](bool) {}); }), disposed_text(here));
  // The `try_` forms report the missing signal through an empty result instead of a fault.
  EXPECT_EQ(flag.try_get(), std::nullopt);
  EXPECT_FALSE(flag.try_with([](bool) {}));
  EXPECT_EQ(rt().observer_depth(), 0u) << "the untracked read pops its observer on the fault";
  flag.set(false);  // ignored, no fault
}

TEST_F(Signals, ReadOfAnotherValueTypeFaultsLikeADisposedOne) {
  auto number = Signal<int>::create(4);
  // `from_id` builds a handle of any value type for an existing node; the mismatch with the stored
  // int only shows when the handle reads.
  auto as_text = Signal<std::string>::from_id(number.id(), number.created_at());
  EXPECT_EQ(fault_of([&] { as_text.get(); }), disposed_text(number.created_at()));
  EXPECT_EQ(as_text.try_get(), std::nullopt);
}

// Every node holds a cell, of no type when the node has no value: such a
// node (an effect, a memo whose scope was gone before it computed) reads as
// a gone one, through either kind of handle, and takes no writes.
TEST_F(Signals, NodesWithoutValueReadAsGone) {
  const SourceLocation here = SourceLocation::current();
  const std::string disposed_memo = "orv-reactive: read of disposed Memo created at " + format_location(here);
  Scope gone = Scope::new_child();
  gone.dispose();
  // The memo is created with a dead scope current, so its handle names a node without a value.
  auto orphan = with_scope(gone, [] { return Memo<int>::create([] { return 1; }); });
  auto read_by_effect = Signal<int>::create(0);
  Effect effect = Effect::create([=] { read_by_effect.get(); });
  for (ReactiveId id : {effect.id(), orphan.id()}) {
    auto as_signal = Signal<int>::from_id(id, here);
    auto as_text = Signal<std::string>::from_id(id, here);
    EXPECT_EQ(fault_of([&] { as_signal.get(); }), disposed_text(here));
    EXPECT_EQ(fault_of([&] { as_text.get(); }), disposed_text(here));
    EXPECT_EQ(as_signal.try_get(), std::nullopt);
    // The kind of handle picks the wording: the same id is reported as a Memo here and as a Signal
    // above.
    EXPECT_EQ(fault_of([&] { Memo<int>::from_id(id, here).get(); }), disposed_memo);
    EXPECT_EQ(fault_of([&] { Memo<std::string>::from_id(id, here).get(); }), disposed_memo);
    as_signal.set(3);
    EXPECT_TRUE(rt().pending().empty()) << "the write is ignored";
  }
  // The memo's own handle names the place where the memo was created, not `here`, which was given
  // only to the handles made with `from_id`.
  EXPECT_EQ(fault_of([&] { orphan.get(); }), "orv-reactive: read of disposed Memo created at " +
                                                  format_location(orphan.created_at()));
  // The ignored writes above did not damage the effect or its subscription: a write to its real
  // source queues it, and it is the only entry.
  read_by_effect.set(1);
  EXPECT_EQ(rt().pending(), std::vector{effect.id()}) << "the effect itself still runs";
}

TEST_F(Signals, WriteOfAnotherValueTypeChangesNothingAndWakesNobody) {
  auto number = Signal<int>::create(4);
  int* runs = count_runs([=] { number.get(); });
  Signal<std::string>::from_id(number.id(), number.created_at()).set("four");
  // Checked before the drain, because a drain would empty the queue and hide a wrongly queued
  // effect.
  EXPECT_TRUE(rt().pending().empty());
  rt().drain();
  EXPECT_EQ(*runs, 0);
  EXPECT_EQ(number.get(), 4);
}

TEST_F(Signals, WhichWritesWakeSubscribers) {
  auto items = Signal<std::vector<int>>::create({1, 2, 3});
  auto keys = Signal<std::set<int>>::create({7});
  int* item_runs = count_runs([=] { items.get(); });
  // A read through `with` subscribes the effect just as `get` does; the result of the closure is
  // not used.
  int* key_runs = count_runs([=] { keys.with([](const std::set<int>& k) { return k.contains(7); }); });

  items.set({1, 2, 3});  // equal value: still a change
  // Draining after each write keeps the counts apart, since several writes before one drain would
  // give a single run.
  rt().drain();
  EXPECT_EQ(*item_runs, 1);
  // Only this form compares: an equal value returns false and wakes nobody, while {1, 2, 4} below
  // returns true and brings the count to 2.
  EXPECT_FALSE(items.set_if_changed({1, 2, 3}));
  rt().drain();
  EXPECT_EQ(*item_runs, 1);
  EXPECT_TRUE(items.set_if_changed({1, 2, 4}));
  rt().drain();
  EXPECT_EQ(*item_runs, 2);
  EXPECT_EQ(items.get_untracked(), (std::vector{1, 2, 4}));

  // `update` does not compare before and after, so even an insert that changes nothing wakes the
  // subscribers.
  keys.update([](std::set<int>& k) { k.insert(7); });  // already present
  rt().drain();
  EXPECT_EQ(*key_runs, 1);
}

TEST_F(Signals, NestedReadsAreAllowedButWritesDuringAReadFault) {
  auto text = Signal<std::string>::create("a");
  std::string nested = text.with([&](const std::string& outer) {
    return text.with([&](const std::string& inner) {
      // Reads are counted rather than flagged: the outer and the inner read make 2, and the signal
      // takes writes again only once both have ended.
      EXPECT_EQ(rt().node(text.id())->value.cell()->read_count(), 2);
      return outer + inner;
    });
  });
  EXPECT_EQ(nested, "aa");
  EXPECT_EQ(fault_of([&] { text.with([&](const std::string&) { text.set("b"); }); }), kSignalWriteDuringRead);
  // The update closure is empty, so it is the attempt to write that faults, not a change of the
  // value.
  EXPECT_EQ(fault_of([&] { text.try_with([&](const std::string&) { text.update([](std::string&) {}); }); }),
            kSignalWriteDuringRead);
  EXPECT_EQ(rt().node(text.id())->value.cell()->read_count(), 0) << "the read is released on the fault";
  // With the read count back at 0, an ordinary write is accepted again.
  text.set("c");
  EXPECT_EQ(text.get(), "c");
}

TEST_F(Signals, ReadInsideItsOwnUpdateFaults) {
  auto count = Signal<int>::create(1);
  const std::string held = "orv-reactive: read of the Signal created at " + format_location(count.created_at()) +
                           " while it is held for writing (inside its own update closure)";
  // The read faults before the addition takes place, so the value is still 1 when it is checked
  // below.
  EXPECT_EQ(fault_of([&] { count.update([&](int& c) { c += count.get(); }); }), held);
  EXPECT_EQ(fault_of([&] { count.update([&](int&) { count.with([](int) {}); }); }), held);
  // The `try_` forms fault here as well: they give an empty result for a signal that is gone, not
  // for one that is held.
  EXPECT_EQ(fault_of([&] { count.update([&](int&) { count.try_get(); }); }), held);
  EXPECT_EQ(fault_of([&] { count.update([&](int&) { count.try_with([](int) {}); }); }), held);
  EXPECT_EQ(count.try_get(), 1) << "the write hold is released on the fault";
  // A write inside the update is reported with the write-during-read text, not with `held`.
  EXPECT_EQ(fault_of([&] { count.update([&](int&) { count.set(3); }); }), kSignalWriteDuringRead);
}

// An update closure that faults after changing a value in place leaves the
// change in the signal, so its dependants must hear of it; a value kept in
// the node is changed through a copy, which the fault drops.
TEST_F(Signals, AnUpdateThatFaultsAfterChangingInPlaceStillNotifies) {
  auto text = Signal<std::string>::create("a");
  auto count = Signal<int>::create(1);
  auto shown = Memo<std::string>::create([=] { return text.get() + std::to_string(count.get()); });
  int* runs = count_runs([=] { shown.get(); });
  // Memo and effect are both up to date at "a1" before the faults, so a later change can only come
  // from the two updates.
  EXPECT_EQ(shown.get(), "a1");

  EXPECT_EQ(fault_of([&] {
              text.update([](std::string& t) {
                // The string is changed in place, so "ab" stays although the closure never
                // finishes.
                t += "b";
                orv::panic("stopped halfway");
              });
            }),
            "stopped halfway");
  EXPECT_EQ(fault_of([&] {
              count.update([](int& c) {
                // The 2 goes into a copy that is dropped with the fault, so the signal keeps 1 and
                // the memo ends at "ab1", not "ab2".
                c = 2;
                orv::panic("stopped halfway");
              });
            }),
            "stopped halfway");
  rt().drain();
  EXPECT_EQ(text.get_untracked(), "ab");
  EXPECT_EQ(count.get_untracked(), 1);
  EXPECT_EQ(shown.get(), "ab1") << "the memo sees the value the signal holds";
  EXPECT_EQ(*runs, 1);
}

TEST_F(Signals, GetSubscribesAndGetUntrackedDoesNot) {
  auto seen = Signal<int>::create(0);
  auto peeked = Signal<int>::create(0);
  int* runs = count_runs([=] {
    seen.get();
    peeked.get_untracked();
  });
  // The effect reads both signals, so only the way of reading can explain why this write causes no
  // run and the one to `seen` does.
  peeked.set(1);
  rt().drain();
  EXPECT_EQ(*runs, 0);
  seen.set(1);
  rt().drain();
  EXPECT_EQ(*runs, 1);
}

TEST_F(Signals, TriggerCountsNotifiesAndWakesTrackers) {
  Trigger trigger = Trigger::create();
  // `track` returns the number of notifies so far, which is 0 for a new trigger.
  EXPECT_EQ(trigger.track(), 0u);
  int* runs = count_runs([=] { trigger.track(); });
  trigger.notify();
  trigger.notify();
  EXPECT_EQ(trigger.track(), 2u);
  rt().drain();
  EXPECT_EQ(*runs, 1) << "two notifies before a drain queue the effect once";
  trigger.notify();
  rt().drain();
  EXPECT_EQ(*runs, 2) << "the effect subscribed again when it ran";
  // The count is an ordinary signal and can be written directly, not only stepped by `notify`.
  trigger.counter().set(10);
  EXPECT_EQ(trigger.counter().get_untracked(), 10u);
}

// `track` reads no value, so not even a write of its counter in progress
// makes it fault.
TEST_F(Signals, TriggerTrackNeverFaults) {
  Scope inner = Scope::new_child();
  Trigger trigger = with_scope(inner, [] { return Trigger::create(); });
  // An empty text from `fault_of` means that nothing faulted. Reading a plain signal inside its
  // own update would fault at this point.
  EXPECT_EQ(fault_of([&] { trigger.counter().update([&](std::uint64_t&) { trigger.track(); }); }), "");
  inner.dispose();
  // A notify after the disposal is ignored, and `track` then returns 0 instead of faulting.
  trigger.notify();
  EXPECT_EQ(trigger.track(), 0u);
}

TEST_F(Signals, DefaultHandleNamesNothing) {
  Signal<int> nothing;
  EXPECT_EQ(nothing.try_get(), std::nullopt);
  // Only the presence of a fault is checked, not its wording.
  EXPECT_NE(fault_of([&] { nothing.get(); }), "");
  // The write is ignored; a fault here would escape and fail the test.
  nothing.set(1);
}

}  // namespace
}  // namespace orv_reactive::testing
