// A window holding one stack panel of 1,000 and 10,000 bordered rows: moving
// one row from the front to the back, resizing one row, hit testing and a
// Tab step, each followed by the window's layout. Every one of these
// touches the whole panel at most once, so ten times the rows should cost
// about ten times more, no faster.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "orv/ui/headless_driver.hpp"
#include "orv/ui/hit_test.hpp"
#include "orv/ui/loop.hpp"
#include "orv/ui/window.hpp"

namespace {

using namespace orv_ui;

Ref<Element> row() {
  Ref<Element> r = Element::make(Kind::border);
  r->set(Prop::height, 18.0);
  r->set(Prop::background, solid(Color::argb(0xFFFFFFFF)));
  return r;
}

struct WidePanel {
  explicit WidePanel(std::int64_t rows) : loop(make_headless_driver()) {
    window = std::move(*Window::open(loop, {"bench", {800, 600}, 1.0}));
    panel = Element::make(Kind::stack_panel);
    for (std::int64_t i = 0; i < rows; ++i) (void)panel->append_child(row());
    window->set_content(panel);
    window->update_layout();
  }
  Loop loop;
  std::unique_ptr<Window> window;
  Ref<Element> panel;
};

void BM_MoveFrontRowToBack(benchmark::State& state) {
  WidePanel w(state.range(0));
  for (auto _ : state) {
    Ref<Element> first = w.panel->children()[0];
    (void)w.panel->remove_child_at(0);
    (void)w.panel->append_child(first);
    w.window->update_layout();
  }
}
BENCHMARK(BM_MoveFrontRowToBack)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Putting a new row first by appending it and moving every later row behind
// it, as a client with only append and remove must, beside inserting it at
// its index: the first costs the rows squared, the baseline the rows.
void BM_FirstRowByReappendingTheRest(benchmark::State& state) {
  WidePanel w(state.range(0));
  for (auto _ : state) {
    std::vector<Ref<Element>> later(w.panel->children().begin(), w.panel->children().end());
    (void)w.panel->append_child(row());
    for (const Ref<Element>& sibling : later) {
      w.panel->remove_child(*sibling);
      (void)w.panel->append_child(sibling);
    }
    w.window->update_layout();
    (void)w.panel->remove_child_at(0);
  }
}
BENCHMARK(BM_FirstRowByReappendingTheRest)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_FirstRowByInsertingAtIndex(benchmark::State& state) {
  WidePanel w(state.range(0));
  for (auto _ : state) {
    (void)w.panel->insert_child(0, row());
    w.window->update_layout();
    (void)w.panel->remove_child_at(0);
  }
}
BENCHMARK(BM_FirstRowByInsertingAtIndex)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ResizeOneRow(benchmark::State& state) {
  WidePanel w(state.range(0));
  Element& middle = *w.panel->children()[std::size_t(state.range(0) / 2)];
  double height = 18;
  for (auto _ : state) {
    height = height == 18 ? 22 : 18;
    middle.set(Prop::height, height);
    w.window->update_layout();
  }
}
BENCHMARK(BM_ResizeOneRow)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_HitTestWidePanel(benchmark::State& state) {
  WidePanel w(state.range(0));
  double y = 0;
  for (auto _ : state) {
    y = y > 590 ? 0 : y + 7.3;
    benchmark::DoNotOptimize(hit_test(*w.window, {100, y}));
  }
}
BENCHMARK(BM_HitTestWidePanel)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
