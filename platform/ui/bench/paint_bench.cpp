// Painting a full 1040x860 window holding 2,000 elements: 1,000 rounded,
// bordered cards each with a line of text. Reports frames per second, for
// full frames and for frames that repaint only a changed card's region; and
// for scroll steps, pointer moves, focus moves and a moved open list beside
// or over a map of tile images; and for single changes, children added and
// removed among them, in windows of 5,000 and 20,000 elements.
#include <benchmark/benchmark.h>

#include <string>

#include "orv/ui/headless_driver.hpp"
#include "orv/ui/hit_test.hpp"
#include "orv/ui/loop.hpp"
#include "orv/ui/scroll_viewer.hpp"
#include "orv/ui/test_control.hpp"
#include "orv/ui/window.hpp"

namespace {

using namespace orv_ui;

// A bordered card 18 high at (left, top) on a canvas, its number in it.
Ref<Element> numbered_card(int number, double left, double top, double width) {
  Ref<Element> card = Element::make(Kind::border);
  card->set(Prop::canvas_left, left);
  card->set(Prop::canvas_top, top);
  card->set(Prop::width, width);
  card->set(Prop::height, 18.0);
  card->set(Prop::background, solid(Color::argb(0xFFFFFFFF)));
  card->set(Prop::border_brush, solid(Color::argb(0xFFD0D4DC)));
  card->set(Prop::border_thickness, Thickness::uniform(1));
  Ref<Element> label = Element::make(Kind::text_block);
  label->set(Prop::text, std::to_string(number));
  label->set(Prop::font_size, 11.0);
  (void)card->set_child(label);
  return card;
}

Ref<Element> build_tree(int cards) {
  Ref<Element> root = Element::make(Kind::canvas);
  root->set(Prop::background, solid(Color::argb(0xFFF3F3F3)));
  for (int i = 0; i < cards; ++i) {
    Ref<Element> card = numbered_card(i, double(i % 25) * 41.0 + 4, double(i / 25) * 21.0 + 4, 38.0);
    card->set(Prop::corner_radius, CornerRadius::uniform(4));
    Element* label = card->child();
    label->set(Prop::foreground, solid(Color::argb(0xFF1B1B1B)));
    label->set(Prop::margin, Thickness{4, 1, 0, 0});
    (void)root->append_child(card);
  }
  return root;
}

// Paints frame after frame; with `relayout` every frame also lays out anew.
void paint_frames(benchmark::State& state, bool relayout) {
  Loop loop(make_headless_driver());
  auto window = std::move(*Window::open(loop, {"bench", {1040, 860}, 1.0}));
  window->set_content(build_tree(1000));
  window->paint();  // first layout and text shaping outside the measured frames
  for (auto _ : state) {
    if (relayout) window->invalidate_layout();
    else window->invalidate_render();
    window->paint();
    benchmark::DoNotOptimize(window->surface());
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PaintWindow2000Elements(benchmark::State& state) { paint_frames(state, false); }
BENCHMARK(BM_PaintWindow2000Elements)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LayoutAndPaintWindow2000Elements(benchmark::State& state) { paint_frames(state, true); }
BENCHMARK(BM_LayoutAndPaintWindow2000Elements)->Unit(benchmark::kMillisecond)->UseRealTime();

// One card changes colour each frame: only the region it covers is painted.
// Compare with BM_PaintWindow2000Elements, the full frame of the same tree.
void BM_RepaintAfterOneElementChanges(benchmark::State& state) {
  Loop loop(make_headless_driver());
  auto window = std::move(*Window::open(loop, {"bench", {1040, 860}, 1.0}));
  Ref<Element> root = build_tree(1000);
  window->set_content(root);
  window->paint();
  Element& card = *root->children()[512];
  const BrushRef colors[] = {solid(Color::argb(0xFFFFE0E0)), solid(Color::argb(0xFFFFFFFF))};
  std::size_t frame = 0;
  for (auto _ : state) {
    card.set(Prop::background, colors[++frame % 2]);
    window->paint();
    benchmark::DoNotOptimize(window->surface());
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RepaintAfterOneElementChanges)->Unit(benchmark::kMillisecond)->UseRealTime();

// A shadowed list far taller than the window, scrolled a step each frame:
// its shadow costs what the window shows of it, not the list's length.
// Compare with BM_PaintWindow2000Elements.
void BM_ScrollShadowedLongList(benchmark::State& state) {
  Loop loop(make_headless_driver());
  auto window = std::move(*Window::open(loop, {"bench", {1040, 860}, 1.0}));
  Ref<Element> viewer = Element::make(Kind::scroll_viewer);
  Ref<Element> list = Element::make(Kind::border);
  list->set(Prop::height, 30000.0);
  list->set(Prop::background, solid(Color::argb(0xFFFFFFFF)));
  list->set(Prop::shadow, Shadow{});
  (void)viewer->set_child(list);
  window->set_content(viewer);
  window->paint();
  double offset = 0;
  for (auto _ : state) {
    offset = offset > 20000 ? 0 : offset + 40;
    (void)viewer->change_view(std::nullopt, offset);
    window->paint();
    benchmark::DoNotOptimize(window->surface());
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScrollShadowedLongList)->Unit(benchmark::kMillisecond)->UseRealTime();

// One card's label text changes each frame, which lays the window out again:
// only where boxes changed is repainted. The baseline makes the same change
// and then repaints the whole window, as a layout pass once required.
void text_change_frames(benchmark::State& state, bool whole_window) {
  Loop loop(make_headless_driver());
  auto window = std::move(*Window::open(loop, {"bench", {1040, 860}, 1.0}));
  Ref<Element> root = build_tree(1000);
  window->set_content(root);
  window->paint();
  Element& label = *root->children()[512]->child();
  const char* const texts[] = {"512", "five"};
  std::size_t frame = 0;
  for (auto _ : state) {
    label.set(Prop::text, texts[++frame % 2]);
    if (whole_window) window->invalidate_layout();
    window->paint();
    benchmark::DoNotOptimize(window->surface());
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_RelayoutAfterOneTextChanges(benchmark::State& state) { text_change_frames(state, false); }
BENCHMARK(BM_RelayoutAfterOneTextChanges)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RelayoutAfterOneTextChangesWholeWindowBaseline(benchmark::State& state) { text_change_frames(state, true); }
BENCHMARK(BM_RelayoutAfterOneTextChangesWholeWindowBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// One change to one card of a window holding `state.range(0)` elements
// (cards and their labels, most of them below the window's bottom), made
// each frame: `change` makes it given the card and the frame's number. What
// a frame costs should follow what the change touches, not the window's
// size; the baseline makes the same change and lays out and repaints the
// whole window.
template <class Change>
void one_change_frames(benchmark::State& state, bool whole_window, Change change) {
  Loop loop(make_headless_driver());
  auto window = std::move(*Window::open(loop, {"bench", {1040, 860}, 1.0}));
  Ref<Element> root = build_tree(int(state.range(0) / 2));
  window->set_content(root);
  window->paint();
  Element& card = *root->children()[512];
  std::size_t frame = 0;
  for (auto _ : state) {
    change(card, ++frame);
    if (whole_window) window->invalidate_layout();
    window->paint();
    benchmark::DoNotOptimize(window->surface());
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void label_text_changes(benchmark::State& state, bool whole_window) {
  one_change_frames(state, whole_window, [](Element& card, std::size_t frame) {
    card.child()->set(Prop::text, frame % 2 ? "five" : "512");
  });
}

void BM_OneLabelChangesAmong(benchmark::State& state) { label_text_changes(state, false); }
BENCHMARK(BM_OneLabelChangesAmong)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OneLabelChangesAmongWholeWindowBaseline(benchmark::State& state) { label_text_changes(state, true); }
BENCHMARK(BM_OneLabelChangesAmongWholeWindowBaseline)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OneBackgroundChangesAmong(benchmark::State& state) {
  const BrushRef colors[] = {solid(Color::argb(0xFFFFE0E0)), solid(Color::argb(0xFFFFFFFF))};
  one_change_frames(state, false, [&](Element& card, std::size_t frame) { card.set(Prop::background, colors[frame % 2]); });
}
BENCHMARK(BM_OneBackgroundChangesAmong)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OneCardShowsAndHidesAmong(benchmark::State& state) {
  one_change_frames(state, false, [](Element& card, std::size_t frame) {
    card.set(Prop::visibility, enum_value(frame % 2 ? Visibility::collapsed : Visibility::visible));
  });
}
BENCHMARK(BM_OneCardShowsAndHidesAmong)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A window of `elements` elements: a stack nested 30 deep holding a few
// rows, a scroll viewer showing the middle of a stack of 1,000 rows, and
// cards (a border and its label each) to make up the rest, most of them
// below the window's bottom.
struct ListsAndCards {
  explicit ListsAndCards(int elements)
      : loop(make_headless_driver()), window(std::move(*Window::open(loop, {"bench", {1040, 860}, 1.0}))) {
    Ref<Element> root = Element::make(Kind::canvas);
    root->set(Prop::background, solid(Color::argb(0xFFF3F3F3)));
    Ref<Element> outer = Element::make(Kind::stack_panel);
    outer->set(Prop::canvas_left, 10.0), outer->set(Prop::canvas_top, 10.0);
    deep = outer;
    for (int level = 1; level < 30; ++level) {
      Ref<Element> inner = Element::make(Kind::stack_panel);
      inner->set(Prop::margin, Thickness{2, 0, 0, 0});
      (void)deep->append_child(inner);
      deep = inner;
    }
    for (int i = 0; i < 10; ++i) (void)deep->append_child(row("Deep " + std::to_string(i)));
    (void)root->append_child(outer);
    Ref<Element> viewer = Element::make(Kind::scroll_viewer);
    viewer->set(Prop::canvas_left, 260.0), viewer->set(Prop::canvas_top, 10.0);
    viewer->set(Prop::width, 300.0), viewer->set(Prop::height, 840.0);
    long_list = Element::make(Kind::stack_panel);
    for (int i = 0; i < 1000; ++i) (void)long_list->append_child(row("Row " + std::to_string(i)));
    (void)viewer->set_child(long_list);
    (void)root->append_child(viewer);
    for (int i = 0, cards = (elements - 1043) / 2; i < cards; ++i)
      (void)root->append_child(numbered_card(i, 580.0 + double(i % 10) * 45.0, 4.0 + double(i / 10) * 21.0, 42.0));
    window->set_content(root);
    window->paint();
    change_view(*viewer, std::nullopt, 500 * 16.0 - 400, std::nullopt, true);
    window->paint();
  }
  static Ref<Element> row(std::string text) {
    Ref<Element> label = Element::make(Kind::text_block);
    label->set(Prop::text, std::move(text));
    label->set(Prop::font_size, 12.0);
    label->set(Prop::height, 16.0);
    return label;
  }
  Loop loop;
  std::unique_ptr<Window> window;
  Ref<Element> deep, long_list;
};

// Each frame makes `change` and paints, timed; `undo` takes it back and
// paints, untimed, so that every frame starts from the same tree. The
// baseline makes the same change and lays out and repaints the whole window.
template <class Change, class Undo>
void tree_change_frames(benchmark::State& state, bool whole_window, Change change, Undo undo) {
  ListsAndCards screen(int(state.range(0)));
  for (auto _ : state) {
    change(screen);
    if (whole_window) screen.window->invalidate_layout();
    screen.window->paint();
    benchmark::DoNotOptimize(screen.window->surface());
    state.PauseTiming();
    undo(screen);
    screen.window->paint();
    state.ResumeTiming();
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void append_to_deep_stack(benchmark::State& state, bool whole_window) {
  tree_change_frames(
      state, whole_window, [](ListsAndCards& s) { (void)s.deep->append_child(ListsAndCards::row("Added")); },
      [](ListsAndCards& s) { (void)s.deep->remove_child_at(s.deep->children().size() - 1); });
}

void BM_ChildAppendedToADeepStackAmong(benchmark::State& state) { append_to_deep_stack(state, false); }
BENCHMARK(BM_ChildAppendedToADeepStackAmong)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ChildAppendedToADeepStackAmongWholeWindowBaseline(benchmark::State& state) { append_to_deep_stack(state, true); }
BENCHMARK(BM_ChildAppendedToADeepStackAmongWholeWindowBaseline)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

void remove_from_long_stack(benchmark::State& state, bool whole_window) {
  Ref<Element> removed;
  tree_change_frames(
      state, whole_window,
      [&](ListsAndCards& s) {
        removed = Ref<Element>(s.long_list->children()[500].get());
        (void)s.long_list->remove_child_at(500);
      },
      [&](ListsAndCards& s) { (void)s.long_list->insert_child(500, removed); });
}

void BM_ChildRemovedFromALongStackAmong(benchmark::State& state) { remove_from_long_stack(state, false); }
BENCHMARK(BM_ChildRemovedFromALongStackAmong)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ChildRemovedFromALongStackAmongWholeWindowBaseline(benchmark::State& state) { remove_from_long_stack(state, true); }
BENCHMARK(BM_ChildRemovedFromALongStackAmongWholeWindowBaseline)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

void insert_into_long_stack(benchmark::State& state, bool whole_window) {
  tree_change_frames(
      state, whole_window, [](ListsAndCards& s) { (void)s.long_list->insert_child(500, ListsAndCards::row("Inserted")); },
      [](ListsAndCards& s) { (void)s.long_list->remove_child_at(500); });
}

void BM_ChildInsertedInALongStackAmong(benchmark::State& state) { insert_into_long_stack(state, false); }
BENCHMARK(BM_ChildInsertedInALongStackAmong)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ChildInsertedInALongStackAmongWholeWindowBaseline(benchmark::State& state) { insert_into_long_stack(state, true); }
BENCHMARK(BM_ChildInsertedInALongStackAmongWholeWindowBaseline)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A list in a scroll viewer beside a map of enlarged tile images, as a city
// screen shows them.
Ref<Element> list_beside_map(Ref<Element>& viewer) {
  Ref<Element> root = Element::make(Kind::canvas);
  root->set(Prop::background, solid(Color::argb(0xFFF3F3F3)));
  Ref<Element> map = Element::make(Kind::canvas);
  map->set(Prop::width, 640.0);
  map->set(Prop::height, 860.0);
  map->set(Prop::clip_to_bounds, true);
  for (int i = 0; i < 12; ++i) {
    Bitmap tile = Bitmap::blank(128, 128);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        std::uint8_t* p = tile.pixel(x, y);
        p[0] = std::uint8_t(x * 2), p[1] = std::uint8_t(y * 2), p[2] = std::uint8_t(i * 20), p[3] = 255;
      }
    Ref<Element> image = Element::make(Kind::image);
    image->set(Prop::source, std::make_shared<const Bitmap>(std::move(tile)));
    image->set(Prop::stretch, enum_value(Stretch::fill));
    image->set(Prop::canvas_left, double(i % 3) * 213.0);
    image->set(Prop::canvas_top, double(i / 3) * 213.0);
    image->set(Prop::width, 213.0);
    image->set(Prop::height, 213.0);
    (void)map->append_child(image);
  }
  (void)root->append_child(map);
  viewer = Element::make(Kind::scroll_viewer);
  viewer->set(Prop::canvas_left, 660.0);
  viewer->set(Prop::canvas_top, 20.0);
  viewer->set(Prop::width, 360.0);
  viewer->set(Prop::height, 820.0);
  Ref<Element> rows = Element::make(Kind::stack_panel);
  for (int i = 0; i < 60; ++i) {
    Ref<Element> row = Element::make(Kind::border);
    row->set(Prop::height, 40.0);
    row->set(Prop::corner_radius, CornerRadius::uniform(4));
    row->set(Prop::background, solid(Color::argb(i % 2 ? 0xFFFFFFFF : 0xFFE8ECF4)));
    Ref<Element> label = Element::make(Kind::text_block);
    label->set(Prop::text, "City " + std::to_string(i));
    label->set(Prop::margin, Thickness{8, 10, 0, 0});
    (void)row->set_child(label);
    (void)rows->append_child(row);
  }
  (void)viewer->set_child(rows);
  (void)root->append_child(viewer);
  return root;
}

// The list beside the map, with two buttons and a combo box over the map as
// a city screen's controls.
struct CityScreen {
  CityScreen() : loop(make_headless_driver()), window(std::move(*Window::open(loop, {"bench", {1040, 860}, 1.0}))) {
    Ref<Element> root = list_beside_map(viewer);
    for (double left : {20.0, 120.0}) {
      Ref<Element> button = Element::make(Kind::button);
      button->set(Prop::text, "Zoom");
      button->set(Prop::canvas_left, left), button->set(Prop::canvas_top, 20.0);
      button->set(Prop::width, 80.0), button->set(Prop::height, 32.0);
      (void)root->append_child(button);
      buttons.push_back(button);
    }
    combo = Element::make(Kind::combo_box);
    combo->set(Prop::canvas_left, 20.0), combo->set(Prop::canvas_top, 80.0);
    combo->set(Prop::width, 160.0);
    for (const char* text : {"Streets", "Terrain", "Satellite", "Transit"}) {
      Ref<Element> item = Element::make(Kind::combo_box_item);
      item->set(Prop::text, text);
      (void)combo->append_child(item);
    }
    (void)root->append_child(combo);
    window->set_content(root);
    window->paint();
  }
  Loop loop;
  std::unique_ptr<Window> window;
  Ref<Element> viewer, combo;
  std::vector<Ref<Element>> buttons;
};

// Makes `step` (given the screen and the frame's number) each frame: only
// what it changes is repainted, and nothing when it changes no looks, as the
// loop paints only a window that asks. The baseline makes the same step and
// then repaints the whole window, as such a step once did.
template <class Step>
void step_frames(benchmark::State& state, bool whole_window, Step step) {
  CityScreen screen;
  std::size_t frame = 0;
  for (auto _ : state) {
    step(screen, ++frame);
    if (whole_window) screen.window->invalidate_render();
    if (screen.window->needs_render()) screen.window->paint();
    benchmark::DoNotOptimize(screen.window->surface());
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The list scrolls a wheel notch each frame: only the viewer's box is
// repainted.
void scroll_frames(benchmark::State& state, bool whole_window) {
  step_frames(state, whole_window, [](CityScreen& s, std::size_t frame) {
    change_view(*s.viewer, std::nullopt, frame % 2 ? 48.0 : 0.0, std::nullopt, true);
  });
}

void BM_ScrollStepBesideAMap(benchmark::State& state) { scroll_frames(state, false); }
BENCHMARK(BM_ScrollStepBesideAMap)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScrollStepBesideAMapWholeWindowBaseline(benchmark::State& state) { scroll_frames(state, true); }
BENCHMARK(BM_ScrollStepBesideAMapWholeWindowBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// The combo box, its list open, moves down and back a step each frame: its
// box and its list's old and new places are repainted.
void open_list_moves(benchmark::State& state, bool whole_window) {
  step_frames(state, whole_window, [](CityScreen& s, std::size_t frame) {
    if (frame == 1) s.combo->set(Prop::is_drop_down_open, true);
    s.combo->set(Prop::canvas_top, frame % 2 ? 100.0 : 80.0);
  });
}

void BM_OpenListMovesOverAMap(benchmark::State& state) { open_list_moves(state, false); }
BENCHMARK(BM_OpenListMovesOverAMap)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenListMovesOverAMapWholeWindowBaseline(benchmark::State& state) { open_list_moves(state, true); }
BENCHMARK(BM_OpenListMovesOverAMapWholeWindowBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// The pointer crosses the map's tiles, every fourth frame onto a button (the
// two by turns): only the buttons it enters and leaves are repainted.
void pointer_moves(benchmark::State& state, bool whole_window) {
  step_frames(state, whole_window, [](CityScreen& s, std::size_t frame) {
    const double button_x = frame % 8 == 0 ? 60.0 : 160.0;
    const double x = frame % 4 == 0 ? button_x : 200.0 + double(frame % 4) * 120;
    test_control::inject_pointer(*s.window, PointerPhase::move, {x, 36});
    s.loop.run_pending();
  });
}

void BM_PointerMovesOverAMap(benchmark::State& state) { pointer_moves(state, false); }
BENCHMARK(BM_PointerMovesOverAMap)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PointerMovesOverAMapWholeWindowBaseline(benchmark::State& state) { pointer_moves(state, true); }
BENCHMARK(BM_PointerMovesOverAMapWholeWindowBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// The keyboard's focus goes from one button to the other each frame: the
// old and new rings' areas are repainted.
void focus_moves(benchmark::State& state, bool whole_window) {
  step_frames(state, whole_window, [](CityScreen& s, std::size_t frame) {
    (void)s.window->focus(*s.buttons[frame % 2], FocusState::keyboard);
  });
}

void BM_FocusMovesOverAMap(benchmark::State& state) { focus_moves(state, false); }
BENCHMARK(BM_FocusMovesOverAMap)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FocusMovesOverAMapWholeWindowBaseline(benchmark::State& state) { focus_moves(state, true); }
BENCHMARK(BM_FocusMovesOverAMapWholeWindowBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// Layout alone: a full measure and arrange of the same tree.
void BM_LayoutWindow2000Elements(benchmark::State& state) {
  Loop loop(make_headless_driver());
  auto window = std::move(*Window::open(loop, {"bench", {1040, 860}, 1.0}));
  window->set_content(build_tree(1000));
  window->update_layout();
  for (auto _ : state) {
    window->invalidate_layout();
    window->update_layout();
  }
}
BENCHMARK(BM_LayoutWindow2000Elements)->Unit(benchmark::kMicrosecond);

// Hit testing across the window, as pointer moves do.
void BM_HitTest2000Elements(benchmark::State& state) {
  Loop loop(make_headless_driver());
  auto window = std::move(*Window::open(loop, {"bench", {1040, 860}, 1.0}));
  window->set_content(build_tree(1000));
  window->update_layout();
  double x = 0;
  for (auto _ : state) {
    x = x > 1030 ? 0 : x + 7.3;
    benchmark::DoNotOptimize(hit_test(*window, {x, x * 0.8}));
  }
}
BENCHMARK(BM_HitTest2000Elements)->Unit(benchmark::kMicrosecond);

}  // namespace
