// Creating and updating labels through the backend over the recording fake
// shim: time per label, including the fake's own recording of every call.
#include <benchmark/benchmark.h>

#include "orv/core/tree/builtin_props.hpp"
#include "orv/testing/fake_shim.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"

namespace orv_toolkit_winui {
namespace {

using orv_core::AnyValue;
using orv_core::tree::LabelProps;
using orv_core::tree::LabelUpdate;

void BM_CreateAndDisposeLabels(benchmark::State& state) {
  orv::testing::FakeShim shim;
  WinuiBackend backend{{}};
  LabelProps props;
  props.text = "Lisbon";
  const AnyValue value = AnyValue::of(props);
  std::vector<orv_core::NativeHandle> views(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    for (std::size_t i = 0; i < views.size(); ++i) views[i] = backend.create_view("orv.label", value, i);
    for (orv_core::NativeHandle view : views) backend.dispose_view(view);
    state.PauseTiming();
    shim.clear_log();
    state.ResumeTiming();
  }
  state.counters["ns_per_label"] = benchmark::Counter(
      static_cast<double>(views.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CreateAndDisposeLabels)->Arg(10000)->Unit(benchmark::kMillisecond);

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
  state.counters["ns_per_label"] = benchmark::Counter(
      static_cast<double>(views.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  for (orv_core::NativeHandle view : views) backend.dispose_view(view);
}
BENCHMARK(BM_UpdateLabelText)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv_toolkit_winui
