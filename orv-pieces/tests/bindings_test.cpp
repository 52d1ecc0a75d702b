/*
 * Checks the effects that carry signal values to views, and the sources that read and write
 * through signals: when an effect applies, what counts as a change, and which reads subscribe.
 * Each test body or table case runs on a fresh thread, since shell state belongs to the thread.
 * Most writes go through PieceHarness::write, which batches them, so the effects have finished
 * before the next line checks. Only the first test builds a tree; the others use just that static
 * method.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "orv/base/panic.hpp"
#include "orv/pieces/bind_effect.hpp"
#include "orv/pieces/contexts.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/sources/bound_value.hpp"
#include "orv/pieces/sources/key_set_source.hpp"
#include "orv/pieces/sources/signal_callback.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/scope.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces {
namespace {

using orv_core::tree::LabelUpdate;
using orv_reactive::Effect;
using orv_reactive::Scope;
using orv_reactive::Signal;
using sources::KeySet;
using sources::SharedKeySetSource;
using sources::TextSource;
using testing::on_fresh_thread;
using testing::PieceHarness;

// Updates that change something other than the text are skipped, so an empty result does not prove
// that no update came. The first test therefore also checks the raw count.
std::vector<std::string> texts_of(const std::vector<LabelUpdate>& updates) {
  std::vector<std::string> out;
  for (const LabelUpdate& update : updates)
    if (auto* text = std::get_if<LabelUpdate::Text>(&update.change)) out.push_back(text->text);
  return out;
}

TEST(Bindings, ABatchOfWritesGivesOneUpdateAndAnEqualValueNone) {
  on_fresh_thread([] {
    PieceHarness h;
    auto text = Signal<std::string>::create("start");
    const NodeId label =
        h.build(leaves::LabelPiece(TextSource::computed([text] { return text.get(); })));
    // The effect waits for the end of the batch and sees only the last of the 1000 values. "start"
    // is missing from the updates because the label was built with it.
    orv_reactive::batch([&] {
      for (int i = 0; i < 1000; ++i) text.set("write " + std::to_string(i));
    });
    EXPECT_EQ(texts_of(h.label_updates(label)), std::vector<std::string>{"write 999"});
    PieceHarness::write(text, std::string("write 999"));
    EXPECT_EQ(h.label_updates(label).size(), 1u) << "the same bytes in a new string change nothing";
  });
}

TEST(Bindings, SeedDecidesTheFirstRunAndANaNIsAppliedOnEveryRun) {
  struct Case {
    const char* name;
    // The value taken as already applied. Without one, the first run has nothing to compare with
    // and applies.
    std::optional<double> seed;
    std::vector<double> writes;
    // Counts every apply, including one made while the effect is created.
    int applies;
  };
  // NaN compares unequal even to itself, so the three NaN writes in the last case give three
  // applies, where repeated writes of 1.0 give none.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"seeded with the built value: nothing at creation", 1.0, {}, 0},
      {"never applied: the first run applies", std::nullopt, {}, 1},
      {"seeded, then a change", 1.0, {2.0}, 1},
      {"seeded, then the same value", 1.0, {1.0, 1.0}, 0},
      {"a NaN is never equal", 1.0, {nan, nan, nan}, 3},
  };
  for (const Case& c : cases) {
    // The case and the counter can be captured by reference because on_fresh_thread joins before
    // it returns.
    on_fresh_thread([&] {
      auto value = Signal<double>::create(1.0);
      int applies = 0;
      // The signal starts at 1.0. Seeded with 1.0, creation applies nothing and a write of 2.0
      // gives one apply; without a seed, creation alone gives one.
      bind_effect<double>([value] { return value.get(); }, [&](double) { ++applies; }, c.seed);
      for (double v : c.writes) PieceHarness::write(value, v);
      EXPECT_EQ(applies, c.applies) << c.name;
    });
  }
}

TEST(Bindings, AnApplyThatFaultsKeepsTheValueAppliedBefore) {
  on_fresh_thread([] {
    auto value = Signal<int>::create(0);
    std::vector<int> applied;
    bool fault = false;
    // With no seed the effect applies 0 at creation, which is the first entry expected below.
    bind_effect<int>([value] { return value.get(); },
                     [&](int v) {
                       if (fault) orv::panic("apply fault");
                       applied.push_back(v);
                     },
                     std::nullopt);
    fault = true;
    // The panic in the apply comes out of the write that triggered it. The effect survives and
    // runs again for the later writes.
    EXPECT_THROW(PieceHarness::write(value, 1), orv::Panic);
    fault = false;
    PieceHarness::write(value, 2);
    PieceHarness::write(value, 0);
    EXPECT_EQ(applied, (std::vector<int>{0, 2, 0})) << "0 was the last value really applied";
  });
}

TEST(Bindings, LateEffectsRunAfterTheNormalOnesOfTheSameRound) {
  on_fresh_thread([] {
    auto value = Signal<int>::create(0);
    std::vector<std::string> log;
    // The late effect is created first, so running in order of creation would give "late" before
    // "normal" and fail the test.
    bind_effect<int>([value] { return value.get(); }, [&](int) { log.push_back("late"); },
                     std::nullopt, EffectOrder::late);
    bind_effect<int>([value] { return value.get(); }, [&](int) { log.push_back("normal"); },
                     std::nullopt);
    // Both effects also applied at creation, having no seed; only the round caused by the write
    // below is of interest.
    log.clear();
    PieceHarness::write(value, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"normal", "late"}));
  });
}

// A key set over a signal that counts its replacements.
struct CountingKeySet final : sources::KeySetSource {
  explicit CountingKeySet(Signal<KeySet> keys) : keys(keys) {}
  // Reads with tracking, so an effect that calls it depends on the set; the untracked form below
  // makes no such dependency.
  KeySet current() const override { return keys.get(); }
  KeySet current_untracked() const override { return keys.get_untracked(); }
  void replace(KeySet set) const override {
    // The copy is recorded before the set is moved into the signal. The list is mutable because
    // the interface makes replace const.
    replaced.push_back(set);
    keys.set(std::move(set));
  }
  Signal<KeySet> keys;
  mutable std::vector<KeySet> replaced;
};

TEST(Bindings, WatchAndKeySetEdgeCases) {
  struct Case {
    const char* name;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"a watch's first run only records",
       [] {
         auto value = Signal<int>::create(1);
         std::vector<int> seen;
         // The first run takes 1 as its baseline without calling the handler, so the equal write
         // is ignored and only 2 and 3 are seen.
         watch_effect<int>([value] { return value.get(); }, [&](int v) { seen.push_back(v); },
                           EffectOrder::late);
         EXPECT_TRUE(seen.empty());
         PieceHarness::write(value, 1);
         EXPECT_TRUE(seen.empty()) << "a write of the current value changes nothing";
         PieceHarness::write(value, 2);
         PieceHarness::write(value, 3);
         EXPECT_EQ(seen, (std::vector<int>{2, 3}));
       }},
      {"a watch seeded with the value its caller used acts at once when it moved on",
       [] {
         auto value = Signal<int>::create(2);
         std::vector<int> seen;
         // The last argument is the value the caller already used. The signal holds 2 and the seed
         // is 1, so the handler runs during creation.
         watch_effect<int>([value] { return value.get(); }, [&](int v) { seen.push_back(v); },
                           EffectOrder::late, 1);
         EXPECT_EQ(seen, std::vector<int>{2});
       }},
      {"a watch's handler is untracked",
       [] {
         auto value = Signal<int>::create(0);
         auto other = Signal<int>::create(0);
         int runs = 0;
         // The reading function counts the runs: one at creation and one for the write to value. A
         // tracked read of other in the handler would make it three.
         watch_effect<int>([&, value] { ++runs; return value.get(); }, [other](int) { other.get(); },
                           EffectOrder::normal);
         PieceHarness::write(value, 1);
         PieceHarness::write(other, 1);
         EXPECT_EQ(runs, 2) << "the handler's read made no dependency";
       }},
      {"contains follows the set, not the holding signal",
       [] {
         auto keys = Signal<KeySet>::create(KeySet{"paris"});
         auto holder = Signal<SharedKeySetSource>::create(sources::signal_key_set_source(keys));
         std::vector<bool> seen;
         Effect::create([&] { seen.push_back(sources::key_set_source_contains(holder, "rome")); });
         PieceHarness::write(keys, KeySet{"paris", "rome"});
         // This puts a new source over the same keys into the holder. If the holder were tracked,
         // the effect would run a third time and add another true.
         PieceHarness::write(holder, sources::signal_key_set_source(keys));
         EXPECT_EQ(seen, (std::vector<bool>{false, true}));
       }},
      {"expanding a member already in the set replaces it with an equal set",
       [] {
         auto source = std::make_shared<CountingKeySet>(Signal<KeySet>::create(KeySet{"a"}));
         auto holder = Signal<SharedKeySetSource>::create(source);
         // The replacement is made even though "a" is already a member; the source does not filter
         // out equal sets.
         sources::key_set_source_set_member(holder, true, "a");
         EXPECT_EQ(source->replaced, std::vector<KeySet>{KeySet{"a"}});
         sources::key_set_source_set_member(holder, false, "missing");
         EXPECT_EQ(source->replaced.back(), KeySet{"a"}) << "removing an absent key changes nothing";
       }},
      {"a sidebar section closed joins the collapsed set, opened leaves it",
       [] {
         auto keys = Signal<KeySet>::create(KeySet{});
         auto holder = Signal<SharedKeySetSource>::create(sources::signal_key_set_source(keys));
         // The flag is the reverse of membership: false puts the key into the set and true takes
         // it out.
         sources::key_set_source_set_absent(holder, false, "trips");
         EXPECT_EQ(keys.get_untracked(), KeySet{"trips"});
         sources::key_set_source_set_absent(holder, true, "trips");
         EXPECT_EQ(keys.get_untracked(), KeySet{});
       }},
      {"a write through the set does not subscribe its writer",
       [] {
         auto keys = Signal<KeySet>::create(KeySet{});
         auto holder = Signal<SharedKeySetSource>::create(sources::signal_key_set_source(keys));
         int runs = 0;
         Effect::create([&] {
           ++runs;
           orv_reactive::untrack([] {});
           // Only the first run writes, so a wrongly made dependency would show up as a higher
           // count and not as an endless loop.
           if (runs == 1) sources::key_set_source_set_member(holder, true, "x");
         });
         // Had set_member read the current set with tracking, this write would run the effect
         // again.
         PieceHarness::write(keys, KeySet{"y"});
         EXPECT_EQ(runs, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    on_fresh_thread(c.check);
  }
}

TEST(Bindings, TwoWayWritesAndBoundValuesWriteOnlyADifferentValue) {
  on_fresh_thread([] {
    auto flag = Signal<bool>::create(false);
    // One run comes from creation and one from the write of true. The write of false finds an
    // equal value, returns false and wakes nothing.
    int runs = 0;
    Effect::create([&] { flag.get(); ++runs; });
    EXPECT_FALSE(orv_reactive::batch([&] { return sources::write_if_different(flag, false); }));
    EXPECT_TRUE(orv_reactive::batch([&] { return sources::write_if_different(flag, true); }));
    EXPECT_EQ(runs, 2);

    auto zoom = Signal<double>::create(1.0);
    // The holder carries a bound value over zoom, so the accepted 2.0 must arrive in zoom itself.
    auto holder = Signal<sources::SharedBoundValue<double>>::create(
        sources::BoundValue<double>::of(zoom));
    EXPECT_FALSE(sources::set_if_changed(holder, 1.0));
    EXPECT_TRUE(sources::set_if_changed(holder, 2.0));
    EXPECT_EQ(zoom.get_untracked(), 2.0);
    // Puts a NaN in place first, so that the next call compares NaN with NaN and still reports a
    // write.
    PieceHarness::write(zoom, std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(sources::set_if_changed(holder, std::numeric_limits<double>::quiet_NaN()))
        << "a NaN always differs";

    const Scope gone = Scope::new_child();
    // The signal belongs to the scope it was created in, so disposing that scope ends it while the
    // handle dead stays usable as an argument. The write still returns true.
    auto dead = orv_reactive::with_scope(gone, [] { return Signal<int>::create(1); });
    gone.dispose();
    EXPECT_TRUE(sources::write_if_different(dead, 2)) << "recorded and ignored, not a fault";
  });
}

TEST(Bindings, ASignalHeldCallbackIsReadUntrackedAndCalledTracked) {
  on_fresh_thread([] {
    using Provider = sources::SharedCallback<int(int)>;
    auto base = Signal<int>::create(10);
    auto holder = Signal<Provider>::create(
        std::make_shared<const std::function<int(int)>>([base](int x) { return base.get() + x; }));
    std::vector<int> seen;
    // The first call gives 10 + 1 = 11 and subscribes the effect to base, through the callback's
    // own read, but not to the holder.
    Effect::create([&] { seen.push_back(sources::invoke_signal_callback(holder, 1)); });
    PieceHarness::write(holder, Provider(std::make_shared<const std::function<int(int)>>(
                                    [](int x) { return x; })));
    // The effect runs again because of the old callback's read of base, but it calls the new one,
    // which returns its argument: 1 and not 21.
    PieceHarness::write(base, 20);
    EXPECT_EQ(seen, (std::vector<int>{11, 1}))
        << "replacing the callback re-ran nothing; what the old one read did, with the new one";

    const Scope gone = Scope::new_child();
    auto dead = orv_reactive::with_scope(gone, [] { return Signal<Provider>::create(nullptr); });
    gone.dispose();
    // The try form answers with an empty optional when the holder's scope is gone.
    EXPECT_EQ(sources::try_invoke_signal_callback(dead, 1), std::nullopt);
  });
}

TEST(Bindings, TheFirstFieldOfARowClaimsItsLabelAndTheSecondFindsItClaimed) {
  on_fresh_thread([] {
    EXPECT_EQ(claim_field_label(), std::nullopt) << "no row";
    const Scope row = Scope::new_child();
    orv_reactive::with_scope(row, [] {
      // The label is provided in the row's scope and found from the child scope of the field.
      provide_field_label(TextSource("Name"));
      const Scope field = Scope::new_child();
      orv_reactive::with_scope(field, [] {
        std::optional<TextSource> first = claim_field_label();
        // ASSERT_TRUE returns from this lambda only; it keeps the line below from reading an empty
        // optional.
        ASSERT_TRUE(first);
        EXPECT_EQ(first->get_untracked(), "Name");
      });
      // The claim made in the field's scope counts for the whole row, so asking from the row
      // itself finds nothing left.
      EXPECT_EQ(claim_field_label(), std::nullopt);
    });
  });
}

}  // namespace
}  // namespace orv_pieces
