// An open combo box list of 5,000 and 20,000 items in a window, painted
// after each step: opening it, a wheel notch, an arrow key, one item's text
// changed and a letter typed into an editable box. The list is as wide as
// its widest item, so every step measures every item's text at least once;
// four times the items should cost about four times more, not its square.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "orv/ui/headless_driver.hpp"
#include "orv/ui/loop.hpp"
#include "orv/ui/test_control.hpp"
#include "orv/ui/window.hpp"

namespace {

using namespace orv_ui;

constexpr std::uint32_t kKeyDown = 0x28;

struct OpenCombo {
  explicit OpenCombo(std::int64_t items, bool editable = false) : loop(make_headless_driver()) {
    window = std::move(*Window::open(loop, {"bench", {800, 600}, 1.0}));
    Ref<Element> root = Element::make(Kind::canvas);
    box = Element::make(Kind::combo_box);
    box->set(Prop::width, 200.0);
    box->set(Prop::height, 32.0);
    box->set(Prop::is_editable, editable);
    for (std::int64_t i = 0; i < items; ++i) {
      Ref<Element> item = Element::make(Kind::text_block);
      item->set(Prop::text, "Station " + std::to_string(i));
      (void)box->append_child(item);
    }
    (void)root->append_child(box);
    window->set_content(root);
    box->set(Prop::is_drop_down_open, true);
    window->paint();
    window->focus(*box);
  }
  void paint() {
    loop.run_pending();
    window->paint();
  }
  Loop loop;
  std::unique_ptr<Window> window;
  Ref<Element> box;
};

void BM_ComboReopen(benchmark::State& state) {
  OpenCombo c(state.range(0));
  for (auto _ : state) {
    c.box->set(Prop::is_drop_down_open, false);
    c.paint();
    c.box->set(Prop::is_drop_down_open, true);
    c.paint();
  }
}
BENCHMARK(BM_ComboReopen)->Arg(5'000)->Arg(20'000)->Unit(benchmark::kMillisecond);

void BM_ComboWheelNotch(benchmark::State& state) {
  OpenCombo c(state.range(0));
  double delta = -120;
  for (auto _ : state) {
    delta = -delta;
    test_control::inject_wheel(*c.window, {50, 100}, delta);
    c.paint();
  }
}
BENCHMARK(BM_ComboWheelNotch)->Arg(5'000)->Arg(20'000)->Unit(benchmark::kMillisecond);

void BM_ComboArrowDown(benchmark::State& state) {
  OpenCombo c(state.range(0));
  for (auto _ : state) {
    test_control::inject_key(*c.window, kKeyDown, true);
    test_control::inject_key(*c.window, kKeyDown, false);
    c.paint();
  }
}
BENCHMARK(BM_ComboArrowDown)->Arg(5'000)->Arg(20'000)->Unit(benchmark::kMillisecond);

void BM_ComboOneItemText(benchmark::State& state) {
  OpenCombo c(state.range(0));
  Element& item = *c.box->children()[5];
  int changes = 0;
  for (auto _ : state) {
    item.set(Prop::text, "Changed " + std::to_string(++changes));
    c.paint();
  }
}
BENCHMARK(BM_ComboOneItemText)->Arg(5'000)->Arg(20'000)->Unit(benchmark::kMillisecond);

void BM_ComboTypeLetter(benchmark::State& state) {
  OpenCombo c(state.range(0), true);
  for (auto _ : state) {
    test_control::inject_text(*c.window, "S");
    c.paint();
  }
}
BENCHMARK(BM_ComboTypeLetter)->Arg(5'000)->Arg(20'000)->Unit(benchmark::kMillisecond);

}  // namespace
