// A virtualised list scrolled one page per frame on the headless driver:
// each frame moves the list by a page, runs the loop's queued work and lays
// out and paints the window. The 100,000-row list against the same list
// with 1,000 rows (the baseline) shows that a frame costs what the viewport
// holds, not what the list holds. Both report frames per second.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include <chrono>

#include "orv/ui/loop.hpp"
#include "orv/ui/window.hpp"
#include "orv/xaml_sys/shim_testing.hpp"
#include "orv_xaml.h"

namespace {

void ignore_list(ElementHandle*) {}
void ignore_select(ElementHandle*, int32_t, int32_t) {}
void ignore_prepare(ElementHandle*, ElementHandle*, int32_t) {}
void ignore_action(ElementHandle*, int32_t, uint64_t, int32_t, int32_t) {}
int32_t any_target(ElementHandle*, int32_t, int32_t to) { return to; }
void ignore_move(ElementHandle*, int32_t, int32_t) {}

void BM_ScrollOnePagePerFrame(benchmark::State& state) {
  namespace t = orv_toolkit_xaml_sys::shim::testing;
  setenv("ORV_DISPLAY_DRIVER", "headless", 1);
  t::reset();
  OrvHostWindow* main = orv_xaml_window_new("bench", 480, 480, 320, 400, nullptr);
  ElementHandle* root = orv_xaml_window_root(main);
  ElementHandle* list = orv_winui_list_new(44, 1, 1, 0, ignore_list, ignore_select, ignore_prepare, ignore_action,
                                           any_target, ignore_move, ignore_list);
  orv_winui_list_frame(list, 460, 440);
  orv_xaml_add_child(root, list);
  const auto rows = int32_t(state.range(0));
  orv_winui_list_set_length(list, rows);
  orv_ui::Window& window = *t::window_of(main);
  t::loop().advance(std::chrono::milliseconds(0));
  int32_t top = 0;
  for (auto _ : state) {
    top = top + 10 < rows ? top + 10 : 0;
    orv_winui_list_set_reveal(list, top, 1, 0);
    t::loop().advance(std::chrono::milliseconds(0));
    benchmark::DoNotOptimize(window.snapshot());
  }
  state.counters["frames_per_second"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  orv_winui_list_dispose(list);
  orv_xaml_destroy_element(list);
  orv_xaml_destroy_element(root);
  t::reset();
}
BENCHMARK(BM_ScrollOnePagePerFrame)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
