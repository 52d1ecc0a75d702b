// Gesture recognisers on injected input with the virtual clock: code
// sequences, the pointer trace text, the hit slop and the drag axis.

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "gestures.hpp"
#include "orv/toolkit_winui/gesture_record.hpp"
#include "orv/ui/loop.hpp"
#include "shim_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

using namespace std::chrono_literals;
using orv_ui::Kind;
using orv_ui::PointerDevice;
using orv_ui::PointerPhase;
using orv_ui::test_control::inject_pointer;

struct Report {
  int32_t code;
  double a, b, c, d;
};
std::vector<Report> reports;
std::vector<std::string> traces;

// What the backend does on hearing a report, if anything.
std::function<void()> destroy_during_report;

void on_gesture(uint64_t ctx, int32_t code, double a, double b, double c, double d) {
  EXPECT_EQ(ctx, 77u);
  reports.push_back({code, a, b, c, d});
  if (destroy_during_report) destroy_during_report();
}
void on_trace(uint64_t, const char* text) { traces.emplace_back(text); }

std::vector<int32_t> codes() {
  std::vector<int32_t> out;
  for (const Report& r : reports) out.push_back(r.code);
  return out;
}

class Gestures : public testing::ShimWindowTest {
 protected:
  void SetUp() override {
    ShimWindowTest::SetUp();
    reports.clear();
    traces.clear();
    pad = keep(add(Kind::canvas, root, 0, 0, 200, 200));
    settle();
  }
  void enable(std::initializer_list<int32_t> kinds) {
    for (int32_t k : kinds) orv_xaml_enable_gesture(pad, 77, k, on_gesture);
  }
  void pointer(PointerPhase phase, orv_ui::Point p, PointerDevice device = PointerDevice::mouse, uint32_t id = 1,
               double pressure = 0.5) {
    orv_ui::PointerInput input{phase, {}};
    input.data = {.pointer_id = id, .device = device, .position = p, .buttons = phase == PointerPhase::up ? 0u : 1u,
                  .pressure = pressure};
    testing::loop().enqueue_input(window(), input);
    settle();
  }
  void click(orv_ui::Point p) {
    pointer(PointerPhase::down, p);
    pointer(PointerPhase::up, p);
  }

  ElementHandle* pad = nullptr;
};

TEST_F(Gestures, WithDoubleTapATapWaitsForTheDoubleClickTime) {
  enable({0, 8});
  click({10, 20});
  settle(499);
  EXPECT_TRUE(reports.empty());
  settle(1);
  EXPECT_THAT(codes(), ::testing::ElementsAre(0));
  EXPECT_EQ(reports[0].a, 10);
  EXPECT_EQ(reports[0].b, 20);
}

TEST_F(Gestures, ADoubleTapReportsOnlyItsOwnCode) {
  enable({0, 8});
  click({10, 20});
  settle(100);
  click({10, 20});
  settle(1000);
  EXPECT_THAT(codes(), ::testing::ElementsAre(16));
}

TEST_F(Gestures, WithTapAloneTwoQuickTapsAreTwoTaps) {
  enable({0});
  click({10, 20});
  settle(100);
  click({10, 20});
  EXPECT_THAT(codes(), ::testing::ElementsAre(0, 0));
}

TEST_F(Gestures, AMouseHeldStillIsALongPressAndSwallowsItsClick) {
  enable({1, 0});
  pointer(PointerPhase::down, {30, 40});
  settle(499);
  EXPECT_TRUE(reports.empty());
  settle(1);
  pointer(PointerPhase::up, {30, 40});
  settle(1000);
  EXPECT_THAT(codes(), ::testing::ElementsAre(4));
  EXPECT_EQ(reports[0].a, 30);
  // The next click is a tap again.
  click({30, 40});
  EXPECT_THAT(codes(), ::testing::ElementsAre(4, 0));
}

TEST_F(Gestures, AnElementWithAContextMenuReportsNoLongPress) {
  enable({1});
  orv_xaml_set_context_menu(pad, "A\t9\t-1\t0\t0\t1\tCopy\t\t\n");
  pointer(PointerPhase::down, {30, 40});
  settle(600);
  pointer(PointerPhase::up, {30, 40});
  EXPECT_TRUE(reports.empty()) << "the menu opens instead";
  orv_xaml_set_context_menu(pad, "");
  pointer(PointerPhase::down, {30, 40});
  settle(600);
  EXPECT_THAT(codes(), ::testing::ElementsAre(4)) << "without the menu it is a long press again";
}

