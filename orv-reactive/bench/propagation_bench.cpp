// Write → mark → drain against hand-written callbacks doing the same work:
// every benchmark pair computes the same values and feeds the same sink.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <thread>
#include <vector>

#include "orv/reactive/reactive.hpp"

namespace {

// Heap bytes the calling thread holds, as the allocator rounds them.
thread_local std::int64_t t_live_bytes = 0;

}  // namespace

void* operator new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (!p) throw std::bad_alloc();
  t_live_bytes += static_cast<std::int64_t>(malloc_usable_size(p));
  return p;
}
// Where this replacement is inlined into library code, g++ 12 pairs the
// free with the operator new call it sees and reports a mismatch that is
// not there: the matching operator new above allocates with malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
  if (!p) return;
  t_live_bytes -= static_cast<std::int64_t>(malloc_usable_size(p));
  std::free(p);
}
#pragma GCC diagnostic pop
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void* operator new(std::size_t size, std::align_val_t align) {
  const auto alignment = static_cast<std::size_t>(align);
  void* p = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
  if (!p) throw std::bad_alloc();
  t_live_bytes += static_cast<std::int64_t>(malloc_usable_size(p));
  return p;
}
void operator delete(void* p, std::align_val_t) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { operator delete(p); }

namespace {

using namespace orv_reactive;

constexpr int kFanOut = 1000;
constexpr int kChain = 1000;
constexpr int kGrid = 10;
constexpr int kSignals = 100;
constexpr int kReads = 10;
// Effect `e`'s `k`th read: every signal is read by the same number of effects,
// and neighbouring effects share few signals.
constexpr int read_of(int e, int k) { return (e * 37 + k * (kSignals / kReads)) % kSignals; }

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

// Each turn writes the one source and drains what it reaches.
void write_and_drain(benchmark::State& state, Signal<int> source) {
  Runtime& runtime = Runtime::current();
  int value = 0;
  for (auto _ : state) {
    source.set(++value);
    runtime.drain();
  }
}

void BM_FanOut_Reactive(benchmark::State& state) {
  Graph graph;
  std::int64_t sink = 0;
  auto source = graph.build([&] {
    auto s = Signal<int>::create(0);
    for (int i = 0; i < kFanOut; ++i) Effect::create([&sink, s] { sink += s.get(); });
    return s;
  });
  write_and_drain(state, source);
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
  write_and_drain(state, source);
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

// A thousand effects each summing ten of a hundred signals; each turn writes
// one signal, which reaches a hundred effects.
void BM_ScatteredReads_Reactive(benchmark::State& state) {
  Graph graph;
  std::int64_t sink = 0;
  auto signals = graph.build([&] {
    std::vector<Signal<int>> s;
    for (int i = 0; i < kSignals; ++i) s.push_back(Signal<int>::create(i));
    for (int e = 0; e < kFanOut; ++e)
      Effect::create([&sink, &s, e] {
        for (int k = 0; k < kReads; ++k) sink += s[read_of(e, k)].get();
      });
    return s;
  });
  Runtime& runtime = Runtime::current();
  int turn = 0;
  for (auto _ : state) {
    signals[turn % kSignals].set(turn);
    ++turn;
    runtime.drain();
  }
  benchmark::DoNotOptimize(sink);
}

void BM_ScatteredReads_Callbacks(benchmark::State& state) {
  std::int64_t sink = 0;
  std::vector<int> values(kSignals);
  for (int i = 0; i < kSignals; ++i) values[i] = i;
  std::vector<std::vector<std::function<void()>>> subscribers(kSignals);
  for (int e = 0; e < kFanOut; ++e)
    for (int k = 0; k < kReads; ++k)
      subscribers[read_of(e, k)].push_back([&, e] {
        for (int j = 0; j < kReads; ++j) sink += values[read_of(e, j)];
      });
  int turn = 0;
  for (auto _ : state) {
    values[turn % kSignals] = turn;
    for (auto& subscriber : subscribers[turn % kSignals]) subscriber();
    ++turn;
  }
  benchmark::DoNotOptimize(sink);
}

// Heap bytes per node on a fresh thread's runtime: signals alone, then memos
// and effects that each read one of those signals (their links included).
void BM_BytesPerNode(benchmark::State& state) {
  constexpr int kCount = 1000;
  double signal_bytes = 0, memo_bytes = 0, effect_bytes = 0;
  for (auto _ : state) {
    std::thread([&] {
      Runtime::current();  // the runtime itself is not counted
      std::vector<Signal<int>> signals;
      signals.reserve(kCount);
      std::int64_t before = t_live_bytes;
      for (int i = 0; i < kCount; ++i) signals.push_back(Signal<int>::create(i));
      signal_bytes = static_cast<double>(t_live_bytes - before) / kCount;
      std::vector<Memo<int>> memos;
      memos.reserve(kCount);
      before = t_live_bytes;
      for (int i = 0; i < kCount; ++i) {
        memos.push_back(Memo<int>::create([s = signals[i]] { return s.get() + 1; }));
        benchmark::DoNotOptimize(memos.back().get());
      }
      memo_bytes = static_cast<double>(t_live_bytes - before) / kCount;
      std::int64_t sink = 0;
      before = t_live_bytes;
      for (int i = 0; i < kCount; ++i) Effect::create([&sink, s = signals[i]] { sink += s.get(); });
      effect_bytes = static_cast<double>(t_live_bytes - before) / kCount;
      benchmark::DoNotOptimize(sink);
    }).join();
  }
  state.counters["signal_bytes"] = signal_bytes;
  state.counters["memo_bytes"] = memo_bytes;
  state.counters["effect_bytes"] = effect_bytes;
}

}  // namespace

BENCHMARK(BM_FanOut_Reactive);
BENCHMARK(BM_FanOut_Callbacks);
BENCHMARK(BM_MemoChain_Reactive);
BENCHMARK(BM_MemoChain_Callbacks);
BENCHMARK(BM_DiamondGrid_Reactive);
BENCHMARK(BM_DiamondGrid_Callbacks);
BENCHMARK(BM_ScatteredReads_Reactive);
BENCHMARK(BM_ScatteredReads_Callbacks);
BENCHMARK(BM_BytesPerNode)->Iterations(1);
