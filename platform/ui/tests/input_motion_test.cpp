// Recognised gestures, manipulations, scroll viewer view changes,
// storyboards and drag sessions on the headless driver's virtual clock.

#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "orv/ui/drag_drop.hpp"
#include "orv/ui/scroll_viewer.hpp"
#include "orv/ui/swipe_control.hpp"
#include "orv/ui/storyboard.hpp"
#include "ui_fixture.hpp"

namespace orv_ui::input_motion {
namespace {

using namespace std::chrono_literals;
using testing_support::box;
using testing_support::make;
using testing_support::UiFixture;
using test_control::inject_pointer;

struct Scene : UiFixture {
  Scene() {
    root = make(Kind::canvas);
    root->set(Prop::background, solid(Color::argb(0xFFFFFFFF)));
    window->set_content(root);
    settle();
  }
  Ref<Element> add(Ref<Element> e) {
    (void)root->append_child(e);
    settle();
    return e;
  }
  // Names of the events `e` receives, in order.
  void record(Element& e, std::initializer_list<Event> events) {
    for (Event ev : events)
      e.add_handler(ev, [this, ev](Element&, EventArgs& args) {
        seen.push_back(ev);
        if (auto* m = std::get_if<ManipulationData>(&args.payload)) manipulations.push_back(*m);
      });
  }
  void press(Point p, PointerDevice d = PointerDevice::mouse, std::uint32_t id = 1) {
    inject_pointer(*window, PointerPhase::down, p, d, id);
    loop->run_pending();
  }
  void move(Point p, PointerDevice d = PointerDevice::mouse, std::uint32_t id = 1) {
    inject_pointer(*window, PointerPhase::move, p, d, id);
    loop->run_pending();
  }
  void release(Point p, PointerDevice d = PointerDevice::mouse, std::uint32_t id = 1) {
    inject_pointer(*window, PointerPhase::up, p, d, id);
    loop->run_pending();
  }

