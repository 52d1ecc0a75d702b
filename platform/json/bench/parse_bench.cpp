// Parse throughput on one generated 5 MB document, against two widely used
// readers: nlohmann-json (a tree of values, like ours) and simdjson (its DOM
// parser). Compare the bytes_per_second columns.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <simdjson.h>

#include "orv/json/parse.hpp"
#include "orv/json/writer.hpp"

namespace {

// A style- and tile-metadata-like document: records with names, escaped
// texts, integers, floats, booleans, nulls and nested arrays. Deterministic,
// so every run measures the same bytes.
std::string make_document(std::size_t target_bytes) {
  std::string text = "{\"features\":[";
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (std::size_t i = 0; text.size() < target_bytes; ++i) {
    if (i) text += ',';
    const double lon = static_cast<double>(next() % 3600000) / 10000.0 - 180.0;
    const double lat = static_cast<double>(next() % 1800000) / 10000.0 - 90.0;
    fmt::format_to(std::back_inserter(text),
                   R"({{"id":{},"type":"Feature","name":"Place {} \"Caf\u00e9\" – Straße","rank":{},)"
                   R"("delta":-{},"visible":{},"note":null,"geometry":{{"type":"Point",)"
                   R"("coordinates":[{},{}]}},"tags":["poi","food","zoom{}"],)"
                   R"("props":{{"height":{}.5,"levels":{},"source":"survey\/2026"}}}})",
                   i, next() % 100000, next() % 1000, next() % 5000, (next() & 1) ? "true" : "false",
                   lon, lat, next() % 22, next() % 300, next() % 40);
  }
  text += "]}";
  return text;
}

const std::string& document() {
  static const std::string text = make_document(5 * 1024 * 1024);
  return text;
}

void BM_OrvParse(benchmark::State& state) {
  const std::string& text = document();
  for (auto _ : state) {
    auto value = orv_json::parse(text);
    if (!value) state.SkipWithError(value.error().message.c_str());
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_OrvParse)->Unit(benchmark::kMillisecond);

void BM_NlohmannParse(benchmark::State& state) {
  const std::string& text = document();
  for (auto _ : state) {
    auto value = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);

void BM_SimdjsonParse(benchmark::State& state) {
  const simdjson::padded_string text(document());
  simdjson::dom::parser parser;
  for (auto _ : state) {
    simdjson::dom::element root;
    if (parser.parse(text).get(root) != simdjson::SUCCESS) state.SkipWithError("simdjson failed");
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SimdjsonParse)->Unit(benchmark::kMillisecond);

void BM_OrvWrite(benchmark::State& state) {
  const orv_json::Value value = *orv_json::parse(document());
  std::string out;
  for (auto _ : state) {
    out.clear();
    benchmark::DoNotOptimize(orv_json::write(value, out));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_OrvWrite)->Unit(benchmark::kMillisecond);

void BM_NlohmannWrite(benchmark::State& state) {
  const nlohmann::json value = nlohmann::json::parse(document());
  std::string out;
  for (auto _ : state) {
    out = value.dump();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_NlohmannWrite)->Unit(benchmark::kMillisecond);

}  // namespace
