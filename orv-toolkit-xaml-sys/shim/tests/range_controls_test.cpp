// Toggles, check boxes, sliders, progress and spinners, driven through
// injected input and through their setters.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "orv/ui/input.hpp"
#include "orv/ui/test_control.hpp"
#include "shim_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using orv_ui::Element;
using orv_ui::Kind;
using orv_ui::PointerPhase;
using orv_ui::Prop;
namespace tc = orv_ui::test_control;

// The controls take plain function pointers, which can't capture a test's locals, so reports land
// in these globals. Every test in this file shares them, in the order the callbacks ran.
std::vector<std::pair<uint64_t, int32_t>> toggles;
std::vector<std::pair<double, int32_t>> slides;

void record_toggle(uint64_t ctx, int32_t state) { toggles.emplace_back(ctx, state); }
// The context is dropped because each test here that records slides has one slider at a time. The
// second member is 0 for a value on the way and 1 for the report that closes a gesture.
void record_slide(uint64_t, double value, int32_t final_value) { slides.emplace_back(value, final_value); }

// Empties the shared records after the base set-up, so neither an earlier test nor the opening of
// the window leaves reports behind.
class RangeControls : public ShimWindowTest {
 protected:
  void SetUp() override {
    ShimWindowTest::SetUp();
    toggles.clear();
    slides.clear();
  }
};

// Both kinds share one setter and one callback shape, so the same steps run on each. Created off,
// the control ignores a write of 0, reports {9, 1} for the write of 1, and reports {9, 0} when the
// click turns it back.
TEST_F(RangeControls, TogglesReportRealChangesOnlyFromClicksAndSetters) {
  using Maker = ElementHandle* (*)(int32_t, uint64_t, OrvXamlIntCallback);
  for (Maker make : {Maker(orv_xaml_toggle_new), Maker(orv_xaml_checkbox_new)}) {
    toggles.clear();
    ElementHandle* toggle = place_in_root(make(0, 9, record_toggle), 10, 10, 60, 30);
    orv_xaml_toggle_set_on(toggle, 0);
    EXPECT_TRUE(toggles.empty());
    orv_xaml_toggle_set_on(toggle, 1);
    // The point lies inside the control's frame, which spans 10 to 70 across and 10 to 40 down.
    tc::click_at(window(), {20, 25});
    settle();
    EXPECT_EQ(toggles, (std::vector<std::pair<uint64_t, int32_t>>{{9, 1}, {9, 0}}));
    // The next control takes the same frame, so this one has to leave the tree before the next
    // click.
    orv_xaml_remove_child(root, toggle);
  }
}

TEST_F(RangeControls, AnUnsetCheckBoxReportsNothingAndIsAlwaysWritten) {
  ElementHandle* box = place_in_root(orv_xaml_checkbox_new(1, 3, record_toggle), 10, 10, 30, 30);
  // Writes the property on the element itself, not through the shim's setter, to reach a state
  // that is neither on nor off.
  element_of(box)->set(Prop::is_checked, orv_ui::Value{});
  EXPECT_TRUE(toggles.empty());
  // Unset does not count as off: the write of 0 goes through and is reported.
  orv_xaml_toggle_set_on(box, 0);
  EXPECT_EQ(toggles, (std::vector<std::pair<uint64_t, int32_t>>{{3, 0}}));
  // A click on the unset state checks it.
  element_of(box)->set(Prop::is_checked, orv_ui::Value{});
  tc::click_at(window(), {15, 25});
  settle();
  EXPECT_EQ(toggles.back(), (std::pair<uint64_t, int32_t>{3, 1}));
}

// Covers an equal value (20), a plain change (70) and one past the maximum, where 500 is stored as
// 100. None reaches the callback, unlike the toggle's setter, which reports its changes.
TEST_F(RangeControls, SliderSetValueReportsNothingEvenWhenClamped) {
  ElementHandle* slider = place_in_root(orv_xaml_slider_new(20, 0, 100, 0, 1, record_slide), 0, 0, 200, 32);
  orv_xaml_slider_set_value(slider, 20);
  orv_xaml_slider_set_value(slider, 70);
  orv_xaml_slider_set_value(slider, 500);
  EXPECT_TRUE(slides.empty());
  EXPECT_DOUBLE_EQ(element_of(slider)->get_double(Prop::range_value), 100);
  // Step 0 keeps the default step frequency.
  EXPECT_DOUBLE_EQ(element_of(slider)->get_double(Prop::step_frequency), 1);
}