TEST_F(Gestures, AMouseReleasedEarlyOrMovedFarIsNoLongPress) {
  enable({1});
  pointer(PointerPhase::down, {30, 40});
  settle(300);
  pointer(PointerPhase::up, {30, 40});
  settle(1000);
  pointer(PointerPhase::down, {30, 40});
  pointer(PointerPhase::move, {35, 40});  // beyond the 4-pixel drag distance
  settle(1000);
  pointer(PointerPhase::up, {35, 40});
  // Off the edge by less than the drag distance, released out there: the
  // pad sees neither that move nor the release.
  pointer(PointerPhase::down, {198, 40});
  pointer(PointerPhase::move, {201, 40});
  pointer(PointerPhase::up, {201, 40});
  settle(1000);
  EXPECT_TRUE(reports.empty());
}

// The element may go while a decision on it is still due (a long press
// resting, a single tap waiting for a second): once its handle is
// destroyed nothing more is reported for it.
TEST_F(Gestures, DecisionsDueAfterTheElementWentReportNothing) {
  for (bool long_press : {true, false}) {
    ElementHandle* held = add(Kind::canvas, root, 300, 300, 50, 50);
    for (int32_t kind : {1, 0, 8}) orv_xaml_enable_gesture(held, 77, kind, on_gesture);
    pointer(PointerPhase::down, {310, 310});
    if (!long_press) pointer(PointerPhase::up, {310, 310});
    orv_xaml_remove_child(root, held);
    orv_xaml_destroy_element(held);
    settle(600);
    EXPECT_TRUE(reports.empty()) << (long_press ? "long press" : "tap");
    if (long_press) pointer(PointerPhase::up, {310, 310});
    reports.clear();
  }
}

// The backend removes and destroys an element's view in one turn, at any
// point of a gesture: the news the element still hears (its lost capture
// and its unloading with the next layout, the pointer's release) reaches
// no view. Neither does the rest of a report sequence when the backend
// destroys the element from inside one of its own reports.
TEST_F(Gestures, AnElementDestroyedMidGestureReportsNothingMore) {
  struct Case {
    const char* name;
    std::vector<int32_t> kinds;
    PointerDevice device;
    int32_t destroy_on;  // the report whose callback destroys it; -1: between two inputs
  };
  const Case cases[] = {
      {"press", {9}, PointerDevice::mouse, -1},
      {"touches", {10}, PointerDevice::touch, -1},
      {"drag", {2}, PointerDevice::mouse, -1},
      {"hover", {3}, PointerDevice::mouse, -1},
      {"drag began", {2}, PointerDevice::mouse, 1},
      {"drag velocity", {2}, PointerDevice::mouse, 19},
      {"pressed", {9}, PointerDevice::mouse, 17},
      {"hover entered", {3}, PointerDevice::mouse, 10},
  };
  orv_xaml_set_trace_handler(on_trace);
  for (const Case& c : cases) {
    reports.clear();
    traces.clear();
    ElementHandle* doomed = add(Kind::canvas, root, 300, 300, 50, 50);
    for (int32_t kind : c.kinds) orv_xaml_enable_gesture(doomed, 77, kind, on_gesture);
    settle();
    std::size_t heard = 0;
    auto destroy = [&] {
      heard = reports.size() + traces.size();
      orv_xaml_remove_child(root, doomed);
      orv_xaml_destroy_element(doomed);
    };
    destroy_during_report = c.destroy_on < 0 ? std::function<void()>() : [&, code = c.destroy_on] {
      if (reports.back().code != code || heard) return;
      destroy();
      heard = reports.size();
    };
    pointer(PointerPhase::down, {310, 310}, c.device, 3);
    pointer(PointerPhase::move, {330, 312}, c.device, 3);
    if (c.destroy_on < 0) destroy();
    settle();
    pointer(PointerPhase::up, {330, 312}, c.device, 3);
    settle(600);
    destroy_during_report = nullptr;
    ASSERT_NE(heard, 0u) << c.name << ": the gesture never began";
    EXPECT_EQ(reports.size() + traces.size(), heard) << c.name;
  }
}

