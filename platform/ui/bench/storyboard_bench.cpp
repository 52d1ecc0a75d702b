// One frame of 200 running storyboards, beside the same 200 animated-layer
// writes made directly.

#include <vector>

#include <benchmark/benchmark.h>

#include "orv/ui/element.hpp"
#include "orv/ui/headless_driver.hpp"
#include "orv/ui/loop.hpp"
#include "orv/ui/storyboard.hpp"

namespace orv_ui {
namespace {

// Both benchmarks build the same scene and end in the same set_animated call per element, so the
// gap between their times is what the storyboards and the loop add.
constexpr int kAnimations = 200;

struct Scene {
  Scene() : loop(make_headless_driver()) {
    for (int i = 0; i < kAnimations; ++i) elements.push_back(Element::make(Kind::border));
  }
  Loop loop;
  std::vector<Ref<Element>> elements;
};

void BM_DirectWritesBaseline(benchmark::State& state) {
  Scene s;
  double v = 0;
  for (auto _ : state) {
    // A new value each pass, 0.001 then 0.002, keeps a write from repeating the one before.
    v += 0.001;
    for (auto& e : s.elements) e->set_animated(Prop::opacity, v);
  }
}
BENCHMARK(BM_DirectWritesBaseline)->Unit(benchmark::kMicrosecond);

void BM_StoryboardFrame(benchmark::State& state) {
  Scene s;
  std::vector<std::shared_ptr<Storyboard>> boards;
  for (auto& e : s.elements) {
    auto sb = Storyboard::create();
    sb->duration = 1000 * 1000 * kTicksPerMs;  // never ends while measured
    sb->key_frames = {{0, 0.0}, {sb->duration / 2, 1.0}, {sb->duration, 0.0}};
    // The raw pointer stays valid because s.elements holds a reference, and boards, declared after
    // s, is destroyed first.
    Element* target = e.get();
    // std::get throws unless the value holds a double, so the key frames must stay doubles.
    sb->set_target([target](const AnimatedValue& v) { target->set_animated(Prop::opacity, std::get<double>(v)); },
                   [target] { target->clear_animated(Prop::opacity); });
    sb->begin(s.loop);
    boards.push_back(sb);
  }
  for (auto _ : state) s.loop.advance(std::chrono::milliseconds(17));  // one frame
}
BENCHMARK(BM_StoryboardFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv_ui
