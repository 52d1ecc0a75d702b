// Painting a window of translucent panels, flat or nested, one card of the
// innermost panel changing colour each frame: repainted partially (only the
// card's region) and fully. Arguments: the number of elements, the depth of
// the nesting (1: every card on the window's canvas) and whether the panels
// and cards are translucent; the opaque tree is the baseline of the same
// frames, so the ratio between the two is what translucency costs.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "orv/ui/headless_driver.hpp"
#include "orv/ui/loop.hpp"
#include "orv/ui/window.hpp"

namespace {

using namespace orv_ui;

constexpr double kWidth = 1040, kHeight = 860;

// `elements` elements in `depth` panels, each panel the size of the window
// holding its share of small cards and the next panel; returns the root and
// sets `changed` to a card of the innermost panel.
Ref<Element> nested_panels(int elements, int depth, double opacity, Element*& changed) {
  Ref<Element> root;
  Element* parent = nullptr;
  const int per_level = elements / depth - 1;
  const int columns = 100;
  for (int level = 0; level < depth; ++level) {
    Ref<Element> panel = Element::make(Kind::canvas);
    panel->set(Prop::width, kWidth);
    panel->set(Prop::height, kHeight);
    panel->set(Prop::opacity, opacity);
    for (int i = 0; i < per_level; ++i) {
      // Spread over the window and shifted a little per level, so every
      // level draws somewhere a change repaints.
      const int at = i * (10000 / std::max(1, per_level));
      Ref<Element> card = Element::make(Kind::border);
      card->set(Prop::canvas_left, double(at % columns) * 10.0 + level % 5);
      card->set(Prop::canvas_top, double(at / columns) * 8.0 + level % 3);
      card->set(Prop::width, 8.0);
      card->set(Prop::height, 6.0);
      card->set(Prop::opacity, opacity);
      card->set(Prop::background, solid(Color::argb(0xFF3070C0)));
      (void)panel->append_child(card);
      if (level == depth - 1 && i == per_level / 2) changed = card.get();
    }
    Element* inner = panel.get();
    if (parent) (void)parent->append_child(panel);
    else root = panel;
    parent = inner;
  }
  return root;
}

void repaint_frames(benchmark::State& state, bool whole_window) {
  const int elements = int(state.range(0)), depth = int(state.range(1));
  const double opacity = state.range(2) ? 0.9 : 1.0;
  Loop loop(make_headless_driver());
  auto window = std::move(*Window::open(loop, {"bench", {kWidth, kHeight}, 1.0}));
  Element* card = nullptr;
  window->set_content(nested_panels(elements, depth, opacity, card));
  window->paint();
  const BrushRef colors[] = {solid(Color::argb(0xFFC03030)), solid(Color::argb(0xFF3070C0))};
  std::size_t frame = 0;
  for (auto _ : state) {
    card->set(Prop::background, colors[++frame % 2]);
    if (whole_window) window->invalidate_render();
    window->paint();
    benchmark::DoNotOptimize(window->surface());
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void translucency_args(benchmark::internal::Benchmark* b) {
  for (int elements : {1000, 10000})
    for (int depth : {1, 50})
      for (int translucent : {0, 1}) b->Args({elements, depth, translucent});
  b->ArgNames({"elements", "depth", "translucent"});
}

void BM_RepaintOneCardAmongPanels(benchmark::State& state) { repaint_frames(state, false); }
BENCHMARK(BM_RepaintOneCardAmongPanels)->Apply(translucency_args)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaintWholeWindowOfPanels(benchmark::State& state) { repaint_frames(state, true); }
BENCHMARK(BM_PaintWholeWindowOfPanels)->Apply(translucency_args)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
