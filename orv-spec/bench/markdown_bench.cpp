// Label texts as users type them, and hostile ones: unclosed and nested
// markers, against a plain byte scan of the same length as the baseline.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "orv/spec/markdown.hpp"
#include "orv/spec/styled_text.hpp"

namespace {

// Appends whole units until at least `bytes` are reached, so no marker is cut in half and the
// result may run over: "**a" at 25000 gives 8334 units, 25002 bytes. `unit` must not be empty, or
// the loop would not end.
std::string repeat(std::string_view unit, std::size_t bytes) {
  std::string out;
  while (out.size() < bytes) out += unit;
  return out;
}

// Shared body of the markdown cases: the text and font are made once outside the loop, so the time
// is that of parsing and of freeing its result.
void run_markdown(benchmark::State& state, std::string_view unit) {
  const std::string input = repeat(unit, static_cast<std::size_t>(state.range(0)));
  const auto font = orv_spec::FontSpec::named(6);
  for (auto _ : state) benchmark::DoNotOptimize(orv_spec::markdown::parse_markdown(input, font));
  // Counts the real input length, which can exceed the requested one, so that bytes per second
  // stay comparable between units.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void BM_ByteScanBaseline(benchmark::State& state) {
  // The same 8-byte unit as BM_MarkdownUnclosed, so both read identical input; at 100000 bytes the
  // scan finds 12500 stars.
  const std::string input = repeat("*a_b~~c`", static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(std::count(input.begin(), input.end(), '*'));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void BM_MarkdownLabel(benchmark::State& state) { run_markdown(state, "Trip to **Lyon** with *friends*, see [map](https://x) "); }
void BM_MarkdownUnclosed(benchmark::State& state) { run_markdown(state, "*a_b~~c`"); }
// No "]" ever comes, so each of the 20000 brackets in 100000 bytes stays open, with other markers
// opened between them.
void BM_MarkdownNestedLinks(benchmark::State& state) { run_markdown(state, "[*_~~"); }
// One kind of marker at a time: unclosed openers, closed spans, long runs.
void BM_MarkdownUnclosedStar(benchmark::State& state) { run_markdown(state, "*a"); }
void BM_MarkdownUnclosedDoubleStar(benchmark::State& state) { run_markdown(state, "**a"); }
void BM_MarkdownUnclosedUnderscore(benchmark::State& state) { run_markdown(state, "_a"); }
void BM_MarkdownUnclosedTilde(benchmark::State& state) { run_markdown(state, "~~a"); }
void BM_MarkdownUnclosedBracket(benchmark::State& state) { run_markdown(state, "[a"); }
// The label closes but the target does not: there is no ")" anywhere, so a search for one from any
// "(" would run to the end of the text.
void BM_MarkdownUnclosedLink(benchmark::State& state) { run_markdown(state, "[a](b"); }
// The counterpart to the unclosed cases: each unit closes all it opens.
void BM_MarkdownClosedSpans(benchmark::State& state) { run_markdown(state, "**b** *i* ~~s~~ `c` [l](u) "); }
// With no other character between them, the markers form a single run as long as the input.
void BM_MarkdownStars(benchmark::State& state) { run_markdown(state, "*"); }
void BM_MarkdownUnderscores(benchmark::State& state) { run_markdown(state, "_"); }
void BM_MarkdownTildes(benchmark::State& state) { run_markdown(state, "~"); }
void BM_MarkdownBackticks(benchmark::State& state) { run_markdown(state, "`"); }
void BM_MarkdownBrackets(benchmark::State& state) { run_markdown(state, "["); }

void BM_MarkupAttribution(benchmark::State& state) {
  const std::string input = repeat(R"(<a href="https://osm.org">© OSM</a> <b>contributors</b> &amp; <span style="color:#333">tiles</span> )",
                                   static_cast<std::size_t>(state.range(0)));
  const auto font = orv_spec::FontSpec::named(6);
  for (auto _ : state) benchmark::DoNotOptimize(orv_spec::StyledText::from_markup(input, font));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

}  // namespace

// Run at 100000 only, the size the other benchmarks share, where bytes per second can be set side
// by side.
BENCHMARK(BM_ByteScanBaseline)->Arg(100000);
BENCHMARK(BM_MarkdownLabel)->Arg(1000)->Arg(100000);
BENCHMARK(BM_MarkdownUnclosed)->Arg(1000)->Arg(100000);
BENCHMARK(BM_MarkdownNestedLinks)->Arg(100000);
// Fourfold steps: linear work takes four times as long at each.
#define ORV_MARKDOWN_SIZES ->Arg(25000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMicrosecond)
// The macro expands to the chained calls after BENCHMARK(...), and the semicolon comes from this
// line. Quadratic work would show as a factor of sixteen between neighbouring sizes.
BENCHMARK(BM_MarkdownUnclosed) ORV_MARKDOWN_SIZES;
BENCHMARK(BM_MarkdownNestedLinks) ORV_MARKDOWN_SIZES;
BENCHMARK(BM_MarkdownUnclosedStar) ORV_MARKDOWN_SIZES;
BENCHMARK(BM_MarkdownUnclosedDoubleStar) ORV_MARKDOWN_SIZES;
BENCHMARK(BM_MarkdownUnclosedUnderscore) ORV_MARKDOWN_SIZES;
BENCHMARK(BM_MarkdownUnclosedTilde) ORV_MARKDOWN_SIZES;
BENCHMARK(BM_MarkdownUnclosedBracket) ORV_MARKDOWN_SIZES;
BENCHMARK(BM_MarkdownUnclosedLink) ORV_MARKDOWN_SIZES;
BENCHMARK(BM_MarkdownClosedSpans) ORV_MARKDOWN_SIZES;
BENCHMARK(BM_MarkdownStars) ORV_MARKDOWN_SIZES;
BENCHMARK(BM_MarkdownUnderscores) ORV_MARKDOWN_SIZES;
BENCHMARK(BM_MarkdownTildes) ORV_MARKDOWN_SIZES;
BENCHMARK(BM_MarkdownBackticks) ORV_MARKDOWN_SIZES;
BENCHMARK(BM_MarkdownBrackets) ORV_MARKDOWN_SIZES;
BENCHMARK(BM_MarkupAttribution)->Arg(1000)->Arg(100000);
