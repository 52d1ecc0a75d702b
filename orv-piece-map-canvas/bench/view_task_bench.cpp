// The spawns of one frame: a wide canvas at a deep zoom asks for thousands of
// tiles at once, each fetch a task of the view that waits on the network.
// Each spawn should cost the same however many came before it in the frame.
// Beside them, the floors: the same tasks spawned outside any view, and
// plain pushes of as many ids onto a vector.

#include <benchmark/benchmark.h>

#include <vector>

#include "orv/piece_map_canvas/view/loading.hpp"

namespace {

using namespace orv_piece_map_canvas::view;

// A wait the network never answers, as a fetch in flight.
struct Stalled {
  orv_async::Poll<int> poll(const orv_async::Waker&) { return orv_async::pending; }
};

Async<TaskEnd> waiting_fetch() {
  co_await Stalled{};
  co_return orv_core::shell::done;
}

// Seconds per spawn, whatever the number of spawns per iteration.
void count_spawns(benchmark::State& bench, std::int64_t spawns) {
  bench.counters["per_spawn"] = benchmark::Counter(static_cast<double>(bench.iterations() * spawns),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ViewTaskSpawns(benchmark::State& bench) {
  const auto state = orv_piece_map::MapState::create(10, 50, 11);
  const auto view = MapView::create(MapViewOptions::create(state), orv_core::tree::NodeId::null());
  for (auto _ : bench) {
    for (std::int64_t i = 0; i < bench.range(0); ++i) spawn_view_task(*view, waiting_fetch());
    cancel_view_tasks(*view);
  }
  count_spawns(bench, bench.range(0));
}
BENCHMARK(BM_ViewTaskSpawns)->Arg(100)->Arg(10'000);

void BM_MapTaskSpawns(benchmark::State& bench) {
  std::vector<std::uint64_t> ids;
  for (auto _ : bench) {
    for (std::int64_t i = 0; i < bench.range(0); ++i) ids.push_back(spawn_map_task(waiting_fetch()));
    for (const std::uint64_t id : ids) orv_core::shell::cancel_task(id);
    ids.clear();
  }
  count_spawns(bench, bench.range(0));
}
BENCHMARK(BM_MapTaskSpawns)->Arg(100)->Arg(10'000);

void BM_VectorPushes(benchmark::State& bench) {
  for (auto _ : bench) {
    std::vector<std::uint64_t> ids;
    for (std::int64_t i = 0; i < bench.range(0); ++i) ids.push_back(static_cast<std::uint64_t>(i) + 1);
    benchmark::DoNotOptimize(ids.data());
  }
  count_spawns(bench, bench.range(0));
}
BENCHMARK(BM_VectorPushes)->Arg(100)->Arg(10'000);

}  // namespace
