// Laying out 10 KB to 1 MB of prose in lines of about 60 bytes, wrapped to
// 780 pixels, then the caret and hit test at its middle, in blocks of
// paragraphs and, as the baseline in the same run, as one layout of the
// font engine. Blocks should cost ten times more per ten times the text;
// one layout costs about its square, as every paragraph's cost grows with
// the text after it. Then one character typed at the end or in the middle,
// laid out taking the unchanged blocks of the layout before, against laying
// it out afresh, also in the lines of a multi-line box, which ends them with
// carriage returns.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "orv/ui/text_layout.hpp"

namespace {

using namespace orv_ui;

std::string prose(std::int64_t bytes, char line_break = '\n') {
  constexpr std::string_view kWords[] = {"the ", "train ", "leaves ", "Kyoto ", "at ", "nine ", "and ", "reaches ",
                                         "the ", "coast ", "by ", "noon, ", "past ", "rice ", "fields. "};
  std::string text;
  for (std::size_t i = 0; text.size() < static_cast<std::size_t>(bytes); ++i) {
    text += kWords[i % std::size(kWords)];
    if (i % 11 == 10) text += line_break;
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

void type(benchmark::State& state, bool taking, bool in_the_middle, char line_break = '\n') {
  TextRun run;
  run.text = prose(state.range(0), line_break);
  TextStyle style;
  style.wrapping = TextWrapping::wrap;
  auto layout = std::make_unique<TextLayout>(std::vector<TextRun>{run}, style, 780);
  const std::size_t middle = run.text.size() / 2;
  for (auto _ : state) {
    run.text.insert(in_the_middle ? middle : run.text.size(), 1, 'x');
    layout = std::make_unique<TextLayout>(std::make_shared<const std::vector<TextRun>>(std::vector<TextRun>{run}),
                                          style, 780, kTextBlockBytes, taking ? layout.get() : nullptr);
    benchmark::DoNotOptimize(layout->size());
  }
  state.SetComplexityN(state.range(0));
}

void BM_TypeAtEndTakingBlocks(benchmark::State& state) { type(state, true, false); }
BENCHMARK(BM_TypeAtEndTakingBlocks)->RangeMultiplier(10)->Range(10'000, 1'000'000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_TypeAtEndAfresh(benchmark::State& state) { type(state, false, false); }
BENCHMARK(BM_TypeAtEndAfresh)->RangeMultiplier(10)->Range(10'000, 1'000'000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_TypeInTheMiddleTakingBlocks(benchmark::State& state) { type(state, true, true); }
BENCHMARK(BM_TypeInTheMiddleTakingBlocks)->RangeMultiplier(10)->Range(10'000, 1'000'000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_TypeInTheMiddleOfABoxTakingBlocks(benchmark::State& state) { type(state, true, true, '\r'); }
BENCHMARK(BM_TypeInTheMiddleOfABoxTakingBlocks)->RangeMultiplier(10)->Range(10'000, 1'000'000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