// Over 200 pixels for 0 to 100, x = 40 gives 20 and x = 100 gives 50. The move to 300 is beyond
// the right edge, yet still reaches the slider and is held at 100. The release repeats the last
// value with the final mark.
TEST_F(RangeControls, ADragReportsIntermediateValuesThenOneFinal) {
  place_in_root(orv_xaml_slider_new(0, 0, 100, 10, 1, record_slide), 0, 0, 200, 32);
  tc::inject_pointer(window(), PointerPhase::down, {40, 16});
  tc::inject_pointer(window(), PointerPhase::move, {100, 16});
  tc::inject_pointer(window(), PointerPhase::move, {300, 16});
  tc::inject_pointer(window(), PointerPhase::up, {300, 16});
  settle();
  EXPECT_EQ(slides, (std::vector<std::pair<double, int32_t>>{{20, 0}, {50, 0}, {100, 0}, {100, 1}}));
}

TEST_F(RangeControls, AnArrowKeyReportsTheValueThenFinalOnRelease) {
  ElementHandle* slider = place_in_root(orv_xaml_slider_new(50, 0, 100, 5, 1, record_slide), 0, 0, 200, 32);
  // Keys go to the focused control, so focus comes first. The press then moves 50 by one step of 5
  // to 55, and the release only marks that value final.
  orv_xaml_control_focus(slider, 1);
  tc::inject_key(window(), orv_ui::kKeyRight, true);
  tc::inject_key(window(), orv_ui::kKeyRight, false);
  settle();
  EXPECT_EQ(slides, (std::vector<std::pair<double, int32_t>>{{55, 0}, {55, 1}}));
}

// The backend removes and destroys a slider's view in one turn; the lost
// capture of a drag still held arrives with the next layout, for a view
// that no longer exists.
TEST_F(RangeControls, ASliderDestroyedMidDragReportsNothingMore) {
  ElementHandle* slider = orv_xaml_slider_new(0, 0, 100, 10, 1, record_slide);
  orv_xaml_set_geometry(slider, 0, 0, 200, 32);
  orv_xaml_add_child(root, slider);
  settle();
  tc::inject_pointer(window(), PointerPhase::down, {40, 16});
  tc::inject_pointer(window(), PointerPhase::move, {100, 16});
  settle();
  // Proves the drag was really reporting; otherwise the empty list at the end would show nothing.
  ASSERT_FALSE(slides.empty());
  slides.clear();
  orv_xaml_remove_child(root, slider);
  orv_xaml_destroy_element(slider);
  settle();
  // For a living slider this release would bring the final report.
  tc::inject_pointer(window(), PointerPhase::up, {100, 16});
  settle();
  EXPECT_TRUE(slides.empty());
}

// A bound that is no finite number is refused, as the platform's range
// refuses it: the slider keeps its default bound there, so a drag and the
// Home and End keys report numbers within a sound range, never NaN.
TEST_F(RangeControls, ASliderKeepsASoundRangeAgainstBoundsThatAreNotFinite) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value, minimum, maximum, step;
    double kept_minimum, kept_maximum;
  };
  // Each row gives the arguments, then the bounds expected to remain. A bad bound falls back
  // alone: nan..40 becomes 0..40, and 10..-inf becomes 10..100. Rows with a sound range and a bad
  // step or value keep their range as given.
  const Case cases[] = {
      {50, nan, 100, 10, 0, 100},  {50, 0, nan, 10, 0, 100},   {50, -inf, 100, 10, 0, 100},
      {50, 0, inf, 10, 0, 100},    {50, nan, nan, nan, 0, 100}, {50, -inf, inf, inf, 0, 100},
      {50, 20, 80, nan, 20, 80},   {50, 20, 80, inf, 20, 80},   {nan, 20, 80, 10, 20, 80},
      {50, nan, 40, 10, 0, 40},    {50, 10, -inf, 10, 10, 100},
  };
  for (const Case& c : cases) {
    slides.clear();
    std::string name = std::to_string(c.minimum) + ".." + std::to_string(c.maximum) + " by " + std::to_string(c.step);
    ElementHandle* slider = place_in_root(orv_xaml_slider_new(c.value, c.minimum, c.maximum, c.step, 1, record_slide),
                                          0, 0, 200, 32);
    Element& e = *element_of(slider);
    // NaN equals nothing, itself included, so these checks also fail if a NaN was stored.
    EXPECT_EQ(e.get_double(Prop::minimum), c.kept_minimum) << name;
    EXPECT_EQ(e.get_double(Prop::maximum), c.kept_maximum) << name;
    tc::inject_pointer(window(), PointerPhase::down, {40, 16});
    tc::inject_pointer(window(), PointerPhase::move, {100, 16});
    tc::inject_pointer(window(), PointerPhase::up, {100, 16});
    settle();
    orv_xaml_control_focus(slider, 1);
    // End and Home visit both bounds, then Right takes one step up from the minimum, which brings
    // the step into the reported value.
    for (uint32_t key : {orv_ui::kKeyEnd, orv_ui::kKeyHome, orv_ui::kKeyRight}) {
      tc::inject_key(window(), key, true);
      tc::inject_key(window(), key, false);
    }
    settle();
    // Without a report the loop below would pass without checking anything.
    EXPECT_FALSE(slides.empty()) << name;
    for (auto [value, final_value] : slides) {
      // Comparisons with NaN are false, so a NaN value fails both bounds.
      EXPECT_GE(value, c.kept_minimum) << name;
      EXPECT_LE(value, c.kept_maximum) << name;
    }
    orv_xaml_remove_child(root, slider);
    settle();
  }
}

