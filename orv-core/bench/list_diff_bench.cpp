// The row diff on long lists: the common edits stay near O(n log n), and a
// full shuffle reaches its reload decision without quadratic work.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "orv/core/list/diff.hpp"

namespace orv_core::list {
namespace {

using Keys = std::vector<std::uint64_t>;

Keys rows(std::size_t n) {
  Keys keys(n);
  std::iota(keys.begin(), keys.end(), std::uint64_t{1});
  return keys;
}

template <typename Edit>
void run_diff(benchmark::State& state, Edit edit) {
  auto n = static_cast<std::size_t>(state.range(0));
  Keys old_keys = rows(n);
  std::mt19937_64 random(42);
  Keys new_keys = edit(old_keys, random);
  for (auto _ : state) benchmark::DoNotOptimize(list_diff(old_keys, new_keys));
  state.SetComplexityN(state.range(0));
}

void BM_DiffAppend100(benchmark::State& state) {
  run_diff(state, [](Keys keys, std::mt19937_64&) {
    for (std::uint64_t i = 0; i < 100; ++i) keys.push_back(1'000'000 + i);
    return keys;
  });
}

void BM_DiffRemove100(benchmark::State& state) {
  run_diff(state, [](Keys keys, std::mt19937_64& random) {
    for (int i = 0; i < 100; ++i)
      keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(random() % keys.size()));
    return keys;
  });
}

void BM_DiffMove100(benchmark::State& state) {
  run_diff(state, [](Keys keys, std::mt19937_64& random) {
    for (int i = 0; i < 100; ++i) {
      auto from = random() % keys.size();
      auto key = keys[from];
      keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(from));
      keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(random() % (keys.size() + 1)), key);
    }
    return keys;
  });
}

void BM_DiffShuffle(benchmark::State& state) {
  run_diff(state, [](Keys keys, std::mt19937_64& random) {
    std::ranges::shuffle(keys, random);
    return keys;
  });
}

BENCHMARK(BM_DiffAppend100)->RangeMultiplier(4)->Range(625, 10'000)->Complexity();
BENCHMARK(BM_DiffRemove100)->RangeMultiplier(4)->Range(625, 10'000)->Complexity();
BENCHMARK(BM_DiffMove100)->RangeMultiplier(4)->Range(625, 10'000)->Complexity();
BENCHMARK(BM_DiffShuffle)->RangeMultiplier(4)->Range(625, 10'000)->Complexity(benchmark::oNLogN);

}  // namespace
}  // namespace orv_core::list
