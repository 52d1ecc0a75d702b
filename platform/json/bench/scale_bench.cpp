// How reading and writing grow with the document: mixed documents of 1, 10
// and 100 MB, and one object of 10,000 to 1,000,000 members in scrambled
// order. Both should cost about ten times more per ten times the bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>

#include "documents.hpp"
#include "orv/json/parse.hpp"
#include "orv/json/writer.hpp"

namespace {

// Makes each size once and shares it between the reading and writing benchmarks. A std::map never
// moves its entries, so references handed out earlier survive later insertions.
const std::string& mixed(std::int64_t megabytes) {
  static std::map<std::int64_t, std::string> made;
  auto [at, fresh] = made.try_emplace(megabytes);
  // The shift multiplies by 1,048,576: 10 megabytes become 10,485,760 bytes.
  if (fresh) at->second = orv_json_bench::mixed_document(static_cast<std::size_t>(megabytes) << 20);
  return at->second;
}

void BM_ParseMixed(benchmark::State& state) {
  const std::string& text = mixed(state.range(0));
  for (auto _ : state) {
    auto value = orv_json::parse(text);
    if (!value) state.SkipWithError(value.error().message.c_str());
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  // The fitted growth curve is over the text's real length in bytes, not the megabytes asked for.
  state.SetComplexityN(static_cast<std::int64_t>(text.size()));
}
// Runs with 1, 10 and 100; Complexity() then fits a growth curve across the three.
BENCHMARK(BM_ParseMixed)->RangeMultiplier(10)->Range(1, 100)->Unit(benchmark::kMillisecond)->Complexity();

void BM_WriteMixed(benchmark::State& state) {
  const orv_json::Value value = *orv_json::parse(mixed(state.range(0)));
  std::string out;
  for (auto _ : state) {
    out.clear();
    benchmark::DoNotOptimize(orv_json::write(value, out));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
  // Here the size is that of the output, since writing is what is measured.
  state.SetComplexityN(static_cast<std::int64_t>(out.size()));
}
BENCHMARK(BM_WriteMixed)->RangeMultiplier(10)->Range(1, 100)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ParseWideObject(benchmark::State& state) {
  const std::string text = orv_json_bench::wide_object(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto value = orv_json::parse(text);
    benchmark::DoNotOptimize(value);
  }
  // Growth is measured against the number of members, not bytes.
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseWideObject)->RangeMultiplier(10)->Range(10'000, 1'000'000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