TEST_F(RangeControls, ProgressCountsThousandthsAndWritesOnlyChanges) {
  ElementHandle* bar = place_in_root(orv_xaml_progress_new(1, 250), 0, 0, 200, 4);
  Element& e = *element_of(bar);
  EXPECT_DOUBLE_EQ(e.get_double(Prop::maximum), 1000);
  EXPECT_DOUBLE_EQ(e.get_double(Prop::range_value), 250);
  int writes = 0;
  // Added after creation, so the initial write of 250 is not counted.
  e.add_property_callback(Prop::range_value, [&](Element&, Prop) { ++writes; });
  orv_xaml_progress_set_value(bar, 250);
  EXPECT_EQ(writes, 0);
  orv_xaml_progress_set_value(bar, 1000);
  EXPECT_EQ(writes, 1);
  EXPECT_DOUBLE_EQ(e.get_double(Prop::range_value), e.get_double(Prop::maximum));
}

// A first argument of 0 to the progress constructor makes a ring, and 1 a bar. The spinner is a
// ring too, unless creating the ring fails; then it is a text element, which the ring query
// answers with 0.
TEST_F(RangeControls, RingsAreToldFromBarsAndTheSpinnerFallsBackToAnEllipsis) {
  struct Case {
    const char* name;
    ElementHandle* (*make)();
    int32_t ring;
  };
  const Case cases[] = {
      {"bar", [] { return orv_xaml_progress_new(1, 0); }, 0},
      {"ring", [] { return orv_xaml_progress_new(0, 0); }, 1},
      {"spinner", [] { return orv_spinner_xaml_new(1, 1); }, 1},
      {"fallback",
       [] {
         // The failure must be armed just before the call that is to meet it.
         tc::arm_failure("ProgressRing.new");
         return orv_spinner_xaml_new(0, 1);
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ElementHandle* h = c.make();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(orv_xaml_progress_is_ring(h), c.ring);
    orv_xaml_destroy_element(h);
  }
  // The comma operator runs the arming before the creation within one initializer.
  ElementHandle* fallback = (tc::arm_failure("ProgressRing.new"), orv_spinner_xaml_new(0, 1));
  EXPECT_EQ(element_of(fallback)->get_string(Prop::text), "\u2026");
  orv_spinner_xaml_set_active(fallback, 0);  // not a ring: left alone
  orv_xaml_destroy_element(fallback);
  // This creation has to succeed, so the failure armed above must be used up by then. The second
  // argument 0 starts the ring inactive, and the setter then turns it on.
  ElementHandle* large = orv_spinner_xaml_new(1, 0);
  EXPECT_DOUBLE_EQ(element_of(large)->get_double(Prop::min_width), 48);
  EXPECT_FALSE(element_of(large)->get_bool(Prop::is_active));
  orv_spinner_xaml_set_active(large, 1);
  EXPECT_TRUE(element_of(large)->get_bool(Prop::is_active));
  orv_xaml_destroy_element(large);
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
