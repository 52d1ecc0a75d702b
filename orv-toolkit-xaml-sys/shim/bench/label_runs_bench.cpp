// A label built run by run, as the backend shows a styled text, beside the
// same runs handed to the element at once. The ratio should stay the same
// as the text grows: each added run costs the same whatever came before.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "orv/ui/element.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim {
namespace {

constexpr const char* kWords = "some words of text ";

void BM_SetRunsBaseline(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<orv_ui::TextRun> runs;
    for (int64_t i = 0; i < state.range(0); ++i) {
      orv_ui::TextRun run;
      run.text = kWords;
      if (i % 2) run.bold = true;
      runs.push_back(std::move(run));
    }
    orv_ui::Ref<orv_ui::Element> label = orv_ui::Element::make(orv_ui::Kind::text_block);
    label->set_runs(std::move(runs));
    benchmark::DoNotOptimize(label->runs().data());
  }
}
BENCHMARK(BM_SetRunsBaseline)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_LabelRunsAdd(benchmark::State& state) {
  for (auto _ : state) {
    ElementHandle* label = orv_xaml_label_new("", 1);
    orv_xaml_label_runs_clear(label, 1);
    for (int64_t i = 0; i < state.range(0); ++i) orv_xaml_label_runs_add(label, kWords, i % 2 ? 1 : 0, 0, 0, 1000, "");
    orv_xaml_destroy_element(label);
  }
}
BENCHMARK(BM_LabelRunsAdd)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim
