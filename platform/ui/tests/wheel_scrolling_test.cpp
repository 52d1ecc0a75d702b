// Which scroll viewer a wheel turn moves, and how far: nested viewers, the
// ends of their ranges, the horizontal wheel, and the items repeater under
// the wheel and touch.

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "orv/ui/hit_test.hpp"
#include "orv/ui/items_repeater.hpp"
#include "orv/ui/scroll_viewer.hpp"
#include "ui_fixture.hpp"

namespace orv_ui {
namespace {

using testing_support::box;
using testing_support::make;
using testing_support::UiFixture;

Ref<Element> filled(Kind kind, double x, double y, double w, double h) {
  Ref<Element> e = box(kind, x, y, w, h);
  e->set(Prop::background, solid(Color::argb(0xFF808080)));
  return e;
}

// A vertical page 200 x 100 over 1000 of content, holding a strip that
// scrolls only sideways (200 x 50 over 600, at the top) and a box that
// scrolls only up and down (100 x 50 over 100, below the strip, at the left).
struct NestedViews : UiFixture {
  NestedViews() {
    Ref<Element> root = make(Kind::canvas);
    window->set_content(root);
    page = box(Kind::scroll_viewer, 0, 0, 200, 100);
    Ref<Element> page_content = filled(Kind::canvas, 0, 0, 200, 1000);
    (void)page->set_child(page_content);
    (void)root->append_child(page);
    strip = box(Kind::scroll_viewer, 0, 0, 200, 50);
    strip->set(Prop::horizontal_scroll_mode, enum_value(ScrollMode::enabled));
    strip->set(Prop::vertical_scroll_mode, enum_value(ScrollMode::disabled));
    (void)strip->set_child(filled(Kind::canvas, 0, 0, 600, 50));
    (void)page_content->append_child(strip);
    inner = box(Kind::scroll_viewer, 0, 50, 100, 50);
    (void)inner->set_child(filled(Kind::canvas, 0, 0, 100, 100));
    (void)page_content->append_child(inner);
    settle();
  }
  void wheel(Point at, double delta, bool horizontal = false) {
    test_control::inject_wheel(*window, at, delta, horizontal);
    settle();
  }
  Ref<Element> page, strip, inner;
};

constexpr Point kOverStrip{100, 25}, kOverInner{50, 75}, kOverPage{150, 75};

TEST(WheelScrolling, TheNearestViewThatCanMoveThatWayTakesTheTurn) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::function<void(NestedViews&)> before;
    Point at;
    double delta;
    bool horizontal;
    double page_v, strip_h, inner_v;  // the offsets afterwards
  };
  auto none = [](NestedViews&) {};
  const Case cases[] = {
      {"a turn toward the user over the sideways strip scrolls the page", none, kOverStrip, -120, false, 48, 0, 0},
      {"a horizontal turn to the right shows more on the right", none, kOverStrip, 120, true, 0, 48, 0},
      {"a horizontal turn to the left at the start moves nothing", none, kOverStrip, -120, true, 0, 0, 0},
      {"a strip zoomed to twice its size has the room of its zoomed content",
       [](NestedViews& s) {
         s.strip->set(Prop::zoom_mode, true);
         change_view(*s.strip, 500.0, std::nullopt, 2.0, true);
       },
       kOverStrip, 120, true, 0, 548, 0},
      {"a horizontal turn at the strip's end goes nowhere else",
       [](NestedViews& s) { change_view(*s.strip, 400.0, std::nullopt, std::nullopt, true); }, kOverStrip, 120, true,
       0, 400, 0},
      {"the inner box takes a turn while it has room", none, kOverInner, -120, false, 0, 0, 48},
      {"the inner box at its end passes the turn to the page",
       [](NestedViews& s) { change_view(*s.inner, std::nullopt, 50.0, std::nullopt, true); }, kOverInner, -120,
       false, 48, 0, 50},
      {"a disabled inner box passes the turn to the page",
       [](NestedViews& s) { s.inner->set(Prop::is_enabled, false); }, kOverInner, -120, false, 48, 0, 0},
      {"a turn away from the user at the top moves nothing", none, kOverInner, 120, false, 0, 0, 0},
      {"the inner box at its top passes a turn away from the user to the page",
       [](NestedViews& s) { change_view(*s.page, std::nullopt, 20.0, std::nullopt, true); }, kOverInner, 120, false,
       0, 0, 0},
      {"one very large turn stops at the page's end", none, kOverPage, -120000, false, 900, 0, 0},
      {"a delta that is no number moves nothing", none, kOverStrip, nan, false, 0, 0, 0},
      {"with Shift held a turn toward the user shows more on the right",
       [](NestedViews& s) { test_control::hold_modifiers(*s.loop, kModShift); }, kOverStrip, -120, false, 0, 48, 0},
      {"with Shift held a turn over views that scroll only up and down moves nothing",
       [](NestedViews& s) { test_control::hold_modifiers(*s.loop, kModShift); }, kOverInner, -120, false, 0, 0, 0},
      {"with Control held the turn zooms and scrolls nothing",
       [](NestedViews& s) { test_control::hold_modifiers(*s.loop, kModControl); }, kOverInner, -120, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NestedViews s;
    c.before(s);
    s.settle();
    s.wheel(c.at, c.delta, c.horizontal);
    EXPECT_EQ(s.page->scroll().vertical_offset, c.page_v);
    EXPECT_EQ(s.strip->scroll().horizontal_offset, c.strip_h);
    EXPECT_EQ(s.strip->scroll().vertical_offset, 0);
    EXPECT_EQ(s.inner->scroll().vertical_offset, c.inner_v);
  }
}

TEST(WheelScrolling, SmallTurnsAddUpToOneLargeTurn) {
  NestedViews many, one;
  for (int i = 0; i < 7; ++i) many.wheel(kOverInner, -17);
  one.wheel(kOverInner, -119);
  EXPECT_NEAR(many.inner->scroll().vertical_offset, 119.0 / 120 * 48, 1e-9);
  EXPECT_NEAR(many.inner->scroll().vertical_offset, one.inner->scroll().vertical_offset, 1e-9);
}

// Notches that arrive together settle as one view change, which reports
// where the view came to rest.
TEST(WheelScrolling, ABurstOfNotchesEndsInOneFinalViewChange) {
  NestedViews s;
  std::vector<double> finals;
  s.page->add_handler(Event::view_changed, [&](Element& v, EventArgs& args) {
    if (!std::get<ViewChangeData>(args.payload).intermediate) finals.push_back(v.scroll().vertical_offset);
  });
  for (int i = 0; i < 5; ++i) test_control::inject_wheel(*s.window, kOverPage, -120);
  s.settle();
  s.settle();
  EXPECT_EQ(finals, std::vector<double>{240});
  s.wheel(kOverPage, -120);
  s.settle();
  EXPECT_EQ(finals, (std::vector<double>{240, 288}));
}

// With Control held the wheel zooms a view that zooms (here to at most 2)
// about the pointer; it starts 100 down its content, at a zoom of 1.
TEST(WheelScrolling, ControlAndTheWheelZoomAboutThePointer) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double z = std::exp(0.1);  // one notch
  struct Case {
    const char* name;
    std::vector<double> deltas;
    Point at;
    double zoom, h, v;
  };
  const Case cases[] = {
      {"a notch away from the user zooms in", {120}, {100, 50}, z, 100 * z - 100, 150 * z - 50},
      {"a notch toward the user zooms out", {-120}, {0, 0}, 1 / z, 0, 100 / z},
      {"ten tenths of a notch zoom as one notch", std::vector<double>(10, 12), {100, 50}, z, 100 * z - 100,
       150 * z - 50},
      {"a very large turn stops at the largest zoom", {120000}, {100, 50}, 2, 100, 250},
      {"a turn that is no number changes nothing", {nan}, {100, 50}, 1, 0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiFixture f;
    Ref<Element> root = make(Kind::canvas);
    Ref<Element> viewer = box(Kind::scroll_viewer, 0, 0, 200, 100);
    viewer->set(Prop::horizontal_scroll_mode, enum_value(ScrollMode::enabled));
    viewer->set(Prop::zoom_mode, true);
    viewer->set(Prop::max_zoom_factor, 2.0);
    (void)viewer->set_child(filled(Kind::canvas, 0, 0, 400, 1000));
    (void)root->append_child(viewer);
    f.window->set_content(root);
    f.settle();
    change_view(*viewer, std::nullopt, 100.0, std::nullopt, true);
    f.settle();
    test_control::hold_modifiers(*f.loop, kModControl);
    for (double delta : c.deltas) test_control::inject_wheel(*f.window, c.at, delta);
    f.settle();
    const ScrollState& s = viewer->scroll();
    EXPECT_NEAR(s.zoom, c.zoom, 1e-9);
    EXPECT_NEAR(s.horizontal_offset, c.h, 1e-9);
    EXPECT_NEAR(s.vertical_offset, c.v, 1e-9);
  }
}

// A disabled viewer is not zoomed by Control and the wheel.
TEST(WheelScrolling, ADisabledViewerDoesNotZoom) {
  UiFixture f;
  Ref<Element> root = make(Kind::canvas);
  Ref<Element> viewer = box(Kind::scroll_viewer, 0, 0, 200, 100);
  viewer->set(Prop::zoom_mode, true);
  viewer->set(Prop::is_enabled, false);
  (void)viewer->set_child(filled(Kind::canvas, 0, 0, 400, 1000));
  (void)root->append_child(viewer);
  f.window->set_content(root);
  f.settle();
  test_control::hold_modifiers(*f.loop, kModControl);
  test_control::inject_wheel(*f.window, {100, 50}, 120);
  f.settle();
  EXPECT_EQ(viewer->scroll().zoom, 1);
}

// A maximum zoom set below the minimum, before or after it, allows the
// minimum alone: a turn either way, a pinch and a change of view all reach
// it, and no other zoom.
TEST(WheelScrolling, AMaximumZoomBelowTheMinimumAllowsOnlyTheMinimum) {
  for (const bool maximum_first : {false, true}) {
    SCOPED_TRACE(maximum_first ? "the maximum set first" : "the minimum set first");
    for (const double delta : {120.0, -120.0, 0.0}) {
      SCOPED_TRACE(delta);
      UiFixture f;
      Ref<Element> viewer = box(Kind::scroll_viewer, 0, 0, 200, 100);
      viewer->set(Prop::horizontal_scroll_mode, enum_value(ScrollMode::enabled));
      viewer->set(Prop::zoom_mode, true);
      if (maximum_first) viewer->set(Prop::max_zoom_factor, 2.0);
      viewer->set(Prop::min_zoom_factor, 3.0);
      if (!maximum_first) viewer->set(Prop::max_zoom_factor, 2.0);
      (void)viewer->set_child(filled(Kind::canvas, 0, 0, 400, 1000));
      f.window->set_content(viewer);
      f.settle();
      if (delta != 0) {
        test_control::hold_modifiers(*f.loop, kModControl);
        test_control::inject_wheel(*f.window, {100, 50}, delta);
      } else {
        pan_zoomed(*viewer, 0.5, {100, 50});
      }
      f.settle();
      EXPECT_EQ(viewer->scroll().zoom, 3);
      EXPECT_FALSE(change_view(*viewer, std::nullopt, std::nullopt, 2.5, true));
      EXPECT_TRUE(change_view(*viewer, std::nullopt, std::nullopt, 3.0, true));
    }
  }
}

// An endless maximum zoom is no limit, yet no zoom reaches an endless
// factor: a turn, a pinch or a change of view that would leaves the zoom
// where it was, and a pinch still zooms out from there.
TEST(WheelScrolling, AnEndlessMaximumZoomNeverLetsTheZoomBecomeEndless) {
  const double inf = std::numeric_limits<double>::infinity(), huge = std::numeric_limits<double>::max();
  const struct {
    const char* name;
    std::function<void(UiFixture&, Element&)> zoom;
  } cases[] = {
      {"a turn too large for a factor",
       [](UiFixture& f, Element&) { test_control::inject_wheel(*f.window, {100, 50}, 1e7); }},
      {"pinches beyond the largest factor",
       [huge](UiFixture&, Element& viewer) {
         pan_zoomed(viewer, std::sqrt(huge), {100, 50});
         pan_zoomed(viewer, huge, {100, 50});
       }},
      {"a change of view to an endless zoom",
       [inf](UiFixture&, Element& viewer) { EXPECT_FALSE(change_view(viewer, std::nullopt, std::nullopt, inf, true)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UiFixture f;
    Ref<Element> viewer = box(Kind::scroll_viewer, 0, 0, 200, 100);
    viewer->set(Prop::horizontal_scroll_mode, enum_value(ScrollMode::enabled));
    viewer->set(Prop::zoom_mode, true);
    viewer->set(Prop::max_zoom_factor, inf);
    (void)viewer->set_child(filled(Kind::canvas, 0, 0, 400, 1000));
    f.window->set_content(viewer);
    f.settle();
    test_control::hold_modifiers(*f.loop, kModControl);
    c.zoom(f, *viewer);
    f.settle();
    const ScrollState& s = viewer->scroll();
    EXPECT_TRUE(std::isfinite(s.zoom)) << s.zoom;
    const double before = s.zoom;
    pan_zoomed(*viewer, 0.5, {100, 50});
    EXPECT_EQ(s.zoom, before / 2);
  }
}

// A repeater inside a page: the wheel scrolls the repeater, and at either
// of its ends the page around it.
TEST(WheelScrolling, ARepeaterAtItsEndPassesTheTurnOn) {
  UiFixture f{{300, 200}};
  Ref<Element> page = box(Kind::scroll_viewer, 0, 0, 300, 200);
  Ref<Element> content = filled(Kind::stack_panel, 0, 0, 300, 0);
  content->set(Prop::height, std::numeric_limits<double>::quiet_NaN());
  (void)page->set_child(content);
  std::shared_ptr<ItemsRepeater> repeater = ItemsRepeater::create();
  repeater->set_factory({[](std::size_t) { return filled(Kind::canvas, 0, 0, 300, 20); }, [](Element&) {}});
  repeater->set_estimated_height(20);
  Ref<Element> list(&repeater->scroll_viewer());
  list->set(Prop::height, 100.0);
  (void)content->append_child(list);
  (void)content->append_child(filled(Kind::canvas, 0, 0, 300, 400));
  f.window->set_content(page);
  f.settle();
  repeater->set_item_count(10);  // 200 high in a view of 100
  f.settle();
  auto wheel = [&](double delta) {
    test_control::inject_wheel(*f.window, {150, 50}, delta);
    f.settle();
  };
  wheel(-120);
  EXPECT_EQ(repeater->offset(), 48);
  EXPECT_EQ(page->scroll().vertical_offset, 0);
  wheel(-360);
  EXPECT_EQ(repeater->offset(), 100);  // its end
  wheel(-120);
  EXPECT_EQ(repeater->offset(), 100);
  EXPECT_EQ(page->scroll().vertical_offset, 48);
  wheel(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(repeater->offset(), 100);
  EXPECT_EQ(page->scroll().vertical_offset, 48);
  for (std::uint32_t held : {kModControl, kModShift}) {  // a zoom, a sideways turn
    test_control::hold_modifiers(*f.loop, held);
    wheel(360);
    EXPECT_EQ(repeater->offset(), 100);
    EXPECT_EQ(page->scroll().vertical_offset, 48);
  }
}

// A touch pan moves the repeater's view as the wheel does: the rows it
// reaches are realised and the repeater hears of the move.
TEST(WheelScrolling, ATouchPanRealisesTheRowsItReaches) {
  UiFixture f{{300, 200}};
  std::shared_ptr<ItemsRepeater> repeater = ItemsRepeater::create();
  repeater->set_factory({[](std::size_t) { return filled(Kind::canvas, 0, 0, 300, 20); }, [](Element&) {}});
  repeater->set_estimated_height(20);
  int moves = 0;
  repeater->on_view_changed = [&] { ++moves; };
  f.window->set_content(Ref<Element>(&repeater->scroll_viewer()));
  f.settle();
  repeater->set_item_count(100);  // 2000 high in a view of 200
  f.settle();
  auto touch = [&](PointerPhase phase, double y) {
    test_control::inject_pointer(*f.window, phase, {150, y}, PointerDevice::touch);
    f.settle();
  };
  touch(PointerPhase::down, 190);
  for (double y : {150.0, 100.0, 50.0, 10.0}) touch(PointerPhase::move, y);
  f.loop->advance(std::chrono::milliseconds(500));
  touch(PointerPhase::move, 10);  // at rest: no coasting
  touch(PointerPhase::up, 10);
  f.loop->advance(std::chrono::milliseconds(1000));
  EXPECT_EQ(repeater->offset(), 180);
  EXPECT_GT(moves, 0);
  for (std::size_t row : {9u, 18u})  // in view now
    EXPECT_NE(repeater->try_get_element(row), nullptr) << row;
}

// A right-to-left strip 200 wide over three buttons of 200 each: it opens
// on its start, the first button at its right edge, and the offset counts
// from there. The wheel, a touch pan and the focus move it the way they
// would a strip read left to right, seen in a mirror.
TEST(WheelScrolling, ARightToLeftStripStartsAtItsRightEdge) {
  struct Strip : UiFixture {
    Strip() {
      Ref<Element> root = make(Kind::canvas);
      window->set_content(root);
      viewer = box(Kind::scroll_viewer, 0, 0, 200, 50);
      viewer->set(Prop::flow_direction, enum_value(FlowDirection::right_to_left));
      viewer->set(Prop::horizontal_scroll_mode, enum_value(ScrollMode::enabled));
      viewer->set(Prop::vertical_scroll_mode, enum_value(ScrollMode::disabled));
      Ref<Element> row = make(Kind::stack_panel);
      row->set(Prop::orientation, enum_value(Orientation::horizontal));
      for (int i = 0; i < 3; ++i) {
        items.push_back(filled(Kind::button, 0, 0, 200, 50));
        (void)row->append_child(items.back());
      }
      (void)viewer->set_child(row);
      (void)root->append_child(viewer);
      settle();
    }
    double left_of(int item) const { return items[std::size_t(item)]->transform_to_window().apply({0, 0}).x; }
    Ref<Element> viewer;
    std::vector<Ref<Element>> items;
  };
  auto touch_pan = [](Strip& s, double dx) {
    test_control::inject_pointer(*s.window, PointerPhase::down, {50, 25}, PointerDevice::touch);
    s.settle();
    test_control::inject_pointer(*s.window, PointerPhase::move, {50 + dx, 25}, PointerDevice::touch);
    s.settle();
    s.loop->advance(std::chrono::milliseconds(500));
    test_control::inject_pointer(*s.window, PointerPhase::move, {50 + dx, 25}, PointerDevice::touch);
    test_control::inject_pointer(*s.window, PointerPhase::up, {50 + dx, 25}, PointerDevice::touch);
    s.settle();
    s.loop->advance(std::chrono::milliseconds(1000));
    s.settle();
  };
  struct Case {
    const char* name;
    std::function<void(Strip&)> act;
    double offset;
    int shown;            // the item whose left edge the window shows at `shown_at`
    double shown_at;
  };
  const Case cases[] = {
      {"it opens on the first item", [](Strip&) {}, 0, 0, 0},
      {"a horizontal turn to the right at the start moves nothing",
       [](Strip& s) { test_control::inject_wheel(*s.window, {100, 25}, 120, true); }, 0, 0, 0},
      {"a horizontal turn to the left shows more on the left",
       [](Strip& s) { test_control::inject_wheel(*s.window, {100, 25}, -120, true); }, 48, 0, 48},
      {"a finger moving right brings in what lies to the left", [&](Strip& s) { touch_pan(s, 100); }, 100, 0, 100},
      {"a finger moving left at the start moves nothing", [&](Strip& s) { touch_pan(s, -100); }, 0, 0, 0},
      {"the focus on the last item brings it into view",
       [](Strip& s) { s.window->focus(*s.items[2], FocusState::keyboard); }, 400, 2, 0},
      {"an offset the program sets counts from the start",
       [](Strip& s) { change_view(*s.viewer, 200.0, std::nullopt, std::nullopt, true); }, 200, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Strip s;
    c.act(s);
    s.settle();
    EXPECT_NEAR(s.viewer->scroll().horizontal_offset, c.offset, 1e-9);
    EXPECT_NEAR(s.left_of(c.shown), c.shown_at, 1e-9);
    EXPECT_EQ(hit_test(*s.window, {c.shown_at + 10, 25}), s.items[std::size_t(c.shown)].get());
  }
}

}  // namespace
}  // namespace orv_ui