  Ref<Element> root;
  std::vector<Event> seen;
  std::vector<ManipulationData> manipulations;
};

TEST(Gestures, SecondQuickTapIsADoubleTapAndAThirdStartsOver) {
  Scene s;
  auto b = s.add(box(Kind::border, 10, 10, 100, 100));
  b->set(Prop::background, solid(Color::argb(0xFF000000)));
  s.record(*b, {Event::tapped, Event::double_tapped});
  for (int i = 0; i < 3; ++i) {
    s.press({50, 50});
    s.release({50, 50});
    s.loop->advance(100ms);
  }
  s.loop->advance(600ms);
  s.press({50, 50});
  s.release({50, 50});
  EXPECT_THAT(s.seen, ::testing::ElementsAre(Event::tapped, Event::double_tapped, Event::tapped, Event::tapped));
}

// What one press becomes by its device, its path and its rest: a tap where
// it went up where it went down; holding only for a touch or a pen that
// rests still, and then no tap.
TEST(Gestures, APressTapsOrHoldsByItsDeviceItsPathAndItsRest) {
  struct Case {
    const char* what;
    PointerDevice device;
    bool moves;           // to where it goes up, before it does
    Point up;             // it went down at 50, 50
    std::vector<Event> seen;
  };
  const Case cases[] = {
      {"a mouse resting still taps", PointerDevice::mouse, false, {50, 50}, {Event::tapped}},
      {"a touch resting still holds", PointerDevice::touch, false, {50, 50}, {Event::holding, Event::holding}},
      {"a pen resting still holds", PointerDevice::pen, false, {50, 50}, {Event::holding, Event::holding}},
      {"a touch that moved on before resting", PointerDevice::touch, true, {90, 50}, {}},
      {"a mouse going up elsewhere with no move between", PointerDevice::mouse, false, {90, 90}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene s;
    auto b = s.add(box(Kind::border, 10, 10, 100, 100));
    b->set(Prop::background, solid(Color::argb(0xFF000000)));
    s.record(*b, {Event::tapped, Event::holding});
    s.press({50, 50}, c.device);
    if (c.moves) s.move(c.up, c.device);
    s.loop->advance(600ms);
    s.release(c.up, c.device);
    EXPECT_EQ(s.seen, c.seen);
  }
}

// An element that refuses double taps hears each quick tap as a tap.
TEST(Gestures, AnElementThatRefusesDoubleTapsHearsTwoTaps) {
  Scene s;
  auto b = s.add(box(Kind::border, 10, 10, 100, 100));
  b->set(Prop::background, solid(Color::argb(0xFF000000)));
  b->set(Prop::is_double_tap_enabled, false);
  s.record(*b, {Event::tapped, Event::double_tapped});
  for (int i = 0; i < 2; ++i) {
    s.press({50, 50});
    s.release({50, 50});
    s.loop->advance(100ms);
  }
  EXPECT_THAT(s.seen, ::testing::ElementsAre(Event::tapped, Event::tapped));
}

// The mouse's right button asks for a context menu: it taps nothing, and
// an item it lands on stays unselected.
TEST(Gestures, ARightClickIsNoTap) {
  Scene s;
  Ref<Element> list = box(Kind::list_view, 10, 10, 100, 100);
  Ref<Element> item = make(Kind::list_view_item);
  item->set(Prop::height, 40.0);
  ASSERT_TRUE(list->append_child(item));
  s.add(list);
  s.record(*item, {Event::tapped, Event::pointer_pressed});
  test_control::right_click_at(*s.window, {50, 30});
  s.settle();
  EXPECT_THAT(s.seen, ::testing::ElementsAre(Event::pointer_pressed));
  EXPECT_EQ(list->get_int(Prop::selected_index), -1);
  test_control::click_at(*s.window, {50, 30});
  s.settle();
  EXPECT_THAT(s.seen, ::testing::ElementsAre(Event::pointer_pressed, Event::pointer_pressed, Event::tapped));
  EXPECT_EQ(list->get_int(Prop::selected_index), 0);
}

TEST(Gestures, TouchHeldStillRaisesHoldingAndNoTap) {
  Scene s;
  auto b = s.add(box(Kind::border, 10, 10, 100, 100));
  b->set(Prop::background, solid(Color::argb(0xFF000000)));
  std::vector<HoldingState> states;
  b->add_handler(Event::holding, [&](Element&, EventArgs& a) { states.push_back(std::get<HoldingData>(a.payload).state); });
  s.record(*b, {Event::tapped});
  s.press({50, 50}, PointerDevice::touch);
  s.loop->advance(600ms);
  s.release({50, 50}, PointerDevice::touch);
  EXPECT_THAT(states, ::testing::ElementsAre(HoldingState::started, HoldingState::completed));
  EXPECT_TRUE(s.seen.empty());
}

TEST(Gestures, MouseDragManipulatesAnElementThatAsksForTranslation) {
  Scene s;
  auto b = s.add(box(Kind::border, 0, 0, 200, 200));
  b->set(Prop::background, solid(Color::argb(0xFF000000)));
  b->set(Prop::manipulation_mode, std::int64_t{1});  // TranslateX only
  s.record(*b, {Event::manipulation_started, Event::manipulation_delta, Event::manipulation_completed});
  s.press({20, 20});
  s.loop->advance(10ms);
  s.move({45, 30});
  s.loop->advance(10ms);
  s.move({70, 40});
  s.release({70, 40});
  EXPECT_THAT(s.seen, ::testing::ElementsAre(Event::manipulation_started, Event::manipulation_delta,
                                           Event::manipulation_delta, Event::manipulation_completed));
  EXPECT_EQ(s.manipulations.back().translation.x, 50);
  EXPECT_EQ(s.manipulations.back().translation.y, 0);  // the mode leaves the other axis out
  EXPECT_NEAR(s.manipulations.back().velocity.x, 2.5, 1e-9);
}

// A pointer that rests before it lifts ends the manipulation without speed.
TEST(Gestures, APointerRestingBeforeItLiftsEndsWithoutSpeed) {
  Scene s;
  auto b = s.add(box(Kind::border, 0, 0, 200, 200));
  b->set(Prop::background, solid(Color::argb(0xFF000000)));
  b->set(Prop::manipulation_mode, std::int64_t{1});
  s.record(*b, {Event::manipulation_completed});
  s.press({20, 20});
  s.loop->advance(10ms);
  s.move({45, 30});
  s.loop->advance(10ms);
  s.move({70, 40});
  s.loop->advance(200ms);
  s.release({70, 40});
  ASSERT_EQ(s.manipulations.size(), 1u);
  EXPECT_EQ(s.manipulations.back().translation.x, 50);
  EXPECT_EQ(s.manipulations.back().velocity.x, 0);
}

TEST(Gestures, TwoTouchesScaleAndRotate) {
  Scene s;
  auto b = s.add(box(Kind::border, 0, 0, 300, 300));
  b->set(Prop::background, solid(Color::argb(0xFF000000)));
  b->set(Prop::manipulation_mode, std::int64_t{1 | 2 | 16 | 32});
  s.record(*b, {Event::manipulation_delta});
  s.press({100, 100}, PointerDevice::touch, 7);
  s.press({200, 100}, PointerDevice::touch, 8);
  s.move({250, 100}, PointerDevice::touch, 8);  // twice as far apart
  ASSERT_FALSE(s.manipulations.empty());
  EXPECT_NEAR(s.manipulations.back().scale, 1.5, 1e-9);
  s.move({100, 250}, PointerDevice::touch, 8);  // turned a quarter
  EXPECT_NEAR(s.manipulations.back().rotation, 90 - 0, 1e-9);
}

// Two touches that spread and then turn: a mode that asks for scale or for
// rotation alone hears only that one.
TEST(Gestures, TwoTouchesReportOnlyWhatTheModeAsksFor) {
  struct Case {
    std::int64_t mode;
    double scale, rotation;
  };
  for (const Case& c : {Case{32, 1.5, 0}, Case{16, 1, 90}}) {
    SCOPED_TRACE(c.mode);
    Scene s;
    auto b = s.add(box(Kind::border, 0, 0, 300, 300));
    b->set(Prop::background, solid(Color::argb(0xFF000000)));
    b->set(Prop::manipulation_mode, c.mode);
    s.record(*b, {Event::manipulation_delta});
    s.press({100, 100}, PointerDevice::touch, 7);
    s.press({200, 100}, PointerDevice::touch, 8);
    s.move({250, 100}, PointerDevice::touch, 8);
    s.move({100, 250}, PointerDevice::touch, 8);
    ASSERT_FALSE(s.manipulations.empty());
    EXPECT_NEAR(s.manipulations.back().scale, c.scale, 1e-9);
    EXPECT_NEAR(s.manipulations.back().rotation, c.rotation, 1e-9);
  }
}

// A click that never moved manipulates nothing, and neither does the
// right button, which asks for a context menu, dragged.
TEST(Gestures, NeitherAClickNorARightButtonDragManipulates) {
  Scene s;
  auto b = s.add(box(Kind::border, 0, 0, 200, 200));
  b->set(Prop::background, solid(Color::argb(0xFF000000)));
  b->set(Prop::manipulation_mode, std::int64_t{1});
  s.record(*b, {Event::manipulation_started, Event::manipulation_delta, Event::manipulation_completed});
  s.press({20, 20});
  s.release({20, 20});
  EXPECT_TRUE(s.seen.empty());
  s.loop->advance(1000ms);
  for (const auto& [phase, at] : {std::pair{PointerPhase::down, Point{20, 20}}, std::pair{PointerPhase::move, Point{45, 30}},
                                  std::pair{PointerPhase::move, Point{70, 40}}, std::pair{PointerPhase::up, Point{70, 40}}}) {
    PointerInput input{phase, {}};
    input.data.position = at;
    input.data.buttons = 2;
    s.window->loop().enqueue_input(*s.window, input);
  }
  s.loop->run_pending();
  EXPECT_TRUE(s.seen.empty());
}

TEST(Gestures, CompleteEndsTheManipulationAtOnce) {
  Scene s;
  auto b = s.add(box(Kind::border, 0, 0, 200, 200));
  b->set(Prop::background, solid(Color::argb(0xFF000000)));
  b->set(Prop::manipulation_mode, std::int64_t{3});
  b->add_handler(Event::manipulation_delta, [](Element&, EventArgs& a) { std::get<ManipulationData>(a.payload).complete(); });
  s.record(*b, {Event::manipulation_delta, Event::manipulation_completed});
  s.press({20, 20});
  s.move({40, 20});
  s.move({60, 20});
  s.release({60, 20});
  EXPECT_THAT(s.seen, ::testing::ElementsAre(Event::manipulation_delta, Event::manipulation_completed));
}

struct ScrollScene : Scene {
  ScrollScene() {
    viewer = box(Kind::scroll_viewer, 0, 0, 200, 100);
    content = box(Kind::canvas, 0, 0, 200, 1000);
    content->set(Prop::background, solid(Color::argb(0xFF000000)));
    (void)viewer->set_child(content);
    add(viewer);
    viewer->add_handler(Event::view_changed, [this](Element& v, EventArgs& a) {
      changes.push_back({v.scroll().vertical_offset, std::get<ViewChangeData>(a.payload).intermediate});
    });
  }
  Ref<Element> viewer, content;
  std::vector<std::pair<double, bool>> changes;  // offset, intermediate
};

TEST(ScrollViewer, AnimatedChangeReportsIntermediateViewsThenOneFinal) {
  ScrollScene s;
  ASSERT_TRUE(change_view(*s.viewer, std::nullopt, 300.0, std::nullopt, false));
  s.loop->advance(400ms);
  ASSERT_GE(s.changes.size(), 3u);
  EXPECT_EQ(s.changes.back(), (std::pair{300.0, false}));
  for (std::size_t i = 0; i + 1 < s.changes.size(); ++i) EXPECT_TRUE(s.changes[i].second) << i;
  EXPECT_LT(s.changes.front().first, 300.0);
}

TEST(ScrollViewer, ImmediateChangeReportsOneFinalViewOnALaterTurn) {
  ScrollScene s;
  ASSERT_TRUE(change_view(*s.viewer, std::nullopt, 5000.0, std::nullopt, true));
  EXPECT_TRUE(s.changes.empty());
  s.loop->run_pending();
  EXPECT_THAT(s.changes, ::testing::ElementsAre(std::pair{900.0, false}));  // clamped to the range
}

TEST(ScrollViewer, ZoomNeedsZoomModeAndStaysWithinTheLimits) {
  ScrollScene s;
  EXPECT_FALSE(change_view(*s.viewer, std::nullopt, std::nullopt, 2.0, true));
  s.viewer->set(Prop::zoom_mode, true);
  s.viewer->set(Prop::max_zoom_factor, 4.0);
  EXPECT_FALSE(change_view(*s.viewer, std::nullopt, std::nullopt, 5.0, true));
  EXPECT_TRUE(change_view(*s.viewer, std::nullopt, std::nullopt, 2.0, true));
  EXPECT_EQ(s.viewer->scroll().zoom, 2.0);
  EXPECT_EQ(scrollable_height(*s.viewer), 1900);
}

TEST(ScrollViewer, TouchFlingCoastsThenSettles) {
  ScrollScene s;
  std::vector<Event> events;
  for (Event e : {Event::direct_manipulation_started, Event::view_changing, Event::direct_manipulation_completed})
    s.viewer->add_handler(e, [&events, e](Element&, EventArgs&) { events.push_back(e); });
  s.press({100, 90}, PointerDevice::touch);
  s.loop->advance(10ms);
  s.move({100, 60}, PointerDevice::touch);
  s.loop->advance(10ms);
  s.move({100, 30}, PointerDevice::touch);
  s.release({100, 30}, PointerDevice::touch);
  s.loop->advance(3000ms);
  EXPECT_THAT(events, ::testing::ElementsAre(Event::direct_manipulation_started, Event::view_changing,
                                           Event::direct_manipulation_completed));
  ASSERT_FALSE(s.changes.empty());
  EXPECT_FALSE(s.changes.back().second);
  EXPECT_GT(s.changes.back().first, 60);  // coasted past where the finger left it
}

// A strip that scrolls only sideways, 200 x 50 over 600, at the top of the
// viewer's content: a touch stroke goes to whichever scrolls along it.
// An element that takes vertical moves with the system's handling keeps a
// vertical touch stroke: the viewer around it stays where it is.
TEST(ScrollViewer, AnElementTakingVerticalMovesKeepsAVerticalStroke) {
  ScrollScene s;
  Ref<Element> pad = box(Kind::border, 0, 0, 200, 100);
  pad->set(Prop::background, solid(Color::argb(0xFF000000)));
  pad->set(Prop::manipulation_mode, kManipulationSystem | 1 | 2);
  (void)s.content->append_child(pad);
  s.settle();
  s.record(*pad, {Event::manipulation_started});
  s.press({100, 80}, PointerDevice::touch);
  s.move({100, 50}, PointerDevice::touch);
  s.move({100, 20}, PointerDevice::touch);
  s.release({100, 20}, PointerDevice::touch);
  s.loop->advance(3000ms);
  EXPECT_THAT(s.seen, ::testing::ElementsAre(Event::manipulation_started));
  EXPECT_EQ(s.viewer->scroll().vertical_offset, 0);
}

TEST(ScrollViewer, ATouchStrokeScrollsTheNearestViewerThatScrollsAlongIt) {
  struct Case {
    const char* name;
    Point from, to;
    double viewer_v, strip_h;
  };
  const Case cases[] = {
      {"an upward stroke over the strip scrolls the page", {100, 45}, {100, 5}, 40, 0},
      {"a leftward stroke over the strip scrolls the strip", {150, 25}, {50, 25}, 0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScrollScene s;
    Ref<Element> strip = box(Kind::scroll_viewer, 0, 0, 200, 50);
    strip->set(Prop::horizontal_scroll_mode, enum_value(ScrollMode::enabled));
    strip->set(Prop::vertical_scroll_mode, enum_value(ScrollMode::disabled));
    Ref<Element> strip_content = box(Kind::canvas, 0, 0, 600, 50);
    strip_content->set(Prop::background, solid(Color::argb(0xFF000000)));
    (void)strip->set_child(strip_content);
    (void)s.content->append_child(strip);
    s.settle();
    s.press(c.from, PointerDevice::touch);
    s.move({(c.from.x + c.to.x) / 2, (c.from.y + c.to.y) / 2}, PointerDevice::touch);
    s.move(c.to, PointerDevice::touch);
    s.loop->advance(500ms);  // no coasting: the finger rests before it lifts
    s.move(c.to, PointerDevice::touch);
    s.release(c.to, PointerDevice::touch);
    s.loop->advance(3000ms);
    EXPECT_EQ(s.viewer->scroll().vertical_offset, c.viewer_v);
    EXPECT_EQ(strip->scroll().horizontal_offset, c.strip_h);
  }
}

// A list 200 x 50 over 80 at the top of the page's content: a touch pan
// moves it until its end, then the page goes on, in the same stroke or from
// its start when the list is already there.
TEST(ScrollViewer, ATouchPanThatTakesAViewerToItsEndGoesOnInTheOneAroundIt) {
  struct Case {
    const char* name;
    double list_before;
    std::vector<double> finger_ys;  // after the press at 45
    double list, page;
  };
  const Case cases[] = {
      {"within the list's room", 0, {35, 25}, 20, 0},
      {"past the list's end", 0, {25, 5, -15}, 30, 20},
      {"from the list's end", 30, {35, 25}, 30, 20},
      {"back from the list's end", 30, {55, 65}, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScrollScene s;
    Ref<Element> list = box(Kind::scroll_viewer, 0, 0, 200, 50);
    Ref<Element> rows = box(Kind::canvas, 0, 0, 200, 80);
    rows->set(Prop::background, solid(Color::argb(0xFF000000)));
    (void)list->set_child(rows);
    (void)s.content->append_child(list);
    s.settle();
    ASSERT_TRUE(change_view(*list, std::nullopt, c.list_before, std::nullopt, true));
    s.loop->run_pending();
    s.press({100, 45}, PointerDevice::touch);
    for (double y : c.finger_ys) s.move({100, y}, PointerDevice::touch);
    s.loop->advance(500ms);  // no coasting: the finger rests before it lifts
    s.move({100, c.finger_ys.back()}, PointerDevice::touch);
    s.release({100, c.finger_ys.back()}, PointerDevice::touch);
    s.loop->advance(3000ms);
    EXPECT_EQ(list->scroll().vertical_offset, c.list);
    EXPECT_EQ(s.viewer->scroll().vertical_offset, c.page);
  }
}

// Two fingers spreading over a viewer that zooms (to at most 3) zoom it
// about the point between them, which here does not move.
TEST(ScrollViewer, TwoFingersSpreadingZoomAViewerThatZooms) {
  struct Case {
    const char* name;
    bool zooms;
    double spread_to;  // each finger's distance from the centre
    double zoom, vertical;
  };
  const Case cases[] = {
      {"to twice as far apart", true, 40, 2, 50},
      {"beyond the largest zoom", true, 100, 3, 100},
      {"over a viewer that does not zoom", false, 40, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScrollScene s;
    s.viewer->set(Prop::zoom_mode, c.zooms);
    s.viewer->set(Prop::max_zoom_factor, 3.0);
    s.settle();
    s.press({80, 50}, PointerDevice::touch, 1);
    s.press({120, 50}, PointerDevice::touch, 2);
    for (double d : {30.0, c.spread_to}) {
      s.move({100 - d, 50}, PointerDevice::touch, 1);
      s.move({100 + d, 50}, PointerDevice::touch, 2);
    }
    s.release({100 - c.spread_to, 50}, PointerDevice::touch, 1);
    s.release({100 + c.spread_to, 50}, PointerDevice::touch, 2);
    s.loop->advance(3000ms);
    EXPECT_DOUBLE_EQ(s.viewer->scroll().zoom, c.zoom);
    EXPECT_DOUBLE_EQ(s.viewer->scroll().vertical_offset, c.vertical);
    ASSERT_FALSE(s.changes.empty());
    EXPECT_FALSE(s.changes.back().second);
  }
}

TEST(SwipeControl, TouchSwipesSidewaysOpenAndVerticalOnesScrollTheViewer) {
  ScrollScene s;
  Ref<Element> content = make(Kind::canvas);
  content->set(Prop::background, solid(Color::argb(0xFF000000)));
  std::shared_ptr<SwipeControl> swipe = SwipeControl::create(content);
  swipe->root().set(Prop::width, 200.0);
  swipe->root().set(Prop::height, 1000.0);
  int invoked = 0;
  swipe->set_items(SwipeControl::Side::left, {{"Pin", "", std::nullopt, [&] { ++invoked; }}});
  (void)s.viewer->set_child(Ref<Element>(&swipe->root()));
  s.settle();
  auto stroke = [&](Point from, Point to, PointerDevice device) {
    s.press(from, device);
    s.move({(from.x + to.x) / 2, (from.y + to.y) / 2}, device);
    s.move(to, device);
    s.release(to, device);
    s.settle();
  };
  stroke({20, 50}, {140, 50}, PointerDevice::mouse);  // the mouse does not swipe
  EXPECT_FALSE(swipe->open_side());
  stroke({20, 50}, {50, 50}, PointerDevice::touch);  // short of half the items: springs back
  EXPECT_FALSE(swipe->open_side());
  stroke({20, 50}, {140, 50}, PointerDevice::touch);
  EXPECT_EQ(swipe->open_side(), SwipeControl::Side::left);
  EXPECT_DOUBLE_EQ(swipe->offset(), SwipeControl::kItemWidth);  // no further than the items
  EXPECT_TRUE(swipe->invoke(SwipeControl::Side::left, 0));
  EXPECT_FALSE(swipe->invoke(SwipeControl::Side::right, 0));
  EXPECT_EQ(invoked, 1);
  EXPECT_FALSE(swipe->open_side());
  stroke({100, 90}, {104, 20}, PointerDevice::touch);
  EXPECT_GT(s.viewer->scroll().vertical_offset, 0);
  EXPECT_FALSE(swipe->open_side());
  // An open side that loses its items closes.
  swipe->open(SwipeControl::Side::left);
  swipe->set_items(SwipeControl::Side::left, {});
  EXPECT_FALSE(swipe->open_side());
  swipe->open(SwipeControl::Side::right);  // no items: nothing to uncover
  EXPECT_FALSE(swipe->open_side());
}

TEST(Storyboard, KeyFramesRepeatsAndReverse) {
  Storyboard::create();
  auto sb = Storyboard::create();
  sb->duration = 300 * kTicksPerMs;
  sb->key_frames = {{0, 0.0}, {150 * kTicksPerMs, 10.0}, {300 * kTicksPerMs, 40.0}};
  struct Case {
    bool reverse;
    double repeat;
    std::int64_t at_ms;
    double value;
  };
  const Case cases[] = {
      {false, 1, 75, 5},    {false, 1, 225, 25},  {false, 1, 900, 40},  // held at the end
      {true, 1, 450, 10},   {true, 1, 600, 0},    {true, 0.5, 600, 40},  // half a pass: forward only
      {false, 2, 450, 10},  {false, 2, 600, 40},
  };
  for (const Case& c : cases) {
    sb->auto_reverse = c.reverse;
    sb->repeat_count = c.repeat;
    EXPECT_EQ(std::get<double>(sb->value_at(c.at_ms * kTicksPerMs)), c.value) << c.at_ms << " " << c.reverse;
  }
}

TEST(Storyboard, WritesTheAnimationLayerUntilStopped) {
  Scene s;
  auto e = s.add(box(Kind::border, 0, 0, 10, 10));
  e->set(Prop::opacity, 0.25);
  auto sb = Storyboard::create();
  sb->duration = 300 * kTicksPerMs;
  sb->key_frames = {{0, 0.0}, {150 * kTicksPerMs, 0.5}, {300 * kTicksPerMs, 1.0}};
  int completions = 0;
  sb->completed = [&] { ++completions; };
  sb->set_target([&](const AnimatedValue& v) { e->set_animated(Prop::opacity, std::get<double>(v)); },
                 [&] { e->clear_animated(Prop::opacity); });
  sb->begin(*s.loop);
  EXPECT_EQ(e->get_double(Prop::opacity), 0.0);
  s.loop->advance(151ms);
  EXPECT_NEAR(e->get_double(Prop::opacity), 0.5, 0.01);
  s.loop->advance(200ms);
  EXPECT_EQ(e->get_double(Prop::opacity), 1.0);
  s.loop->advance(200ms);
  EXPECT_EQ(completions, 1);
  sb->stop();
  EXPECT_EQ(e->get_double(Prop::opacity), 0.25);
}

// An animation's owner may let it go while it runs (its element was
// destroyed): the frame clock stops once nothing else subscribes.
TEST(Storyboard, OneLetGoWhileRunningStopsTheFrames) {
  Scene s;
  auto sb = Storyboard::create();
  sb->duration = 300 * kTicksPerMs;
  sb->repeat_count = std::numeric_limits<double>::infinity();
  sb->key_frames = {{0, 0.0}, {300 * kTicksPerMs, 1.0}};
  sb->begin(*s.loop);
  s.loop->advance(50ms);
  EXPECT_TRUE(s.loop->wants_frames());
  sb.reset();
  s.loop->advance(50ms);
  EXPECT_FALSE(s.loop->wants_frames());
}

struct DragScene : Scene {
  DragScene() {
    source = add(box(Kind::border, 0, 0, 50, 50));
    target = add(box(Kind::border, 100, 0, 50, 50));
    for (auto* e : {&source, &target}) (*e)->set(Prop::background, solid(Color::argb(0xFF000000)));
    source->set(Prop::can_drag, true);
    target->set(Prop::allow_drop, true);
    source->add_handler(Event::drag_starting, [this](Element&, EventArgs& a) {
      auto& e = *std::get<DragEventRef>(a.payload);
      e.data->set_text("hi");
      e.data->requested_operation = kOperationCopy;
      if (defer) resume = e.take_deferral();
    });
    source->add_handler(Event::drop_completed, [this](Element&, EventArgs& a) {
      results.push_back(std::get<DragEventRef>(a.payload)->accepted_operation);
    });
    for (Event ev : {Event::drag_enter, Event::drag_over, Event::drag_leave, Event::drop})
      target->add_handler(ev, [this, ev](Element&, EventArgs& a) {
        seen.push_back(ev);
        auto& e = *std::get<DragEventRef>(a.payload);
        // Lists and tab strips answer only drag_over, as their platform lets them.
        const bool answers = ev == Event::drop || ev == Event::drag_over || (ev == Event::drag_enter && !over_only);
        if (answers) e.accepted_operation = accept ? kOperationCopy : kOperationNone;
        if (ev == Event::drop) dropped = e.data->text().value_or("");
        if (ev == Event::drop && defer_drop) resume_drop = e.take_deferral();
      });
    root->add_handler(Event::pointer_moved, [this](Element&, EventArgs&) { ++root_moves; });
  }
  void drag_over_and_release() {
    press({25, 25});
    move({60, 25});
    move({120, 25});
    move({125, 25});
    release({125, 25});
  }
  Ref<Element> source, target;
  bool accept = true, defer = false, over_only = false, defer_drop = false;
  std::function<void()> resume, resume_drop;
  int root_moves = 0;
  std::string dropped;
  std::vector<std::uint32_t> results;
};

TEST(DragSession, DeliversThePackageToAnAcceptingTarget) {
  DragScene s;
  s.drag_over_and_release();
  EXPECT_THAT(s.seen, ::testing::ElementsAre(Event::drag_enter, Event::drag_over, Event::drop));
  EXPECT_EQ(s.dropped, "hi");
  EXPECT_THAT(s.results, ::testing::ElementsAre(kOperationCopy));
}

// A touch pans what it strokes: from an element that can be dragged it
// starts no drag, where a pen does.
TEST(DragSession, ATouchStartsNoDragWhereAPenDoes) {
  for (const PointerDevice device : {PointerDevice::touch, PointerDevice::pen}) {
    SCOPED_TRACE(device == PointerDevice::touch ? "touch" : "pen");
    DragScene s;
    s.press({25, 25}, device);
    s.move({60, 25}, device);
    s.move({125, 25}, device);
    s.release({125, 25}, device);
    EXPECT_EQ(s.dropped, device == PointerDevice::touch ? "" : "hi");
  }
}

// A target that accepts only what the source does not allow drops nothing.
TEST(DragSession, ATargetAcceptingWhatTheSourceDoesNotAllowGetsNoDrop) {
  DragScene s;
  s.source->add_handler(Event::drag_starting, [](Element&, EventArgs& a) {
    std::get<DragEventRef>(a.payload)->allowed_operations = kOperationMove;
  });
  s.drag_over_and_release();  // the target accepts a copy
  EXPECT_THAT(s.seen, ::testing::ElementsAre(Event::drag_enter, Event::drag_over, Event::drag_leave));
  EXPECT_EQ(s.dropped, "");
  EXPECT_THAT(s.results, ::testing::ElementsAre(kOperationNone));
}

// A drag cancelled while its start waits for its package never began: its
// source hears no completion, and the package that comes late starts none.
TEST(DragSession, ADragCancelledBeforeItsPackageCameCompletesNothing) {
  DragScene s;
  s.defer = true;
  s.press({25, 25});
  s.move({60, 25});
  ASSERT_TRUE(s.resume);
  test_control::inject_key(*s.window, kKeyEscape, true);
  s.loop->run_pending();
  s.resume();
  s.move({125, 25});
  s.release({125, 25});
  EXPECT_TRUE(s.seen.empty());
  EXPECT_TRUE(s.results.empty());
}

TEST(DragSession, ARefusingTargetGetsLeaveAndNoDrop) {
  DragScene s;
  s.accept = false;
  s.drag_over_and_release();
  EXPECT_THAT(s.seen, ::testing::ElementsAre(Event::drag_enter, Event::drag_over, Event::drag_leave));
  EXPECT_THAT(s.results, ::testing::ElementsAre(kOperationNone));
}

TEST(DragSession, ADeferredStartWaitsForItsPackage) {
  DragScene s;
  s.defer = true;
  s.drag_over_and_release();
  EXPECT_TRUE(s.seen.empty());
  ASSERT_TRUE(s.resume);
  s.resume();
  EXPECT_THAT(s.seen, ::testing::ElementsAre(Event::drag_enter, Event::drag_over, Event::drop));
  EXPECT_EQ(s.dropped, "hi");
}

// A target asked only with drag_enter on the move that reached it is asked
// with drag_over before a release there decides, as the platform asks while
// the pointer rests.
TEST(DragSession, AReleaseWhereTheDragEnteredAsksTheTargetOnce) {
  DragScene s;
  s.over_only = true;
  s.press({25, 25});
  s.move({60, 25});
  s.move({120, 25});
  s.release({120, 25});
  EXPECT_THAT(s.seen, ::testing::ElementsAre(Event::drag_enter, Event::drag_over, Event::drop));
  EXPECT_EQ(s.dropped, "hi");
  EXPECT_THAT(s.results, ::testing::ElementsAre(kOperationCopy));
}

// What lies under a pointer at rest can change: the release asks what is
// there now, and a target taken out of the tree gets its leave, no drop.
TEST(DragSession, AReleaseOverATargetThatLeftTheTreeDropsNothing) {
  DragScene s;
  s.press({25, 25});
  s.move({60, 25});
  s.move({120, 25});
  s.move({125, 25});
  ASSERT_TRUE(s.root->remove_child(*s.target));
  s.settle();
  s.release({125, 25});
  EXPECT_THAT(s.seen, ::testing::ElementsAre(Event::drag_enter, Event::drag_over, Event::drag_leave));
  EXPECT_THAT(s.results, ::testing::ElementsAre(kOperationNone));
}

// Once released, the session no longer holds the pointer while the drop
// reads its data: the pointer moves again, and a click drops nothing more.
TEST(DragSession, ADeferredDropNeitherHoldsThePointerNorDropsTwice) {
  DragScene s;
  s.defer_drop = true;
  s.drag_over_and_release();
  ASSERT_TRUE(s.resume_drop);
  EXPECT_TRUE(s.results.empty());
  const int moves = s.root_moves;
  s.move({130, 30});
  s.press({130, 30});
  s.release({130, 30});
  EXPECT_GT(s.root_moves, moves);
  EXPECT_THAT(s.seen, ::testing::ElementsAre(Event::drag_enter, Event::drag_over, Event::drop));
  s.resume_drop();
  EXPECT_THAT(s.results, ::testing::ElementsAre(kOperationCopy));
  // A second drag starts at once and completes on its own.
  s.defer_drop = false;
  s.drag_over_and_release();
  EXPECT_THAT(s.results, ::testing::ElementsAre(kOperationCopy, kOperationCopy));
}

// Escape and the window losing activation end a drag in progress: the
// target hears it leave, the source that nothing took it, and the release
// that follows drops nothing.
TEST(DragSession, EscapeOrDeactivationCancelsTheDrag) {
  const std::vector<std::pair<const char*, std::function<void(DragScene&)>>> cancels = {
      {"escape", [](DragScene& s) { test_control::inject_key(*s.window, kKeyEscape, true); }},
      {"deactivated", [](DragScene& s) { s.window->handle_message({WindowMessage::Type::deactivated, {}}); }},
  };
  for (const auto& [name, cancel] : cancels) {
    DragScene s;
    s.press({25, 25});
    s.move({60, 25});
    s.move({120, 25});
    const int moves = s.root_moves;
    cancel(s);
    s.loop->run_pending();
    s.move({125, 25});
    s.release({125, 25});
    EXPECT_THAT(s.seen, ::testing::ElementsAre(Event::drag_enter, Event::drag_leave)) << name;
    EXPECT_THAT(s.results, ::testing::ElementsAre(kOperationNone)) << name;
    EXPECT_GT(s.root_moves, moves) << name;
  }
  // Cancelled by a target's own handler, in the middle of the move that asked it.
  DragScene s;
  s.target->add_handler(Event::drag_enter, [&](Element&, EventArgs&) {
    s.window->handle_message({WindowMessage::Type::deactivated, {}});
  });
  s.press({25, 25});
  s.move({60, 25});
  s.move({120, 25});
  s.release({120, 25});
  EXPECT_THAT(s.seen, ::testing::ElementsAre(Event::drag_enter, Event::drag_leave));
  EXPECT_THAT(s.results, ::testing::ElementsAre(kOperationNone));
}

// A deferred start that completes after the release runs the moves it held
// back: a handler that cancels the drag there leaves no release to run.
TEST(DragSession, ADeferredStartCancelledByItsFirstTargetEndsThere) {
  DragScene s;
  s.defer = true;
  s.target->add_handler(Event::drag_enter, [&](Element&, EventArgs&) {
    s.window->handle_message({WindowMessage::Type::deactivated, {}});
  });
  s.drag_over_and_release();
  ASSERT_TRUE(s.resume);
  s.resume();
  EXPECT_THAT(s.seen, ::testing::ElementsAre(Event::drag_enter, Event::drag_leave));
  EXPECT_THAT(s.results, ::testing::ElementsAre(kOperationNone));
}

// A press that becomes a drag is no longer a press: the button it landed on
// lets the pointer go and does not click when the drag comes back to it.
TEST(DragSession, APressThatBecomesADragNeitherHoldsNorClicksItsButton) {
  DragScene s;
  Ref<Element> button = box(Kind::button, 0, 0, 30, 30);
  ASSERT_TRUE(s.source->set_child(button));
  s.settle();
  int clicks = 0;
  button->add_handler(Event::click, [&](Element&, EventArgs&) { ++clicks; });
  s.press({15, 15});
  ASSERT_EQ(s.window->pointer_capture(1), button.get());
  s.move({15, 40});
  EXPECT_FALSE(s.window->is_pressed(*button));
  EXPECT_EQ(s.window->pointer_capture(1), nullptr);
  s.move({15, 16});
  s.release({15, 15});
  EXPECT_EQ(clicks, 0);
  EXPECT_THAT(s.results, ::testing::ElementsAre(kOperationNone));
}

// The drag belongs to the pointer that started it: a touch elsewhere meanwhile
// neither steers nor drops it, and a pen starts no second drag.
TEST(DragSession, AnotherPointerNeitherSteersNorDropsTheDrag) {
  DragScene s;
  s.press({25, 25});
  s.move({60, 25});
  s.press({120, 40}, PointerDevice::touch, 2);
  s.move({125, 40}, PointerDevice::touch, 2);
  s.release({125, 40}, PointerDevice::touch, 2);
  s.press({20, 20}, PointerDevice::pen, 3);
  s.move({40, 20}, PointerDevice::pen, 3);
  EXPECT_TRUE(s.seen.empty());
  EXPECT_TRUE(s.results.empty());
  s.move({120, 25});
  s.move({125, 25});
  s.release({125, 25});
  EXPECT_THAT(s.seen, ::testing::ElementsAre(Event::drag_enter, Event::drag_over, Event::drop));
  EXPECT_THAT(s.results, ::testing::ElementsAre(kOperationCopy));
  s.release({40, 20}, PointerDevice::pen, 3);
  EXPECT_THAT(s.results, ::testing::ElementsAre(kOperationCopy));
}

}  // namespace
}  // namespace orv_ui::input_motion
