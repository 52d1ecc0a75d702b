// Write → mark → drain against hand-written callbacks doing the same work:
// every benchmark pair computes the same values and feeds the same sink.

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "orv/reactive/reactive.hpp"

namespace {

using namespace orv_reactive;

constexpr int kFanOut = 1000;
constexpr int kChain = 1000;
constexpr int kGrid = 10;

// Builds under a scope of its own and disposes it with the benchmark.
class Graph {
 public:
  Graph() : scope_(Scope::new_child_of(Scope::root())) {}
  ~Graph() { scope_.dispose(); }
  template <class F>
  decltype(auto) build(F&& f) {
    return with_scope(scope_, std::forward<F>(f));
  }

 private:
  Scope scope_;
};

void BM_FanOut_Reactive(benchmark::State& state) {
  Graph graph;
  std::int64_t sink = 0;
  auto source = graph.build([&] {
    auto s = Signal<int>::create(0);
    for (int i = 0; i < kFanOut; ++i) Effect::create([&sink, s] { sink += s.get(); });
    return s;
  });
  Runtime& runtime = Runtime::current();
  int value = 0;
  for (auto _ : state) {
    source.set(++value);
    runtime.drain();
  }
  benchmark::DoNotOptimize(sink);
}

void BM_FanOut_Callbacks(benchmark::State& state) {
  std::int64_t sink = 0;
  int current = 0;
  std::vector<std::function<void()>> subscribers;
  for (int i = 0; i < kFanOut; ++i) subscribers.push_back([&] { sink += current; });
  for (auto _ : state) {
    ++current;
    for (auto& subscriber : subscribers) subscriber();
  }
  benchmark::DoNotOptimize(sink);
}

void BM_MemoChain_Reactive(benchmark::State& state) {
  Graph graph;
  auto [source, last] = graph.build([] {
    auto s = Signal<int>::create(0);
    Memo<int> previous = Memo<int>::create([s] { return s.get() + 1; });
    for (int i = 1; i < kChain; ++i) previous = Memo<int>::create([previous] { return previous.get() + 1; });
    return std::pair(s, previous);
  });
  int value = 0;
  for (auto _ : state) {
    source.set(++value);
    benchmark::DoNotOptimize(last.get());
  }
}

void BM_MemoChain_Callbacks(benchmark::State& state) {
  std::vector<std::function<int(int)>> steps;
  for (int i = 0; i < kChain; ++i) steps.push_back([](int previous) { return previous + 1; });
  std::vector<int> values(kChain);
  int value = 0;
  for (auto _ : state) {
    int current = ++value;
    for (int i = 0; i < kChain; ++i) current = values[i] = steps[i](current);
    benchmark::DoNotOptimize(values.back());
  }
}

// Ten layers of ten memos; each reads two neighbours of the layer above, the
// first layer reads the source, and one effect sums the last layer.
void BM_DiamondGrid_Reactive(benchmark::State& state) {
  Graph graph;
  std::int64_t sink = 0;
  auto source = graph.build([&] {
    auto s = Signal<int>::create(0);
    std::vector<Memo<int>> layer;
    for (int i = 0; i < kGrid; ++i) layer.push_back(Memo<int>::create([s, i] { return s.get() + i; }));
    for (int row = 1; row < kGrid; ++row) {
      std::vector<Memo<int>> next;
      for (int i = 0; i < kGrid; ++i) {
        Memo<int> left = layer[i], right = layer[(i + 1) % kGrid];
        next.push_back(Memo<int>::create([left, right] { return (left.get() + right.get()) & 0xFFFF; }));
      }
      layer = std::move(next);
    }
    Effect::create([&sink, layer] {
      for (const Memo<int>& m : layer) sink += m.get();
    });
    return s;
  });
  Runtime& runtime = Runtime::current();
  int value = 0;
  for (auto _ : state) {
    source.set(++value);
    runtime.drain();
  }
  benchmark::DoNotOptimize(sink);
}

void BM_DiamondGrid_Callbacks(benchmark::State& state) {
  std::int64_t sink = 0;
  std::vector<int> values(kGrid * kGrid);
  int source = 0;
  std::vector<std::function<void()>> nodes;
  for (int i = 0; i < kGrid; ++i) nodes.push_back([&, i] { values[i] = source + i; });
  for (int row = 1; row < kGrid; ++row)
    for (int i = 0; i < kGrid; ++i)
      nodes.push_back([&, row, i] {
        values[row * kGrid + i] =
            (values[(row - 1) * kGrid + i] + values[(row - 1) * kGrid + (i + 1) % kGrid]) & 0xFFFF;
      });
  std::function<void()> effect = [&] {
    for (int i = 0; i < kGrid; ++i) sink += values[(kGrid - 1) * kGrid + i];
  };
  for (auto _ : state) {
    ++source;
    for (auto& node : nodes) node();
    effect();
  }
  benchmark::DoNotOptimize(sink);
}

}  // namespace

BENCHMARK(BM_FanOut_Reactive);
BENCHMARK(BM_FanOut_Callbacks);
BENCHMARK(BM_MemoChain_Reactive);
BENCHMARK(BM_MemoChain_Callbacks);
BENCHMARK(BM_DiamondGrid_Reactive);
BENCHMARK(BM_DiamondGrid_Callbacks);
