// Creating and updating labels through the backend over the recording fake
// shim, beside the same shim calls made directly: the difference is the
// backend's own work (the type and kind dispatch, the registries), and the
// ratio of the two is what to watch.
#include <benchmark/benchmark.h>

#include <optional>

#include "orv/core/tree/builtin_props.hpp"
#include "orv/testing/fake_shim.hpp"
#include "orv/toolkit_winui/window_callbacks.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"

namespace orv_toolkit_winui {
namespace {

using orv_core::AnyValue;
using orv_core::tree::LabelProps;
using orv_core::tree::LabelUpdate;

// The fake keeps every handle it ever made; a fresh one per iteration keeps
// each iteration's lookups the same size.
void renew(benchmark::State& state, std::optional<orv::testing::FakeShim>& shim) {
  state.PauseTiming();
  shim.reset();
  shim.emplace();
  state.ResumeTiming();
}

void per_label(benchmark::State& state, std::size_t labels) {
  state.counters["ns_per_label"] = benchmark::Counter(
      static_cast<double>(labels), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Creates the labels from `props`, then disposes them, on a fresh fake shim
// every iteration.
void create_and_dispose(benchmark::State& state, const LabelProps& props) {
  std::optional<orv::testing::FakeShim> shim;
  WinuiBackend backend{{}};
  const AnyValue value = AnyValue::of(props);
  std::vector<orv_core::NativeHandle> views(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    renew(state, shim);
    for (std::size_t i = 0; i < views.size(); ++i) views[i] = backend.create_view("orv.label", value, i);
    for (orv_core::NativeHandle view : views) backend.dispose_view(view);
  }
  per_label(state, views.size());
}

void BM_CreateAndDisposeLabels(benchmark::State& state) {
  LabelProps props;
  props.text = "Lisbon";
  create_and_dispose(state, props);
}
BENCHMARK(BM_CreateAndDisposeLabels)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Labels with a theme-dependent colour: each is recorded for theme changes,
// and forgetting one must not cost more as the window holds more of them.
void BM_CreateAndDisposeColoredLabels(benchmark::State& state) {
  LabelProps props;
  props.text = "Lisbon";
  props.color = orv_spec::ColorRef(orv_spec::RoleColor{orv_spec::ThemeRole::Accent, std::nullopt});
  create_and_dispose(state, props);
}
BENCHMARK(BM_CreateAndDisposeColoredLabels)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The baseline: the calls the backend makes for such a label, straight to the shim.
void BM_CreateAndDisposeLabelsShimAlone(benchmark::State& state) {
  std::optional<orv::testing::FakeShim> shim;
  std::vector<ElementHandle*> elements(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    renew(state, shim);
    for (std::size_t i = 0; i < elements.size(); ++i) {
      ElementHandle* label = orv_xaml_label_new("Lisbon", 0);
      orv_xaml_label_set_font(label, 14, 400, 0, 0);
      orv_xaml_label_set_features(label, 0, 0);
      orv_xaml_label_set_alignment(label, 0);
      orv_xaml_label_set_lines(label, 0, 0, 0, 0);
      orv_xaml_on_control_loaded(label, i, on_control_loaded);
      elements[i] = label;
    }
    for (ElementHandle* label : elements) orv_xaml_destroy_element(label);
  }
  per_label(state, elements.size());
}
BENCHMARK(BM_CreateAndDisposeLabelsShimAlone)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_UpdateLabelText(benchmark::State& state) {
  orv::testing::FakeShim shim;
  WinuiBackend backend{{}};
  std::vector<orv_core::NativeHandle> views;
  for (std::int64_t i = 0; i < state.range(0); ++i)
    views.push_back(backend.create_view("orv.label", AnyValue::of(LabelProps{}), static_cast<std::uint64_t>(i)));
  const AnyValue update = AnyValue::of(LabelUpdate{LabelUpdate::Text{"Porto"}});
  for (auto _ : state) {
    for (orv_core::NativeHandle view : views) backend.update_view(view, "orv.label", update, std::nullopt);
    state.PauseTiming();
    shim.clear_log();
    state.ResumeTiming();
  }
  per_label(state, views.size());
  for (orv_core::NativeHandle view : views) backend.dispose_view(view);
}
BENCHMARK(BM_UpdateLabelText)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_UpdateLabelTextShimAlone(benchmark::State& state) {
  orv::testing::FakeShim shim;
  std::vector<ElementHandle*> elements;
  for (std::int64_t i = 0; i < state.range(0); ++i) elements.push_back(orv_xaml_label_new("", 0));
  for (auto _ : state) {
    for (ElementHandle* label : elements) orv_xaml_label_set_text(label, "Porto");
    state.PauseTiming();
    shim.clear_log();
    state.ResumeTiming();
  }
  per_label(state, elements.size());
  for (ElementHandle* label : elements) orv_xaml_destroy_element(label);
}
BENCHMARK(BM_UpdateLabelTextShimAlone)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv_toolkit_winui
