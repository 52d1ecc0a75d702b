// A wrapping label and a text field holding 10 KB to 1 MB of text on the
// headless driver: setting a new text and laying the window out, which
// should cost about ten times more per ten times the text, no faster; then
// one more character (appended to the label, typed at the end of the field)
// and the layout after it, which lays out only the paragraph it changed.

#include <benchmark/benchmark.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <string>

#include "orv/ui/element.hpp"
#include "orv/ui/input.hpp"
#include "orv/ui/loop.hpp"
#include "orv/ui/test_control.hpp"
#include "orv/ui/window.hpp"
#include "orv/xaml_sys/shim_testing.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim {
namespace {

namespace t = testing;

// Words of prose with a paragraph break now and then.
std::string prose(std::int64_t bytes) {
  constexpr std::string_view kWords[] = {"the ", "train ", "leaves ", "Kyoto ", "at ", "nine ", "and ", "reaches ",
                                         "the ", "coast ", "by ", "noon, ", "past ", "rice ", "fields. "};
  std::string text;
  text.reserve(static_cast<std::size_t>(bytes) + 16);
  for (std::size_t i = 0; text.size() < static_cast<std::size_t>(bytes); ++i) {
    text += kWords[i % std::size(kWords)];
    if (i % 97 == 96) text += '\n';
  }
  return text;
}

// The same text in capitals: no paragraph of it is laid out as before.
std::string shouted(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

struct Window {
  Window() {
    setenv("ORV_DISPLAY_DRIVER", "headless", 1);
    t::reset();
    main = orv_xaml_window_new("bench", 800, 600, 320, 400, nullptr);
    root = orv_xaml_window_root(main);
  }
  ~Window() {
    orv_xaml_destroy_element(root);
    t::reset();
  }
  void place(ElementHandle* control) {
    orv_xaml_set_geometry(control, 0, 0, 780, 580);
    orv_xaml_add_child(root, control);
    settle();
  }
  void settle() { t::loop().advance(std::chrono::milliseconds(0)); }
  OrvHostWindow* main = nullptr;
  ElementHandle* root = nullptr;
};

void BM_LabelSetText(benchmark::State& state) {
  const std::string texts[] = {prose(state.range(0)), shouted(prose(state.range(0)))};
  Window w;
  ElementHandle* label = orv_xaml_label_new("", 1);
  w.place(label);
  int which = 0;
  for (auto _ : state) {
    orv_xaml_label_set_text(label, texts[which ^= 1].c_str());
    w.settle();
  }
  orv_xaml_destroy_element(label);
  state.SetBytesProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LabelSetText)->RangeMultiplier(10)->Range(10'000, 1'000'000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_LabelAppendOneCharacter(benchmark::State& state) {
  std::string text = prose(state.range(0));
  Window w;
  ElementHandle* label = orv_xaml_label_new(text.c_str(), 1);
  w.place(label);
  for (auto _ : state) {
    text += 'x';
    orv_xaml_label_set_text(label, text.c_str());
    w.settle();
  }
  orv_xaml_destroy_element(label);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LabelAppendOneCharacter)->RangeMultiplier(10)->Range(10'000, 1'000'000)->Unit(benchmark::kMillisecond)->Complexity();

void ignore_change(uint64_t, const char*) {}

void BM_TextFieldSetText(benchmark::State& state) {
  const std::string texts[] = {prose(state.range(0)), shouted(prose(state.range(0)))};
  Window w;
  ElementHandle* field = orv_xaml_text_field_new("", "", 1, ignore_change);
  w.place(field);
  int which = 0;
  for (auto _ : state) {
    orv_xaml_text_field_set_text(field, texts[which ^= 1].c_str());
    w.settle();
  }
  orv_xaml_destroy_element(field);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TextFieldSetText)->RangeMultiplier(10)->Range(10'000, 1'000'000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_TextFieldTypeOneCharacter(benchmark::State& state) {
  Window w;
  ElementHandle* field = orv_xaml_text_field_new(prose(state.range(0)).c_str(), "", 1, ignore_change);
  w.place(field);
  orv_ui::Window& window = *t::window_of(w.main);
  window.focus(*t::element_of(field));
  w.settle();
  orv_ui::Element& box = *t::element_of(field);
  const std::size_t end = box.get_string(orv_ui::Prop::text).size();
  box.select_text(end, end);
  for (auto _ : state) {
    t::loop().enqueue_input(window, orv_ui::TextInput{"x"});
    w.settle();
  }
  if (box.get_string(orv_ui::Prop::text).size() != end + state.iterations()) state.SkipWithError("not typed");
  orv_xaml_destroy_element(field);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TextFieldTypeOneCharacter)->RangeMultiplier(10)->Range(10'000, 1'000'000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim
