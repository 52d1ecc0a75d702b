// Random graphs of signals, memos (some with dependencies that switch on a
// value) and effects, written in random order and grown between writes:
// after every drain each effect has seen exactly what a direct evaluation
// gives, and every dependency link is mirrored at its other end.

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "orv/base/scope_guard.hpp"
#include "orv/reactive/reactive.hpp"

namespace orv_reactive {
namespace {

// A derived node: the sum of `inputs`, or of `other_inputs` while the first
// input is odd. Inputs name earlier nodes (signals first, then memos).
struct Derived {
  std::vector<int> inputs;
  std::vector<int> other_inputs;
};

// Memo `m`'s inputs: any earlier nodes, or, half the time, the memo just
// before it alone, read one to three times over, so that chains of memos
// each read by the next one only are common (effects reading into them
// branch them off). Read twice, the value halves its range, so equal
// recomputations stop a chain halfway too.
Derived derived_memo(int signal_count, int m) {
  if (m > 0 && *rc::gen::arbitrary<bool>())
    return Derived{std::vector<int>(*rc::gen::inRange<std::size_t>(1, 4), signal_count + m - 1), {}};
  auto inputs = rc::gen::container<std::vector<int>>(rc::gen::inRange(0, signal_count + m));
  return Derived{*rc::gen::nonEmpty(inputs), *inputs};
}

void expect_links_mirrored(const std::vector<ReactiveId>& ids) {
  Runtime& runtime = Runtime::current();
  for (ReactiveId id : ids) {
    const ReactiveNode* node = runtime.node(id);
    RC_ASSERT(node != nullptr);
    for (std::uint32_t i = 0; node->has_sources() && i < node->sources.size(); ++i) {
      const Link& link = node->sources[i];
      RC_ASSERT(!link.node->removed);
      const Link& back = runtime.node(link.id())->subscribers.at(link.mirror);
      RC_ASSERT(back.id() == id);
      RC_ASSERT(back.mirror == i);
      // Links are packed: the assertion binds references to its operands, so
      // it compares copies of the addresses.
      const ReactiveNode* source = link.node;
      for (std::uint32_t j = 0; j < i; ++j) {
        const ReactiveNode* earlier = node->sources[j].node;
        RC_ASSERT(earlier != source);
      }
    }
    for (std::uint32_t i = 0; node->has_subscribers() && i < node->subscribers.size(); ++i) {
      const Link& link = node->subscribers[i];
      RC_ASSERT(!link.node->removed);
      const Link& back = runtime.node(link.id())->sources.at(link.mirror);
      RC_ASSERT(back.id() == id);
      RC_ASSERT(back.mirror == i);
    }
  }
}

RC_GTEST_PROP(GraphProperty, EffectsSeeDirectEvaluationAndLinksStayMirrored, ()) {
  const int signal_count = *rc::gen::inRange(1, 6);
  const int memo_count = *rc::gen::inRange(0, 8);
  const int effect_count = *rc::gen::inRange(1, 6);
  std::vector<Derived> first_memos, first_effects;
  auto derived = [](int available) {
    auto inputs = rc::gen::container<std::vector<int>>(rc::gen::inRange(0, available));
    return Derived{*rc::gen::nonEmpty(inputs), *inputs};
  };
  for (int m = 0; m < memo_count; ++m) first_memos.push_back(derived_memo(signal_count, m));
  for (int e = 0; e < effect_count; ++e) first_effects.push_back(derived(signal_count + memo_count));

  Scope scope = Scope::new_child_of(Scope::root());
  std::vector<int> model(signal_count);
  std::vector<Signal<int>> signals;
  std::vector<Derived> memos_spec, effects_spec;
  std::vector<Memo<int>> memos;
  std::vector<long> seen;
  std::vector<ReactiveId> ids;

  std::function<int(int)> read = [&](int node) {
    return node < signal_count ? signals[node].get() : memos[node - signal_count].get();
  };
  auto sum_of = [&](const Derived& d, const std::function<int(int)>& value) {
    const auto& inputs = value(d.inputs[0]) % 2 != 0 && !d.other_inputs.empty() ? d.other_inputs : d.inputs;
    long sum = 0;
    for (int input : inputs) sum += value(input);
    return sum;
  };
  // What each effect should have seen, from the model bottom-up.
  auto expect_effects_current = [&] {
    std::vector<int> values = model;
    std::function<int(int)> value = [&](int node) { return values[node]; };
    for (const Derived& memo : memos_spec) values.push_back(static_cast<int>(sum_of(memo, value) & 0xFFFF));
    for (std::size_t e = 0; e < effects_spec.size(); ++e) RC_ASSERT(seen[e] == sum_of(effects_spec[e], value));
  };
  // Memos and effects made after the first ones have run read into what
  // is linked already, as later parts of an application do.
  auto add_memo = [&](Derived inputs) {
    const std::size_t m = memos.size();
    memos_spec.push_back(std::move(inputs));
    memos.push_back(Memo<int>::create([&, m] { return static_cast<int>(sum_of(memos_spec[m], read) & 0xFFFF); }));
    ids.push_back(memos.back().id());
  };
  auto add_effect = [&](Derived inputs) {
    const std::size_t e = effects_spec.size();
    effects_spec.push_back(std::move(inputs));
    seen.push_back(0);
    Effect effect = Effect::create([&, e] { seen[e] = sum_of(effects_spec[e], read); },
                                   *rc::gen::element(EffectOrder::normal, EffectOrder::late));
    ids.push_back(effect.id());
  };

  with_scope(scope, [&] {
    for (int s = 0; s < signal_count; ++s) {
      signals.push_back(Signal<int>::create(0));
      ids.push_back(signals.back().id());
    }
    for (const Derived& memo : first_memos) add_memo(memo);
    for (const Derived& effect : first_effects) add_effect(effect);
  });

  const auto writes = *rc::gen::container<std::vector<std::pair<int, int>>>(
      rc::gen::pair(rc::gen::inRange(0, signal_count), rc::gen::inRange(-3, 4)));
  for (auto [signal, value] : writes) {
    model[signal] = value;
    signals[signal].set(value);
    if (*rc::gen::inRange(0, 8) == 0) {
      with_scope(scope, [&] {
        add_memo(derived_memo(signal_count, static_cast<int>(memos.size())));
        add_effect(Derived{{signal_count + static_cast<int>(memos.size()) - 1}, {}});
      });
    }
    if (*rc::gen::arbitrary<bool>()) continue;  // sometimes several writes per drain
    Runtime::current().drain();
    expect_effects_current();
    expect_links_mirrored(ids);
  }
  Runtime::current().drain();
  expect_effects_current();
  expect_links_mirrored(ids);
  scope.dispose();
  RC_ASSERT(Runtime::current().pending().empty());
}

// What a node read in its last run, with the version each read node had
// then: the writes of a signal, the value changes of a memo.
struct Snapshot {
  std::vector<std::pair<int, long>> reads;  // (node, version)
  bool taken = false;
};

// Batched writes (some of them equal-value `set_if_changed`s, which notify
// nothing) against a model that recomputes everything after each batch: every
// effect runs exactly when a node it read last time was written or changed
// value, and sees the recomputed values; a memo computes at most once per
// batch, and only when something it read last time changed (a memo that
// nobody read for a while may also recompute after its inputs changed and
// changed back, so memos are judged by versions). Memo values wrap
// into a few values, so equal recomputations stop propagation often.
RC_GTEST_PROP(GraphProperty, RunCountsMatchARecomputeEverythingModel, ()) {
  const int signal_count = *rc::gen::inRange(1, 6);
  const int memo_count = *rc::gen::inRange(0, 8);
  const int effect_count = *rc::gen::inRange(1, 6);
  const int node_count = signal_count + memo_count;
  std::vector<Derived> memos_spec, effects_spec;
  auto derived = [](int available) {
    auto inputs = rc::gen::container<std::vector<int>>(rc::gen::inRange(0, available));
    return Derived{*rc::gen::nonEmpty(inputs), *inputs};
  };
  for (int m = 0; m < memo_count; ++m) memos_spec.push_back(derived_memo(signal_count, m));
  for (int e = 0; e < effect_count; ++e) effects_spec.push_back(derived(node_count));

  // The model: signal values and memo values recomputed from them, with the
  // version of each node.
  std::vector<long> model(node_count, 0);
  std::vector<long> versions(node_count, 0);
  // The nodes a derived node reads for given values: its first input, then
  // the inputs chosen by that input's parity.
  auto reads_of = [](const Derived& d, const std::vector<long>& values) {
    std::vector<int> reads{d.inputs[0]};
    const auto& chosen = values[d.inputs[0]] % 2 != 0 && !d.other_inputs.empty() ? d.other_inputs : d.inputs;
    reads.insert(reads.end(), chosen.begin(), chosen.end());
    return reads;
  };
  auto wrap = [](long sum) { return ((sum % 4) + 4) % 4; };
  auto recompute_memos = [&] {
    for (int m = 0; m < memo_count; ++m) {
      std::vector<int> reads = reads_of(memos_spec[m], model);
      long sum = 0;
      for (std::size_t i = 1; i < reads.size(); ++i) sum += model[reads[i]];
      if (std::exchange(model[signal_count + m], wrap(sum)) != wrap(sum)) ++versions[signal_count + m];
    }
  };
  auto snapshot_of = [&](const std::vector<int>& reads) {
    Snapshot snapshot{{}, true};
    for (int node : reads) snapshot.reads.emplace_back(node, versions[node]);
    return snapshot;
  };
  auto changed_since = [&](const Snapshot& snapshot) {
    if (!snapshot.taken) return true;
    for (auto [node, seen] : snapshot.reads)
      if (versions[node] != seen) return true;
    return false;
  };

  Scope scope = Scope::new_child_of(Scope::root());
  std::vector<Signal<int>> signals;
  std::vector<Memo<int>> memos;
  std::vector<Snapshot> memo_seen(memo_count), effect_seen(effect_count);
  std::vector<int> memo_computed_in(memo_count, -1), effect_ran_in(effect_count, -1);
  int batch_number = 0;

  // A run through the runtime: reads every input tracked, checks the values
  // against the model and that the run had cause, then records what it read.
  auto run = [&](const Derived& d, Snapshot& seen, int& ran_in) {
    RC_ASSERT(ran_in != batch_number);  // at most once per batch
    RC_ASSERT(changed_since(seen));
    ran_in = batch_number;
    auto value = [&](int node) -> long {
      return node < signal_count ? signals[node].get() : memos[node - signal_count].get();
    };
    std::vector<long> values = model;
    values[d.inputs[0]] = value(d.inputs[0]);
    RC_ASSERT(values[d.inputs[0]] == model[d.inputs[0]]);
    std::vector<int> reads = reads_of(d, model);
    long sum = 0;
    for (std::size_t i = 1; i < reads.size(); ++i) {
      long read = value(reads[i]);
      RC_ASSERT(read == model[reads[i]]);
      sum += read;
    }
    seen = snapshot_of(reads);
    return sum;
  };

  with_scope(scope, [&] {
    for (int s = 0; s < signal_count; ++s) signals.push_back(Signal<int>::create(0));
    for (int m = 0; m < memo_count; ++m)
      memos.push_back(Memo<int>::create([&, m] {
        return static_cast<int>(wrap(run(memos_spec[m], memo_seen[m], memo_computed_in[m])));
      }));
    recompute_memos();
    for (int e = 0; e < effect_count; ++e)
      Effect::create([&, e] { run(effects_spec[e], effect_seen[e], effect_ran_in[e]); },
                     *rc::gen::element(EffectOrder::normal, EffectOrder::late));
  });

  struct Write {
    int signal;
    int value;
    bool only_if_changed;
  };
  const auto batches = *rc::gen::container<std::vector<std::vector<Write>>>(
      rc::gen::nonEmpty(rc::gen::container<std::vector<Write>>(rc::gen::construct<Write>(
          rc::gen::inRange(0, signal_count), rc::gen::inRange(-3, 4), rc::gen::arbitrary<bool>()))));
  for (const auto& writes_of_batch : batches) {
    ++batch_number;
    // The model first, so that runs inside the batch's drain check against it.
    for (const Write& write : writes_of_batch) {
      if (write.only_if_changed && model[write.signal] == write.value) continue;
      model[write.signal] = write.value;
      ++versions[write.signal];
    }
    recompute_memos();
    std::vector<bool> expected_to_run(effect_count);
    for (int e = 0; e < effect_count; ++e) expected_to_run[e] = changed_since(effect_seen[e]);
    batch([&] {
      for (const Write& write : writes_of_batch) {
        if (write.only_if_changed)
          signals[write.signal].set_if_changed(write.value);
        else
          signals[write.signal].set(write.value);
      }
    });
    for (int e = 0; e < effect_count; ++e) RC_ASSERT((effect_ran_in[e] == batch_number) == expected_to_run[e]);
  }
  scope.dispose();
  RC_ASSERT(Runtime::current().pending().empty());
}

// Effects disposed at any point of a turn (queued, mid-round by another
// effect, or between batches) and new ones created meanwhile: a disposed
// effect never runs again and drops its body at once, every live one ends
// each turn having seen its signals' current sum, and nothing stays queued.
RC_GTEST_PROP(GraphProperty, DisposalsAtAnyPointOfATurnLoseNothing, ()) {
  const int signal_count = *rc::gen::inRange(1, 5);
  struct Tracked {
    Scope scope;
    std::vector<int> reads;
    long seen = 0;
    std::shared_ptr<int> body;  // alive while the effect's body is
    bool disposed = false;
  };
  // A deque: bodies refer to their records while more are added.
  std::deque<Tracked> effects;
  std::vector<Signal<int>> signals;
  std::vector<long> model(signal_count, 0);
  Scope scope = Scope::new_child_of(Scope::root());
  with_scope(scope, [&] {
    for (int s = 0; s < signal_count; ++s) signals.push_back(Signal<int>::create(0));
  });
  auto sum_of = [&](const std::vector<int>& reads) {
    long sum = 0;
    for (int read : reads) sum += model[read];
    return sum;
  };
  auto dispose = [&](std::size_t e) {
    Tracked& effect = effects[e];
    if (effect.disposed) return;
    effect.disposed = true;
    std::weak_ptr<int> body = effect.body;
    effect.body.reset();
    effect.scope.dispose();
    RC_ASSERT(body.expired());
  };
  // Effect `e` reads its signals; when `victim` names another effect, every
  // run after its first disposes that one.
  auto create = [&](std::vector<int> reads, std::optional<std::size_t> victim) {
    const std::size_t e = effects.size();
    effects.push_back({Scope::new_child_of(scope), std::move(reads), 0, std::make_shared<int>(0)});
    with_scope(effects[e].scope, [&] {
      Effect::create([&, e, victim, body = effects[e].body, armed = false]() mutable {
        Tracked& self = effects[e];
        RC_ASSERT(!self.disposed);
        long sum = 0;
        for (int read : self.reads) sum += signals[read].get();
        self.seen = sum;
        if (victim && std::exchange(armed, true)) dispose(*victim);
      });
    });
  };
  const int steps = *rc::gen::inRange(1, 40);
  for (int step = 0; step < steps; ++step) {
    const int action = *rc::gen::inRange(0, 4);
    const auto reads = *rc::gen::nonEmpty(rc::gen::container<std::vector<int>>(rc::gen::inRange(0, signal_count)));
    if (action == 0 || effects.empty()) {
      std::optional<std::size_t> victim;
      if (!effects.empty() && *rc::gen::arbitrary<bool>())
        victim = *rc::gen::inRange<std::size_t>(0, effects.size());
      create(reads, victim);
      continue;
    }
    // A batch of writes, with disposals of queued effects among them and
    // effects created after those.
    batch([&] {
      for (int signal : reads) {
        model[signal] += 1;
        signals[signal].set(static_cast<int>(model[signal]));
        if (action == 1) dispose(*rc::gen::inRange<std::size_t>(0, effects.size()));
        if (action == 2) create({signal}, std::nullopt);
      }
    });
    RC_ASSERT(Runtime::current().pending().empty());
    for (const Tracked& effect : effects)
      if (!effect.disposed) RC_ASSERT(effect.seen == sum_of(effect.reads));
  }
  for (std::size_t e = 0; e < effects.size(); ++e) dispose(e);
  scope.dispose();
  RC_ASSERT(Runtime::current().pending().empty());
}

// A value without equality: every recompute of its memo is a change.
struct Unequal {
  int value;
};

struct CodeFault : std::runtime_error {
  CodeFault() : std::runtime_error("code fault") {}
};

// Memos and effects in random order, each reading earlier nodes; each effect
// writes what it saw into a signal of its own that later nodes may read, so
// that effects feed each other within a drain. Memos and effects fault now
// and then, before or after their reads; after a faulting turn (reset or
// not, as the shell may leave it) every input is written again, and every
// effect must then see what a direct evaluation gives. While nothing faults,
// memos compare their values and effects write only changes, so that equal
// results stop propagation too; with faults, every recompute and write
// passes on, as only then does a new write reach everything behind a fault.
RC_GTEST_PROP(GraphProperty, FaultsAtAnyPointLoseNoLaterWrite, ()) {
  struct Item {
    bool effect;
    Derived reads;  // nodes: inputs first, then items (an effect's signal)
  };
  const int input_count = *rc::gen::inRange(1, 5);
  const int item_count = *rc::gen::inRange(1, 12);
  const bool faults = *rc::gen::arbitrary<bool>();
  const bool reset = *rc::gen::arbitrary<bool>();
  std::vector<Item> items;
  for (int i = 0; i < item_count; ++i) {
    const bool effect = *rc::gen::arbitrary<bool>();
    items.push_back({effect, derived_memo(input_count, i)});
  }

  Runtime& runtime = Runtime::current();
  Scope scope = Scope::new_child_of(Scope::root());
  // A failed assertion inside a run leaves nothing queued for the next case.
  orv::ScopeExit leave([&] {
    runtime.reset_turn_state();
    scope.dispose();
  });
  std::vector<int> model(input_count, 0);
  std::vector<Signal<int>> inputs, written(item_count);
  std::vector<Memo<int>> memos(item_count);
  std::vector<Memo<Unequal>> unequal_memos(item_count);
  std::vector<long> seen(item_count, 0);
  // 1: the next run faults before its reads, 2: after them.
  std::vector<int> armed(item_count, 0);
  auto wrap = [](long sum) { return static_cast<int>(((sum % 7) + 7) % 7); };
  std::function<int(int)> read = [&](int node) {
    if (node < input_count) return inputs[node].get();
    const int i = node - input_count;
    if (items[i].effect) return written[i].get();
    return faults ? unequal_memos[i].get().value : memos[i].get();
  };
  auto sum_of = [&](const Derived& d, const std::function<int(int)>& value) {
    const auto& chosen = value(d.inputs[0]) % 2 != 0 && !d.other_inputs.empty() ? d.other_inputs : d.inputs;
    long sum = 0;
    for (int input : chosen) sum += value(input);
    return sum;
  };
  auto run = [&](int i) {
    const int fault = std::exchange(armed[i], 0);
    if (fault == 1) throw CodeFault();
    const long sum = sum_of(items[i].reads, read);
    if (fault == 2) throw CodeFault();
    return sum;
  };
  auto expect_effects_current = [&] {
    std::vector<int> values = model;
    std::function<int(int)> value = [&](int node) { return values[node]; };
    for (int i = 0; i < item_count; ++i) {
      const long sum = sum_of(items[i].reads, value);
      if (items[i].effect) RC_ASSERT(seen[i] == sum);
      values.push_back(wrap(sum));
    }
  };

  with_scope(scope, [&] {
    for (int s = 0; s < input_count; ++s) inputs.push_back(Signal<int>::create(0));
    for (int i = 0; i < item_count; ++i) {
      if (items[i].effect) {
        written[i] = Signal<int>::create(0);
        Effect::create(
            [&, i] {
              seen[i] = run(i);
              if (faults)
                written[i].set(wrap(seen[i]));
              else
                written[i].set_if_changed(wrap(seen[i]));
            },
            *rc::gen::element(EffectOrder::normal, EffectOrder::late));
      } else if (faults) {
        unequal_memos[i] = Memo<Unequal>::create([&, i] { return Unequal{wrap(run(i))}; });
      } else {
        memos[i] = Memo<int>::create([&, i] { return wrap(run(i)); });
      }
    }
  });
  expect_effects_current();

  const int turns = *rc::gen::inRange(1, 20);
  int again = 100;  // inputs written after a fault, each time new
  for (int turn = 0; turn < turns; ++turn) {
    if (faults && *rc::gen::inRange(0, 3) == 0) {
      const int fault = *rc::gen::inRange(1, 3);
      armed[*rc::gen::inRange(0, item_count)] = fault;
    }
    const auto writes = *rc::gen::container<std::vector<std::pair<int, int>>>(
        rc::gen::pair(rc::gen::inRange(0, input_count), rc::gen::inRange(-3, 4)));
    bool faulted = false;
    try {
      batch([&] {
        for (auto [input, value] : writes) {
          model[input] = value;
          inputs[input].set(value);
        }
      });
    } catch (const CodeFault&) {
      faulted = true;
    }
    std::ranges::fill(armed, 0);
    if (faulted) {
      if (reset) runtime.reset_turn_state();
      batch([&] {
        for (int input = 0; input < input_count; ++input) {
          model[input] = again + input;
          inputs[input].set(again + input);
        }
      });
      again += 10;
    }
    RC_ASSERT(runtime.pending().empty());
    expect_effects_current();
  }
}

}  // namespace
}  // namespace orv_reactive
