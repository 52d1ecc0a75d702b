// A cache hit of the text measurement cache against a plain map lookup with
// a key built beforehand (`ratio`, measured in the same benchmark): the hit
// composes nothing, copies no text and allocates nothing.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>
#include <unordered_map>

#include "orv/core/shell/tree_access.hpp"
#include "orv/core/text/text_measure_cache.hpp"
#include "orv/core/tree/tree.hpp"
#include "orv/testing/fake_backend.hpp"

namespace {

using orv_core::text::TextFont;

void BM_TextCacheHit(benchmark::State& state) {
  auto backend = std::make_unique<orv::testing::FakeBackend>();
  backend->text_measurer = [](std::string_view, double) { return std::optional(orv_spec::TextMetrics{}); };
  const orv_core::NativeHandle view = backend->make_root_view();
  orv_core::shell::install_tree(std::make_unique<orv_core::tree::Tree>(std::move(backend), view, 800, 600));
  const TextFont font{"Segoe UI", 0, 3};
  orv_core::text::measure_text_cached("Lisbon — Porto", 13, font);
  using Clock = std::chrono::steady_clock;
  const auto hits_start = Clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(orv_core::text::measure_text_cached("Lisbon — Porto", 13, font));
  const auto plain_start = Clock::now();

  // The baseline, as many times, right after: a plain map lookup by the
  // key text built beforehand.
  std::unordered_map<std::string, orv_spec::TextMetrics> map;
  std::string key;
  orv_core::text::compose_text_key(key, "Lisbon — Porto", 13, font);
  map.emplace(key, orv_spec::TextMetrics{});
  const auto lookups_start = Clock::now();
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) benchmark::DoNotOptimize(map.find(key));
  const auto lookups_end = Clock::now();
  const double hits = std::chrono::duration<double, std::nano>(plain_start - hits_start).count();
  const double lookups = std::chrono::duration<double, std::nano>(lookups_end - lookups_start).count();
  state.counters["plain_lookup_ns"] = lookups / static_cast<double>(state.iterations());
  state.counters["ratio"] = hits / lookups;
}
BENCHMARK(BM_TextCacheHit);

void BM_PlainMapLookup(benchmark::State& state) {
  std::unordered_map<std::string, orv_spec::TextMetrics> map;
  std::string key;
  orv_core::text::compose_text_key(key, "Lisbon — Porto", 13, {"Segoe UI", 0, 3});
  map.emplace(key, orv_spec::TextMetrics{});
  for (auto _ : state) benchmark::DoNotOptimize(map.find(key));
}
BENCHMARK(BM_PlainMapLookup);

}  // namespace
