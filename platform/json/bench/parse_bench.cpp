// Parse throughput against two widely used readers: nlohmann-json (a tree of
// values, like ours) and simdjson (its DOM parser), on three workloads: a
// large mixed document, a map style and many small expression documents.
// Compare the bytes_per_second columns within one run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <simdjson.h>

#include "documents.hpp"
#include "orv/json/parse.hpp"
#include "orv/json/writer.hpp"

namespace {

// The workloads, each a list of documents read one after the other.
enum Workload { kMixed, kStyle, kExpressions };

// The three lists are function statics, built together on the first call whichever workload is
// asked for, and kept until the program ends, so the returned references stay valid. The
// benchmarks call this before their timed loops, which keeps the making of documents out of the
// measurements.
const std::vector<std::string>& documents(Workload workload) {
  static const std::vector<std::string> mixed{orv_json_bench::mixed_document(5 * 1024 * 1024)};
  static const std::vector<std::string> style{orv_json_bench::map_style()};
  static const std::vector<std::string> small = orv_json_bench::expressions();
  switch (workload) {
    case kMixed: return mixed;
    case kStyle: return style;
    case kExpressions: return small;
  }
  return mixed;
}

// Called after the timed loop, when iterations() is final. One iteration reads the whole list, so
// the total is iterations times the summed sizes: 3 iterations over texts of 100 and 50 bytes give
// 450.
void label(benchmark::State& state, const std::vector<std::string>& texts) {
  std::size_t bytes = 0;
  for (const std::string& text : texts) bytes += text.size();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  // Indexed by the benchmark's argument, so the order must match Workload.
  constexpr const char* kNames[] = {"mixed 5 MB", "map style", "577 expressions"};
  state.SetLabel(fmt::format("{} ({} bytes)", kNames[state.range(0)], bytes));
}

void BM_OrvParse(benchmark::State& state) {
  const auto& texts = documents(static_cast<Workload>(state.range(0)));
  for (auto _ : state) {
    for (const std::string& text : texts) {
      auto value = orv_json::parse(text);
      if (!value) state.SkipWithError(value.error().message.c_str());
      // Marks the result as used, so the compiler can't drop the parse. The value is destroyed at
      // the end of each pass, so freeing the tree is timed too.
      benchmark::DoNotOptimize(value);
    }
  }
  label(state, texts);
}
BENCHMARK(BM_OrvParse)->DenseRange(kMixed, kExpressions)->Unit(benchmark::kMicrosecond);

void BM_NlohmannParse(benchmark::State& state) {
  const auto& texts = documents(static_cast<Workload>(state.range(0)));
  for (auto _ : state) {
    for (const std::string& text : texts) {
      // Throws on malformed text by default, hence no check of the result.
      auto value = nlohmann::json::parse(text);
      benchmark::DoNotOptimize(value);
    }
  }
  label(state, texts);
}
BENCHMARK(BM_NlohmannParse)->DenseRange(kMixed, kExpressions)->Unit(benchmark::kMicrosecond);

void BM_SimdjsonParse(benchmark::State& state) {
  const auto& texts = documents(static_cast<Workload>(state.range(0)));
  // simdjson reads past the end of its input and needs padding there; these copies are made before
  // timing starts.
  std::vector<simdjson::padded_string> padded(texts.begin(), texts.end());
  // One parser serves the whole run and reuses its buffers. It owns the parsed tree, so a root is
  // valid only until the next parse.
  simdjson::dom::parser parser;
  for (auto _ : state) {
    for (const auto& text : padded) {
      simdjson::dom::element root;
      if (parser.parse(text).get(root) != simdjson::SUCCESS) state.SkipWithError("simdjson failed");
      benchmark::DoNotOptimize(root);
    }
  }
  // Counts the original texts, so the padding adds nothing to the byte rate.
  label(state, texts);
}
BENCHMARK(BM_SimdjsonParse)->DenseRange(kMixed, kExpressions)->Unit(benchmark::kMicrosecond);

void BM_OrvWrite(benchmark::State& state) {
  const orv_json::Value value = *orv_json::parse(documents(kMixed).front());
  std::string out;
  for (auto _ : state) {
    out.clear();
    benchmark::DoNotOptimize(orv_json::write(value, out));
  }
  // After the loop `out` still holds the last text written, so its size stands for one iteration.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_OrvWrite)->Unit(benchmark::kMillisecond);

void BM_NlohmannWrite(benchmark::State& state) {
  const nlohmann::json value = nlohmann::json::parse(documents(kMixed).front());
  std::string out;
  for (auto _ : state) {
    // dump returns a new string each time, so its allocation is part of the time, whereas
    // BM_OrvWrite passes in the same string again.
    out = value.dump();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_NlohmannWrite)->Unit(benchmark::kMillisecond);

}  // namespace