TEST_F(Gestures, TouchTraceListsEveryPointerAndReadsBack) {
  orv_xaml_set_trace_handler(on_trace);
  enable({10});
  pointer(PointerPhase::down, {10.5, 20}, PointerDevice::touch, 3, 0.5);
  pointer(PointerPhase::down, {100, 40.25}, PointerDevice::touch, 7, 0.498);
  pointer(PointerPhase::move, {10.5, 20}, PointerDevice::touch, 3, 0.5);
  pointer(PointerPhase::up, {100, 40.25}, PointerDevice::touch, 7, 0.498);
  pointer(PointerPhase::move, {11, 20}, PointerDevice::touch, 3, 0.5);
  pointer(PointerPhase::move, {11, 20}, PointerDevice::touch, 9, 0.5);  // never pressed: nothing
  ASSERT_GE(traces.size(), 5u);
  EXPECT_EQ(traces[0], "3,0,10.500,20.000,0.5000,0");
  EXPECT_EQ(traces[2], "3,1,10.500,20.000,0.5000,0;7,2,100.000,40.250,0.4980,0");
  EXPECT_EQ(traces[3], "3,2,10.500,20.000,0.5000,0;7,3,100.000,40.250,0.4980,0");
  EXPECT_EQ(traces[4], "3,1,11.000,20.000,0.5000,0");  // the released pointer is gone
  pointer(PointerPhase::cancel, {11, 20}, PointerDevice::touch, 3, 0.5);
  EXPECT_EQ(traces.back(), "3,4,11.000,20.000,0.5000,0");
  auto second = orv_toolkit_winui::read_gesture_record("7,2,100.000,40.250,0.4980,0");
  std::vector<orv_toolkit_winui::TouchSample> read;
  std::string_view text = traces[2];
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = std::min(text.find(';', start), text.size());
    auto sample = orv_toolkit_winui::read_gesture_record(text.substr(start, end - start));
    ASSERT_TRUE(sample);
    read.push_back(*sample);
    start = end + 1;
  }
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0], (orv_toolkit_winui::TouchSample{10.5, 20, 3, 0.5, 1, 0}));
  EXPECT_EQ(read[1], *second);
  EXPECT_EQ(read[1].pressure, 0.498);
}

// A finger down on an element that leaves the tree loses its capture: the
// trace reports it cancelled once and then forgets it.
TEST_F(Gestures, AnElementLeavingTheTreeEndsTheTouchesItCaptured) {
  orv_xaml_set_trace_handler(on_trace);
  enable({10});
  pointer(PointerPhase::down, {10, 20}, PointerDevice::touch, 3);
  orv_xaml_remove_child(root, pad);
  settle();
  EXPECT_EQ(traces.back(), "3,4,10.000,20.000,0.5000,0");
  orv_xaml_add_child(root, pad);
  settle();
  pointer(PointerPhase::down, {30, 40}, PointerDevice::touch, 5);
  EXPECT_EQ(traces.back(), "5,0,30.000,40.000,0.5000,0");
}

// A record too long for its 128-byte buffer is cut as the C formatter cuts
// it, never padded with whatever the buffer held.
TEST(GestureTrace, RecordsBeyondTheirBufferAreCutLikeTheFormatterCutsThem) {
  // The record whole, then what a 128-byte buffer keeps of it.
  char whole[512];
  std::snprintf(whole, sizeof whole, "%u,%d,%.3f,%.3f,%.4f,%d;", 4u, 1, 1e300, 2.0, 0.5, 0);
  const std::string cut(whole, 127);
  struct Case {
    const char* what;
    std::map<uint32_t, TraceRecord> pointers;
    std::string text;
  };
  const Case cases[] = {
      {"none", {}, ""},
      {"negative and far", {{2, {-3.25, 1e9, 1, 2, 3}}}, "2,3,-3.250,1000000000.000,1.0000,2"},
      {"too long, then another", {{4, {1e300, 2, 0.5, 0, 1}}, {5, {1, 2, 0.5, 0, 1}}},
       cut + "5,1,1.000,2.000,0.5000,0"},
      {"too long, last", {{4, {1e300, 2, 0.5, 0, 1}}}, cut},
  };
  for (const Case& c : cases) EXPECT_EQ(gesture_trace_text(c.pointers), c.text) << c.what;
}

