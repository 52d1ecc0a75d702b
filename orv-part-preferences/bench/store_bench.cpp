// How the preferences store's cost grows with its keys: stores of 100 to
// 10,000 keys in a folder of the benchmark's own, loaded whole and written
// one key at a time. A write reads and rewrites the whole store (so that
// writers in other processes keep their keys), so both should grow ten
// times per ten times the keys.

#include <benchmark/benchmark.h>

#include <fmt/format.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "orv/preferences/store.hpp"

namespace {

namespace prefs = orv_part_preferences;

// A fresh folder named in ORV_PREFS_DIR, holding a store of `keys` keys.
struct StoreFolder {
  explicit StoreFolder(std::int64_t keys) {
    folder = std::filesystem::temp_directory_path() / fmt::format("orv-prefs-bench-{}", ::getpid());
    std::filesystem::create_directories(folder);
    ::setenv("ORV_PREFS_DIR", folder.c_str(), 1);
    prefs::PrefsMap entries;
    for (std::int64_t i = 0; i < keys; ++i)
      entries.emplace(fmt::format("window.panel-{}.width", i), fmt::format("{}", 200 + i % 500));
    if (!prefs::prefs_save(entries)) std::abort();
  }
  ~StoreFolder() { std::filesystem::remove_all(folder); }
  std::filesystem::path folder;
};

void BM_Load(benchmark::State& state) {
  StoreFolder store(state.range(0));
  for (auto _ : state) {
    prefs::PrefsMap entries = prefs::prefs_load();
    if (entries.size() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("keys lost");
    benchmark::DoNotOptimize(entries);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Load)->RangeMultiplier(10)->Range(100, 10'000)->Unit(benchmark::kMicrosecond)->Complexity();

void BM_SetOne(benchmark::State& state) {
  StoreFolder store(state.range(0));
  int value = 0;
  for (auto _ : state)
    if (!prefs::prefs_set("window.panel-7.width", fmt::format("{}", ++value % 700))) state.SkipWithError("not saved");
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SetOne)->RangeMultiplier(10)->Range(100, 10'000)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace
