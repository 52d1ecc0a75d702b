// A binding effect whose value does not change must cost its computation,
// one comparison and the runtime's bookkeeping, and allocate nothing.
// 10,000 labels follow one signal whose text never changes; the baseline
// runs the same computations and comparisons in a plain loop. Both report
// ns per binding run ("ns_per_binding") and allocations per write.

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "alloc_counter.hpp"

#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/reactive.hpp"

namespace {

constexpr int kBoundLabels = 10'000;

// Short enough to stay inside the string's own buffer: the computation
// itself allocates nothing, so every allocation counted is the binding's.
std::string label_text(int value) { return value >= 0 ? "Paris" : "Rome"; }

void report(benchmark::State& state, std::size_t allocated) {
  const double runs = static_cast<double>(state.iterations()) * kBoundLabels;
  state.counters["ns_per_binding"] =
      benchmark::Counter(runs, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_write"] =
      static_cast<double>(allocated) / static_cast<double>(state.iterations());
}

void BM_UnchangedLabelBindings(benchmark::State& state) {
  std::thread([&] {
    orv_pieces::testing::PieceHarness h;
    auto value = orv_reactive::Signal<int>::create(0);
    for (int i = 0; i < kBoundLabels; ++i)
      h.build(orv_pieces::leaves::LabelPiece(
          orv_pieces::sources::TextSource::computed([value] { return label_text(value.get()); })));
    orv_reactive::Runtime& runtime = orv_reactive::Runtime::current();
    // One write first: the runtime's queues reach their working size.
    int written = 0;
    value.set(++written);
    runtime.drain();
    const std::size_t before = bench::allocations();
    for (auto _ : state) {
      value.set(++written);
      runtime.drain();
    }
    report(state, bench::allocations() - before);
    if (!h.label_updates(h.children(h.root).front()).empty())
      state.SkipWithError("an unchanged text reached the node");
  }).join();
}

void BM_SameComputationsInALoop(benchmark::State& state) {
  std::vector<std::function<std::string()>> computations;
  std::vector<std::string> applied(kBoundLabels, label_text(0));
  int current = 0;
  for (int i = 0; i < kBoundLabels; ++i) computations.push_back([&current] { return label_text(current); });
  std::size_t changed = 0;
  const std::size_t before = bench::allocations();
  for (auto _ : state) {
    ++current;
    for (int i = 0; i < kBoundLabels; ++i) {
      std::string text = computations[i]();
      if (text != applied[i]) ++changed;
    }
  }
  report(state, bench::allocations() - before);
  benchmark::DoNotOptimize(changed);
}

BENCHMARK(BM_UnchangedLabelBindings)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SameComputationsInALoop)->Unit(benchmark::kMicrosecond);

}  // namespace