TEST_F(Gestures, TheMouseIsAlwaysPointerZeroWithFullPressure) {
  orv_xaml_set_trace_handler(on_trace);
  enable({10});
  pointer(PointerPhase::down, {1, 2}, PointerDevice::mouse, 12, 0.3);
  EXPECT_THAT(traces, ::testing::ElementsAre("0,0,1.000,2.000,1.0000,1"));
}

TEST_F(Gestures, DragAxisDecidesOnTheFirstMovement) {
  enable({2});
  orv_xaml_set_drag_axis(pad, 1);
  EXPECT_EQ(testing::element_of(pad)->get_int(orv_ui::Prop::manipulation_mode), kSystem | kTranslateX);
  pointer(PointerPhase::down, {50, 50});
  pointer(PointerPhase::move, {52, 60});  // mostly vertical: abandoned
  pointer(PointerPhase::move, {80, 60});
  pointer(PointerPhase::up, {80, 60});
  EXPECT_TRUE(reports.empty());
  pointer(PointerPhase::down, {50, 50});
  pointer(PointerPhase::move, {60, 52});
  pointer(PointerPhase::up, {60, 52});
  EXPECT_THAT(codes(), ::testing::ElementsAre(1, 2, 19, 3));
  EXPECT_EQ(reports[0].a, 50);  // began at the start point
  EXPECT_EQ(reports[3].c, 10);
}

TEST_F(Gestures, DragAxisModesAsATable) {
  struct Case {
    int64_t mode_before;
    int32_t axis;
    int64_t mode_after;
  };
  const Case cases[] = {{kSystem, 1, kSystem | kTranslateX}, {kSystem, 2, kSystem | kTranslateY},
                        {kSystem, 0, kTranslateX | kTranslateY}, {kScale | kSystem, 0, kScale | kTranslateX | kTranslateY}};
  for (const Case& c : cases) {
    testing::element_of(pad)->set(orv_ui::Prop::manipulation_mode, c.mode_before);
    orv_xaml_set_drag_axis(pad, c.axis);
    EXPECT_EQ(testing::element_of(pad)->get_int(orv_ui::Prop::manipulation_mode), c.mode_after) << c.axis;
  }
}

TEST_F(Gestures, ControlWheelPinchesAndPanLeavesIt) {
  enable({4});
  orv_ui::test_control::hold_modifiers(testing::loop(), orv_ui::kModControl);
  orv_ui::test_control::inject_wheel(window(), {20, 20}, 120);
  settle();
  ASSERT_THAT(codes(), ::testing::ElementsAre(6));
  EXPECT_NEAR(reports[0].c, std::exp(0.1), 1e-12);
  orv_ui::test_control::hold_modifiers(testing::loop(), 0);
}

TEST_F(Gestures, HorizontalPanTakesShiftWheelOnly) {
  enable({6});
  orv_ui::test_control::inject_wheel(window(), {20, 20}, 120);
  settle();
  EXPECT_TRUE(reports.empty());
  orv_ui::test_control::hold_modifiers(testing::loop(), orv_ui::kModShift);
  orv_ui::test_control::inject_wheel(window(), {20, 20}, 120);
  settle();
  orv_ui::test_control::hold_modifiers(testing::loop(), 0);
  ASSERT_THAT(codes(), ::testing::ElementsAre(8));
  EXPECT_EQ(reports[0].c, 40);
  EXPECT_EQ(reports[0].d, 0);
}

// Enabling a kind again adds nothing: every event still arrives once, and
// a drag axis set in between stays in force.
TEST_F(Gestures, EnablingAKindTwiceReportsEachEventOnce) {
  enable({2, 3, 5});
  orv_xaml_set_drag_axis(pad, 1);
  enable({2, 3, 5});
  EXPECT_EQ(testing::element_of(pad)->get_int(orv_ui::Prop::manipulation_mode), kSystem | kTranslateX);
  orv_ui::test_control::inject_wheel(window(), {20, 20}, 120);
  settle();
  EXPECT_THAT(codes(), ::testing::ElementsAre(8));
  reports.clear();
  pointer(PointerPhase::down, {50, 50});
  pointer(PointerPhase::move, {60, 52});
  pointer(PointerPhase::up, {60, 52});
  EXPECT_THAT(codes(), ::testing::ElementsAre(10, 11, 1, 2, 19, 3));
}

