// Random graphs of signals, memos (some with dependencies that switch on a
// value) and effects, written in random order: after every drain each effect
// has seen exactly what a direct evaluation gives, and every dependency link
// is mirrored at its other end.

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <functional>
#include <vector>

#include "orv/reactive/reactive.hpp"

namespace orv_reactive {
namespace {

// A derived node: the sum of `inputs`, or of `other_inputs` while the first
// input is odd. Inputs name earlier nodes (signals first, then memos).
struct Derived {
  std::vector<int> inputs;
  std::vector<int> other_inputs;
};

void expect_links_mirrored(const std::vector<ReactiveId>& ids) {
  Runtime& runtime = Runtime::current();
  for (ReactiveId id : ids) {
    const ReactiveNode* node = runtime.node(id);
    RC_ASSERT(node != nullptr);
    for (std::uint32_t i = 0; i < node->sources.size(); ++i) {
      const Link& link = node->sources[i];
      const Link& back = runtime.node(link.node)->subscribers.at(link.mirror);
      RC_ASSERT(back.node == id);
      RC_ASSERT(back.mirror == i);
      for (std::uint32_t j = 0; j < i; ++j) RC_ASSERT(node->sources[j].node != link.node);
    }
    for (std::uint32_t i = 0; i < node->subscribers.size(); ++i) {
      const Link& link = node->subscribers[i];
      const Link& back = runtime.node(link.node)->sources.at(link.mirror);
      RC_ASSERT(back.node == id);
      RC_ASSERT(back.mirror == i);
    }
  }
}

RC_GTEST_PROP(GraphProperty, EffectsSeeDirectEvaluationAndLinksStayMirrored, ()) {
  const int signal_count = *rc::gen::inRange(1, 6);
  const int memo_count = *rc::gen::inRange(0, 8);
  const int effect_count = *rc::gen::inRange(1, 6);
  std::vector<Derived> memos_spec, effects_spec;
  auto derived = [](int available) {
    auto inputs = rc::gen::container<std::vector<int>>(rc::gen::inRange(0, available));
    return Derived{*rc::gen::nonEmpty(inputs), *inputs};
  };
  for (int m = 0; m < memo_count; ++m) memos_spec.push_back(derived(signal_count + m));
  for (int e = 0; e < effect_count; ++e) effects_spec.push_back(derived(signal_count + memo_count));

  Scope scope = Scope::new_child_of(Scope::root());
  std::vector<int> model(signal_count);
  std::vector<Signal<int>> signals;
  std::vector<Memo<int>> memos;
  std::vector<long> seen(effect_count);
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
    for (int e = 0; e < effect_count; ++e) RC_ASSERT(seen[e] == sum_of(effects_spec[e], value));
  };

  with_scope(scope, [&] {
    for (int s = 0; s < signal_count; ++s) {
      signals.push_back(Signal<int>::create(0));
      ids.push_back(signals.back().id());
    }
    for (int m = 0; m < memo_count; ++m) {
      memos.push_back(Memo<int>::create([&, m] { return static_cast<int>(sum_of(memos_spec[m], read) & 0xFFFF); }));
      ids.push_back(memos.back().id());
    }
    for (int e = 0; e < effect_count; ++e) {
      Effect effect = Effect::create([&, e] { seen[e] = sum_of(effects_spec[e], read); },
                                     *rc::gen::element(EffectOrder::normal, EffectOrder::late));
      ids.push_back(effect.id());
    }
  });

  const auto writes = *rc::gen::container<std::vector<std::pair<int, int>>>(
      rc::gen::pair(rc::gen::inRange(0, signal_count), rc::gen::inRange(-3, 4)));
  for (auto [signal, value] : writes) {
    model[signal] = value;
    signals[signal].set(value);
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

}  // namespace
}  // namespace orv_reactive
