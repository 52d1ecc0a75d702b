// A cache hit of the text measurement cache against a plain map lookup with
// a key built beforehand: the hit composes its key into a reused buffer and
// should allocate nothing.

#include <benchmark/benchmark.h>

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
  for (auto _ : state) benchmark::DoNotOptimize(orv_core::text::measure_text_cached("Lisbon — Porto", 13, font));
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
