// Laying out 10 KB to 1 MB of prose in lines of about 60 bytes, wrapped to
// 780 pixels, then the caret and hit test at its middle, in blocks of
// paragraphs and, as the baseline in the same run, as one layout of the
// font engine. Blocks should cost ten times more per ten times the text;
// one layout costs about its square, as every paragraph's cost grows with
// the text after it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "orv/ui/text_layout.hpp"

namespace {

using namespace orv_ui;

const bool kFonts = [] { return setenv("FONTCONFIG_FILE", ORV_UI_FONTS_CONF, 1) == 0; }();

std::string prose(std::int64_t bytes) {
  constexpr std::string_view kWords[] = {"the ", "train ", "leaves ", "Kyoto ", "at ", "nine ", "and ", "reaches ",
                                         "the ", "coast ", "by ", "noon, ", "past ", "rice ", "fields. "};
  std::string text;
  for (std::size_t i = 0; text.size() < static_cast<std::size_t>(bytes); ++i) {
    text += kWords[i % std::size(kWords)];
    if (i % 11 == 10) text += '\n';
  }
  return text;
}

void lay_out(benchmark::State& state, std::size_t block_bytes) {
  TextRun run;
  run.text = prose(state.range(0));
  auto runs = std::make_shared<const std::vector<TextRun>>(std::vector<TextRun>{run});
  TextStyle style;
  style.wrapping = TextWrapping::wrap;
  for (auto _ : state) {
    TextLayout layout(runs, style, 780, block_bytes);
    const double middle = layout.size().height / 2;
    benchmark::DoNotOptimize(layout.caret(layout.hit_test({100, middle})));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

void BM_LayOutInBlocks(benchmark::State& state) { lay_out(state, kTextBlockBytes); }
BENCHMARK(BM_LayOutInBlocks)->RangeMultiplier(10)->Range(10'000, 1'000'000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_LayOutAsOneLayout(benchmark::State& state) { lay_out(state, SIZE_MAX); }
BENCHMARK(BM_LayOutAsOneLayout)->RangeMultiplier(10)->Range(10'000, 1'000'000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
