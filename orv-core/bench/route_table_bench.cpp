// The route table with 10 to 100 routers: routing one segment and reading
// the current path both sort a copy of the router list per call, so each
// should stay a small multiple of copying that list (the baseline).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "orv/core/nav/route_table.hpp"

namespace orv_core::nav {
namespace {

// Routers at depths 0..n-1 that each show one segment; only the last
// opens "target", so routing asks every router once.
void register_routers(std::int64_t n) {
  reset_nav_state();
  for (std::int64_t i = 0; i < n; ++i) {
    const bool last = i == n - 1;
    register_router({.open = [last](std::string_view segment) { return last && segment == "target"; },
                     .current_segment = [i] { return "page-" + std::to_string(i); },
                     .path = [i] { return std::vector<std::string>{"page-" + std::to_string(i)}; },
                     .priority = [] { return std::uint64_t{0}; },
                     .enabled = [] { return true; },
                     .depth = static_cast<std::uint64_t>(i)});
  }
}

// The baseline: one copy of n shared router records, the least any call does.
void BM_CopyRouterList(benchmark::State& state) {
  std::vector<SharedRouter> list(static_cast<std::size_t>(state.range(0)), std::make_shared<const Router>());
  for (auto _ : state) {
    std::vector<SharedRouter> copy = list;
    benchmark::DoNotOptimize(copy.data());
  }
}

void BM_RouteOneSegment(benchmark::State& state) {
  register_routers(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(route_url("target"));
}

void BM_RouteNestedSegments(benchmark::State& state) {
  register_routers(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(route_url("page-0/a/b"));
}

void BM_CurrentRoutePath(benchmark::State& state) {
  register_routers(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(current_route_path());
}

BENCHMARK(BM_CopyRouterList)->Arg(10)->Arg(100);
BENCHMARK(BM_RouteOneSegment)->Arg(10)->Arg(100);
BENCHMARK(BM_RouteNestedSegments)->Arg(10)->Arg(100);
BENCHMARK(BM_CurrentRoutePath)->Arg(10)->Arg(100);

}  // namespace
}  // namespace orv_core::nav
