// How a catalogue's cost grows with its messages: resources of 100 to
// 10,000 messages (every tenth with a plural select), parsed, installed as
// the application's catalogue and then asked for one message. Parsing and
// installing should grow ten times per ten times the messages; one lookup
// should not grow at all.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <iterator>
#include <map>
#include <string>

#include "orv/fluent/bundle.hpp"
#include "orv/fluent/parser.hpp"
#include "orv/localization/lookup.hpp"
#include "orv/localization/state.hpp"

namespace {

using namespace orv_localization;

const std::string& resource(std::int64_t messages) {
  static std::map<std::int64_t, std::string> made;
  auto [at, fresh] = made.try_emplace(messages);
  if (!fresh) return at->second;
  std::string& text = at->second;
  for (std::int64_t i = 0; i < messages; ++i) {
    if (i % 10 == 0) {
      fmt::format_to(std::back_inserter(text),
                     "msg-{0} = {{ $count ->\n    [one] one stop on route {0}\n   *[other] {{ $count }} stops on route {0}\n}}\n",
                     i);
    } else {
      fmt::format_to(std::back_inserter(text), "msg-{0} = Message number {0} for {{ $name }}\n    .title = Title {0}\n", i);
    }
  }
  return text;
}

void BM_ParseResource(benchmark::State& state) {
  const std::string& text = resource(state.range(0));
  for (auto _ : state) {
    auto parsed = orv::fluent::parse_resource(text);
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseResource)->RangeMultiplier(10)->Range(100, 10'000)->Unit(benchmark::kMicrosecond)->Complexity();

void BM_InstallCatalogue(benchmark::State& state) {
  const Catalog catalogs[] = {{"en", resource(state.range(0))}};
  for (auto _ : state) install_app_catalogs("en", catalogs);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_InstallCatalogue)->RangeMultiplier(10)->Range(100, 10'000)->Unit(benchmark::kMicrosecond)->Complexity();

void BM_FormatOneOfMany(benchmark::State& state) {
  const Catalog catalogs[] = {{"en", resource(state.range(0))}};
  install_app_catalogs("en", catalogs);
  const std::string key = fmt::format("msg-{}", state.range(0) / 2 + 1);
  const Arguments args = {{"name", std::string("Ada")}};
  for (auto _ : state) {
    std::string text = translate_with_args("en", key, args);
    benchmark::DoNotOptimize(text);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FormatOneOfMany)->RangeMultiplier(10)->Range(100, 10'000)->Complexity();

}  // namespace
