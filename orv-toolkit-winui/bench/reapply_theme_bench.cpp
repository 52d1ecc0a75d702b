// Re-applying the theme after a system theme change, through the recording
// fake shim: one label colour per element, and the empty registry.
#include <benchmark/benchmark.h>

#include "orv/testing/fake_shim.hpp"
#include "orv/toolkit_winui/theme_colors.hpp"

namespace orv_toolkit_winui {
namespace {

void BM_ReapplyTheme(benchmark::State& state) {
  orv::testing::FakeShim shim;
  std::vector<ElementHandle*> labels;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    labels.push_back(orv_xaml_label_new("", 0));
    apply_label_color(labels.back(), orv_spec::ColorRef(orv_spec::RoleColor{orv_spec::ThemeRole::PrimaryText, std::nullopt}));
  }
  for (auto _ : state) {
    state.PauseTiming();
    shim.clear_log();  // the fake's call record grows with every call
    state.ResumeTiming();
    winui_reapply_theme();
  }
  state.counters["shim_calls"] = static_cast<double>(shim.log().size());
  for (ElementHandle* label : labels) theme_forget_all(label);
}
BENCHMARK(BM_ReapplyTheme)->Arg(0)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv_toolkit_winui