TEST_F(Gestures, PressEndsWhenItLeavesTheSlopAndOnlyItsPointerReleases) {
  orv_xaml_set_hit_slop(pad, 10, 0, 10, 0);
  enable({9});
  pointer(PointerPhase::down, {50, 50}, PointerDevice::touch, 4);
  pointer(PointerPhase::down, {60, 60}, PointerDevice::touch, 5);  // a second finger is ignored
  pointer(PointerPhase::up, {60, 60}, PointerDevice::touch, 5);
  pointer(PointerPhase::move, {205, 50}, PointerDevice::touch, 4);  // within the right slop
  pointer(PointerPhase::move, {215, 50}, PointerDevice::touch, 4);
  pointer(PointerPhase::move, {100, 50}, PointerDevice::touch, 4);  // back in: no new press
  EXPECT_THAT(codes(), ::testing::ElementsAre(17, 18));
  EXPECT_EQ(reports[1].a, 205);
}

// An inset that is not a number counts as none, as a negative one does:
// the press stays while the pointer moves inside the element.
TEST_F(Gestures, APressKeepsItsElementUnderInsetsThatAreNotNumbers) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  orv_xaml_set_hit_slop(pad, nan, nan, nan, nan);
  EXPECT_EQ(gestures_for(*testing::element_of(pad))->slop_left, 0);
  enable({9});
  pointer(PointerPhase::down, {50, 50}, PointerDevice::touch, 4);
  pointer(PointerPhase::move, {60, 55}, PointerDevice::touch, 4);
  EXPECT_THAT(codes(), ::testing::ElementsAre(17));
  pointer(PointerPhase::up, {60, 55}, PointerDevice::touch, 4);
  EXPECT_THAT(codes(), ::testing::ElementsAre(17, 18));
  EXPECT_EQ(reports[1].a, 60);
}

TEST_F(Gestures, HitSlopStripsAroundAPanel) {
  ElementHandle* panel = keep(add(Kind::canvas, root, 300, 300, 100, 40));
  orv_xaml_set_hit_slop(panel, 10, -3, 10, 0);
  settle();
  orv_ui::Element* p = testing::element_of(panel);
  orv_ui::Element* host = p->children().back().get();
  EXPECT_EQ(host->get_string(orv_ui::Prop::name), "orv_slop");
  ASSERT_EQ(host->children().size(), 4u);
  const double expected[4][4] = {{-10, 0, 120, 0}, {-10, 40, 120, 0}, {-10, 0, 10, 40}, {100, 0, 10, 40}};
  for (int i = 0; i < 4; ++i) {
    orv_ui::Element& strip = *host->children()[i];
    EXPECT_EQ(strip.get_double(orv_ui::Prop::canvas_left), expected[i][0]) << i;
    EXPECT_EQ(strip.get_double(orv_ui::Prop::canvas_top), expected[i][1]) << i;
    EXPECT_EQ(strip.get_double(orv_ui::Prop::width), expected[i][2]) << i;
    EXPECT_EQ(strip.get_double(orv_ui::Prop::height), expected[i][3]) << i;
  }
  orv_xaml_enable_gesture(panel, 77, 0, on_gesture);
  click({295, 310});  // five pixels left of the panel
  EXPECT_THAT(codes(), ::testing::ElementsAre(0));
  orv_xaml_set_hit_slop(panel, 0, 0, 0, 0);
  EXPECT_NE(p->children().empty() ? nullptr : p->children().back().get(), host);
  // A non-panel keeps no insets.
  ElementHandle* label = keep(add(Kind::text_block, root, 0, 300, 50, 20));
  orv_xaml_set_hit_slop(label, 5, 5, 5, 5);
  EXPECT_EQ(gestures_for(*testing::element_of(label))->slop_left, 0);
}

TEST_F(Gestures, UnknownKindsOnlyMakeTheElementHitTestable) {
  ElementHandle* bare = keep(add(Kind::canvas, root, 300, 0, 50, 50));
  orv_xaml_enable_gesture(bare, 77, 11, on_gesture);
  EXPECT_TRUE(testing::element_of(bare)->get_brush(orv_ui::Prop::background));
  click({310, 10});
  EXPECT_TRUE(reports.empty());
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim
