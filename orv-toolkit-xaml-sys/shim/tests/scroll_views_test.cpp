// Scroll views: phases, offsets and zoom reports, paging snaps, reveals
// and zooming, on the headless driver's virtual clock.

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include <gmock/gmock.h>

#include "orv/ui/scroll_viewer.hpp"
#include "shim_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

using namespace std::chrono_literals;
using orv_ui::PointerDevice;
using orv_ui::PointerPhase;

struct ScrollReport {
  int32_t kind;
  double a, b;
  friend bool operator==(const ScrollReport&, const ScrollReport&) = default;
};
std::vector<ScrollReport> reports;
void on_scroll(uint64_t ctx, int32_t kind, double a, double b) {
  EXPECT_EQ(ctx, 5u);
  reports.push_back({kind, a, b});
}

std::vector<double> phases() {
  std::vector<double> out;
  for (const ScrollReport& r : reports)
    if (r.kind == 1) out.push_back(r.a);
  return out;
}

class ScrollViews : public testing::ShimWindowTest {
 protected:
  void SetUp() override {
    ShimWindowTest::SetUp();
    reports.clear();
    view = placed_scroll(root, 0, {0, 0, 200, 100}, 200, 1000, &content);
    settle();
  }
  // A scroll view in `parent` at `frame` (x, y, width, height), over content
  // of the size given, both kept for the test; `*inner` takes the content.
  ElementHandle* placed_scroll(ElementHandle* parent, int32_t horizontal, std::array<int32_t, 4> frame,
                               int32_t content_width, int32_t content_height, ElementHandle** inner = nullptr) {
    ElementHandle* scrolled = nullptr;
    ElementHandle* scroll = keep(orv_xaml_scroll_new(&scrolled, horizontal));
    keep(scrolled);
    orv_xaml_add_child(parent, scroll);
    orv_xaml_set_geometry(scroll, frame[0], frame[1], frame[2], frame[3]);
    orv_xaml_scroll_set_content_size(scrolled, content_width, content_height);
    if (inner) *inner = scrolled;
    return scroll;
  }
  orv_ui::Element& v() { return *testing::element_of(view); }
  // A second view below the first, scrolling across content five views wide.
  ElementHandle* horizontal_view() { return placed_scroll(root, 1, {0, 200, 200, 100}, 1000, 100); }
  void touch(PointerPhase phase, double y) {
    orv_ui::test_control::inject_pointer(window(), phase, {100, y}, PointerDevice::touch, 9);
    settle();
  }

  ElementHandle* view = nullptr;
  ElementHandle* content = nullptr;
};

TEST_F(ScrollViews, AFlingWithViewportPagingStopsOnePageFromItsStart) {
  orv_xaml_scroll_configure(view, 5, 0, 1, 0, 0, 0, 0, 1, on_scroll);
  touch(PointerPhase::down, 95);
  for (double y : {80.0, 60.0, 40.0, 20.0}) {
    settle(10);
    touch(PointerPhase::move, y);
  }
  touch(PointerPhase::up, 20);
  settle(5000);
  EXPECT_EQ(v().scroll().vertical_offset, 100);
  EXPECT_THAT(phases(), ::testing::ElementsAre(1, 2, 0));
}

// A fling that begins between pages still ends on one, within a page of
// where it began.
TEST_F(ScrollViews, AFlingBegunBetweenPagesEndsOnAPage) {
  struct Case {
    const char* name;
    int32_t content_height;
    double start;
    double from_y, to_y;  // the finger's travel
    double expected;
  };
  const Case cases[] = {
      {"halfway down a page, flung on", 1000, 150, 95, 20, 200},
      {"at a far end off the pages, flung back", 950, 850, 20, 95, 800},
  };
  for (const Case& c : cases) {
    orv_xaml_scroll_set_content_size(content, 200, c.content_height);
    orv_xaml_scroll_configure(view, 5, 0, 0, 0, 0, 0, 0, 0, on_scroll);
    settle();
    orv_ui::change_view(v(), std::nullopt, c.start, std::nullopt, true);
    settle(10);
    ASSERT_EQ(v().scroll().vertical_offset, c.start) << c.name;
    orv_xaml_scroll_configure(view, 5, 0, 1, 0, 0, 0, 0, 1, on_scroll);
    touch(PointerPhase::down, c.from_y);
    for (int i = 1; i <= 4; ++i) {
      settle(10);
      touch(PointerPhase::move, c.from_y + (c.to_y - c.from_y) * i / 4);
    }
    touch(PointerPhase::up, c.to_y);
    settle(5000);
    EXPECT_EQ(v().scroll().vertical_offset, c.expected) << c.name;
  }
}

TEST_F(ScrollViews, AWheelNotchWhileIdleReportsMovingThenIdle) {
  orv_xaml_scroll_configure(view, 5, 0, 0, 0, 0, 0, 1, 1, on_scroll);
  orv_ui::test_control::inject_wheel(window(), {100, 50}, -120);
  settle();
  settle(10);
  EXPECT_THAT(reports, ::testing::ElementsAre(ScrollReport{1, 1, 0}, ScrollReport{0, 0, 48}, ScrollReport{1, 0, 0}));
}

std::vector<double> inner_phases;
void on_inner_scroll(uint64_t, int32_t kind, double a, double) {
  if (kind == 1) inner_phases.push_back(a);
}

// A strip that scrolls sideways inside the vertical view: a turn moves one
// of them, and only that one goes through moving back to idle.
TEST_F(ScrollViews, AWheelTurnMovesAndPhasesOnlyTheViewItScrolls) {
  struct Case {
    const char* name;
    double delta;
    bool horizontal;
    std::vector<double> outer, inner;  // the phases each reports
  };
  const Case cases[] = {
      {"a turn toward the user", -120, false, {1, 0}, {}},
      {"a horizontal turn", 120, true, {}, {1, 0}},
      {"a turn with nowhere to go", 120, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ElementHandle* strip = placed_scroll(content, 1, {0, 0, 200, 50}, 600, 50);
    orv_xaml_scroll_configure(view, 5, 0, 0, 0, 0, 0, 0, 1, on_scroll);
    orv_xaml_scroll_configure(strip, 6, 0, 0, 0, 0, 0, 0, 1, on_inner_scroll);
    orv_ui::change_view(v(), std::nullopt, 0, std::nullopt, true);
    settle(10);
    reports.clear();
    inner_phases.clear();
    orv_ui::test_control::inject_wheel(window(), {100, 25}, c.delta, c.horizontal);
    settle();
    settle(10);
    EXPECT_EQ(phases(), c.outer);
    EXPECT_EQ(inner_phases, c.inner);
    orv_xaml_remove_child(content, strip);
  }
}

// A canvas that pans by the wheel takes the turn: the view around it
// neither moves nor starts moving.
TEST_F(ScrollViews, AWheelTurnTheContentTakesLeavesTheViewIdle) {
  orv_xaml_scroll_configure(view, 5, 0, 0, 0, 0, 0, 0, 1, on_scroll);
  ElementHandle* pad = keep(add(orv_ui::Kind::canvas, content, 0, 0, 200, 50));
  testing::element_of(pad)->set(orv_ui::Prop::background, orv_ui::solid(orv_ui::Color::rgb(255, 0, 0)));
  orv_xaml_enable_gesture(pad, 6, 5, [](uint64_t, int32_t, double, double, double, double) {});
  settle();
  orv_ui::test_control::inject_wheel(window(), {100, 25}, -120);
  settle();
  settle(10);
  EXPECT_EQ(v().scroll().vertical_offset, 0);
  EXPECT_THAT(phases(), ::testing::IsEmpty());
}

TEST_F(ScrollViews, AFinalOffsetNearAPageNeedsNoSnap) {
  orv_xaml_scroll_configure(view, 5, 0, 2, 50, 0, 0, 0, 1, on_scroll);
  orv_ui::change_view(v(), std::nullopt, 150.4, std::nullopt, true);
  settle(10);
  EXPECT_EQ(v().scroll().vertical_offset, 150.4);
  orv_ui::change_view(v(), std::nullopt, 170, std::nullopt, true);
  settle(1000);
  EXPECT_EQ(v().scroll().vertical_offset, 150);  // snapped to the interval
  EXPECT_THAT(phases(), ::testing::ElementsAre(2, 0));
}

// A change that overtakes a snap under way ends elsewhere: the view still
// comes to rest on a page.
TEST_F(ScrollViews, AChangeThatOvertakesASnapStillEndsOnAPage) {
  struct Case {
    const char* name;
    void (*overtake)(ElementHandle* view);
    double expected;
  };
  const Case cases[] = {
      {"a move", [](ElementHandle* view) { orv_xaml_scroll_to(view, 0, 430, 10, 50, 0); }, 400},
      {"a zoom", [](ElementHandle* view) { orv_xaml_scroll_to_zoom(view, 2, 0); }, 400},
  };
  for (const Case& c : cases) {
    orv_xaml_scroll_configure(view, 5, 0, 2, 100, 0.5, 4, 0, 1, on_scroll);
    orv_ui::change_view(v(), std::nullopt, 0, 1.0, true);
    settle(1000);
    orv_ui::change_view(v(), std::nullopt, 170, std::nullopt, true);
    settle(50);  // the snap toward 200 is under way
    ASSERT_GT(v().scroll().vertical_offset, 170) << c.name;
    ASSERT_LT(v().scroll().vertical_offset, 200) << c.name;
    c.overtake(view);
    settle(1000);
    EXPECT_EQ(v().scroll().vertical_offset, c.expected) << c.name;
    EXPECT_EQ(phases().back(), 0) << c.name;
  }
}

TEST_F(ScrollViews, AnAnimatedRevealReportsIntermediateOffsetsThenOneFinal) {
  orv_xaml_scroll_configure(view, 5, 0, 0, 0, 0, 0, 1, 0, on_scroll);
  orv_xaml_scroll_to(view, 0, 400, 10, 50, 1);
  settle(1000);
  ASSERT_GE(reports.size(), 3u);
  EXPECT_EQ(reports.back(), (ScrollReport{0, 0, 350}));
  EXPECT_LT(reports.front().b, 350);
  for (std::size_t i = 1; i < reports.size(); ++i) EXPECT_GE(reports[i].b, reports[i - 1].b);
}

TEST_F(ScrollViews, RevealMovesTheLeastDistance) {
  struct Case {
    double start, y, h, expected;
  };
  const Case cases[] = {
      {200, 220, 50, 200},  // already visible
      {200, 150, 20, 150},  // above: its top edge
      {200, 310, 30, 240},  // below: its bottom edge
      {200, 150, 300, 150}, // taller than the view, starting above: its top
      {200, 250, 300, 450}, // taller, starting inside: its bottom
      {200, 250, 0, 200},   // nothing to show
  };
  for (const Case& c : cases) {
    v().change_view(std::nullopt, c.start);
    orv_xaml_scroll_to(view, 0, c.y, 10, c.h, 0);
    EXPECT_EQ(v().scroll().vertical_offset, c.expected) << c.y << "+" << c.h;
  }
}

TEST_F(ScrollViews, AFractionIsThatShareOfTheScrollableLength) {
  struct Case {
    double start, fraction, expected;
  };
  const Case cases[] = {
      {0, 0.5, 450},  {0, 1, 900},   {450, 0, 0},
      {0, 7, 900},    {450, -0.5, 0}, {450, std::nan(""), 450},  // NaN: no move
  };
  for (const Case& c : cases) {
    v().change_view(std::nullopt, c.start);
    orv_xaml_scroll_to_fraction(view, c.fraction, 0);
    EXPECT_EQ(v().scroll().vertical_offset, c.expected) << c.start << " to " << c.fraction;
  }
  // A content size just set counts, before any layout ran.
  orv_xaml_scroll_set_content_size(content, 200, 2100);
  orv_xaml_scroll_to_fraction(view, 0.5, 0);
  EXPECT_EQ(v().scroll().vertical_offset, 1000);
  orv_xaml_scroll_to_fraction(nullptr, 0.5, 0);
  orv_xaml_scroll_to_fraction(content, 0.5, 0);  // not a scroll view
  EXPECT_EQ(v().scroll().vertical_offset, 1000);
}

TEST_F(ScrollViews, AnAnimatedFractionTravelsAndReportsAsARevealDoes) {
  orv_xaml_scroll_configure(view, 5, 0, 0, 0, 0, 0, 1, 0, on_scroll);
  orv_xaml_scroll_to_fraction(view, 1, 1);
  EXPECT_EQ(v().scroll().vertical_offset, 0);
  settle(1000);
  ASSERT_GE(reports.size(), 3u);
  EXPECT_EQ(reports.back(), (ScrollReport{0, 0, 900}));
  EXPECT_LT(reports.front().b, 900);
  // A later request overtakes one still travelling.
  orv_xaml_scroll_to_fraction(view, 1.0 / 3, 1);
  settle(50);
  orv_xaml_scroll_to_fraction(view, 0, 1);
  settle(1000);
  EXPECT_EQ(v().scroll().vertical_offset, 0);
}

// A reveal of what is already in view, while an animated move travels
// elsewhere, stops the view where it is; at rest it changes nothing.
TEST_F(ScrollViews, ARequestForTheCurrentOffsetEndsAMoveUnderWayAndIsIgnoredAtRest) {
  struct Case {
    const char* when;
    int32_t report_offsets;
    int travelled_ms;  // of the first move before the second request
    int32_t animated;  // the second request
  };
  const Case cases[] = {
      {"midway, at once", 1, 50, 0},
      {"midway, animated", 1, 50, 1},
      {"before the first frame", 1, 0, 1},
      {"without reports", 0, 50, 0},
  };
  for (const Case& c : cases) {
    orv_xaml_scroll_configure(view, 5, 0, 0, 0, 0, 0, c.report_offsets, 0, on_scroll);
    orv_ui::change_view(v(), std::nullopt, 0, std::nullopt, true);
    settle(10);
    orv_xaml_scroll_to(view, 0, 400, 10, 50, 1);
    settle(c.travelled_ms);
    const double at = v().scroll().vertical_offset;
    ASSERT_LT(at, 350) << c.when;
    orv_xaml_scroll_to(view, 0, at + 10, 10, 10, c.animated);
    settle(1000);
    EXPECT_EQ(v().scroll().vertical_offset, at) << c.when;

    reports.clear();
    const uint64_t generation = v().scroll().view_generation;
    orv_xaml_scroll_to(view, 0, at + 10, 10, 10, 1);
    orv_xaml_scroll_to(view, 0, at, 10, 0, 0);  // no height: stays
    settle(1000);
    EXPECT_EQ(v().scroll().view_generation, generation) << c.when;
    EXPECT_TRUE(reports.empty()) << c.when;
  }
  // A fraction takes the same rule.
  orv_xaml_scroll_configure(view, 5, 0, 0, 0, 0, 0, 1, 0, on_scroll);
  orv_xaml_scroll_to_fraction(view, 1, 1);
  settle(50);
  const double at = v().scroll().vertical_offset;
  orv_xaml_scroll_to(view, 0, at + 10, 10, 10, 0);
  settle(1000);
  EXPECT_EQ(v().scroll().vertical_offset, at);
  orv_xaml_scroll_to_fraction(view, 1, 0);
  settle(1000);
  reports.clear();
  const uint64_t generation = v().scroll().view_generation;
  orv_xaml_scroll_to_fraction(view, 1, 1);
  settle(1000);
  EXPECT_EQ(v().scroll().view_generation, generation);
  EXPECT_TRUE(reports.empty());
}

// Not held within a page of where the last movement began, as a fling is.
TEST_F(ScrollViews, ProgrammaticScrollsOfAPagedViewEndOnThePageNearestTheTarget) {
  orv_xaml_scroll_configure(view, 5, 0, 1, 0, 0, 0, 0, 1, on_scroll);
  orv_xaml_scroll_to_fraction(view, 1, 0);
  settle(1000);
  EXPECT_EQ(v().scroll().vertical_offset, 900);
  orv_xaml_scroll_to_fraction(view, 0.27, 0);  // 243
  settle(1000);
  EXPECT_EQ(v().scroll().vertical_offset, 200);
  orv_xaml_scroll_to(view, 0, 800, 10, 50, 0);  // 750
  settle(1000);
  EXPECT_EQ(v().scroll().vertical_offset, 800);
}

TEST_F(ScrollViews, AHorizontalViewTakesTheFractionAcross) {
  ElementHandle* across = horizontal_view();
  // Zooming opens the vertical axis too; the fraction stays across.
  orv_xaml_scroll_configure(across, 5, 0, 0, 0, 0.5, 2, 0, 0, on_scroll);
  settle();
  orv_xaml_scroll_to_fraction(across, 0.25, 0);
  const orv_ui::ScrollState& s = testing::element_of(across)->scroll();
  EXPECT_EQ(s.horizontal_offset, 200);
  EXPECT_EQ(s.vertical_offset, 0);
}

// Zooming opens the vertical axis too; configured again, the view still
// pages and reports its phases across.
TEST_F(ScrollViews, AHorizontalViewConfiguredAgainAfterZoomingStillPagesAcross) {
  ElementHandle* across = horizontal_view();
  orv_xaml_scroll_configure(across, 5, 0, 0, 0, 0.5, 2, 0, 0, on_scroll);
  orv_xaml_scroll_configure(across, 5, 0, 2, 100, 0.5, 2, 0, 1, on_scroll);
  settle();
  const orv_ui::ScrollState& s = testing::element_of(across)->scroll();
  orv_ui::change_view(*testing::element_of(across), 170, std::nullopt, std::nullopt, true);
  settle(1000);
  EXPECT_EQ(s.horizontal_offset, 200);
  EXPECT_THAT(phases(), ::testing::ElementsAre(2, 0));
  orv_xaml_scroll_to_fraction(across, 0.25, 0);
  settle(1000);
  EXPECT_EQ(s.horizontal_offset, 200);
  EXPECT_EQ(s.vertical_offset, 0);
}

TEST_F(ScrollViews, ZoomKeepsTheCentreAndStaysWithinTheMaximum) {
  orv_xaml_scroll_configure(view, 5, 1, 0, 0, 0.5, 4, 0, 0, on_scroll);
  EXPECT_EQ(v().get_enum<orv_ui::ScrollBarVisibility>(orv_ui::Prop::vertical_scroll_bar_visibility),
            orv_ui::ScrollBarVisibility::hidden);
  orv_xaml_scroll_to_zoom(view, 9, 0);
  settle(10);
  EXPECT_EQ(v().scroll().zoom, 4);
  EXPECT_EQ(v().scroll().vertical_offset, 150);  // (50 + 0) / 1 * 4 - 50
  EXPECT_EQ(reports.back(), (ScrollReport{2, 4, 0}));
}

// A maximum zoom below the minimum allows the minimum alone, as a view
// configured so and then zoomed finds.
TEST_F(ScrollViews, AZoomBetweenLimitsOutOfOrderGoesToTheMinimum) {
  const struct {
    double minimum, maximum, asked, zoom;
  } cases[] = {
      {4, 2, 3, 4}, {4, 2, 1, 4}, {4, 2, 9, 4}, {2, 2, 3, 2}, {0.5, 4, 3, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.minimum << ".." << c.maximum << " asked " << c.asked);
    orv_xaml_scroll_configure(view, 5, 0, 0, 0, 0.5, 4, 0, 0, on_scroll);
    orv_ui::change_view(v(), 0, 0, 1.0, true);
    settle(10);
    orv_xaml_scroll_configure(view, 5, 0, 0, 0, c.minimum, c.maximum, 0, 0, on_scroll);
    orv_xaml_scroll_to_zoom(view, c.asked, 0);
    settle(10);
    EXPECT_EQ(v().scroll().zoom, c.zoom);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), (ScrollReport{2, c.zoom, 0}));
  }
}

// A minimum zoom that is no positive finite number (also one that is not
// once held as a 32-bit float) leaves the view its default minimum: a zoom
// to nothing or below keeps the content shown, and the zoom after it keeps
// the centre with finite offsets. An endless maximum is no limit, yet an
// endless zoom is none to go to.
TEST_F(ScrollViews, AMinimumZoomThatIsNoPositiveFiniteNumberKeepsTheDefault) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const double default_minimum = orv_ui::Element::make(orv_ui::Kind::scroll_viewer)->get_double(orv_ui::Prop::min_zoom_factor);
  ASSERT_GT(default_minimum, 0);
  for (double minimum : {0.0, -1.0, -inf, 1e-300, nan, inf, 1e300}) {
    orv_xaml_scroll_configure(view, 5, 0, 0, 0, minimum, 4, 0, 0, on_scroll);
    orv_ui::change_view(v(), 0, 0, 1.0, true);
    settle(10);
    EXPECT_EQ(v().get_double(orv_ui::Prop::min_zoom_factor), default_minimum) << minimum;
    orv_xaml_scroll_to_zoom(view, 0, 0);
    settle(10);
    const orv_ui::ScrollState& s = v().scroll();
    EXPECT_EQ(s.zoom, default_minimum) << minimum;
    orv_xaml_scroll_to_zoom(view, 2, 0);
    settle(10);
    EXPECT_EQ(s.zoom, 2) << minimum;
    EXPECT_TRUE(std::isfinite(s.horizontal_offset) && std::isfinite(s.vertical_offset))
        << minimum << ": " << s.horizontal_offset << ", " << s.vertical_offset;
    ASSERT_FALSE(reports.empty()) << minimum;
    EXPECT_TRUE(std::isfinite(reports.back().a)) << minimum;
  }
  orv_xaml_scroll_configure(view, 5, 0, 0, 0, inf, inf, 0, 0, on_scroll);
  EXPECT_EQ(v().get_double(orv_ui::Prop::min_zoom_factor), default_minimum);
  orv_xaml_scroll_to_zoom(view, 1000, 0);
  settle(10);
  EXPECT_EQ(v().scroll().zoom, 1000);
  orv_xaml_scroll_to_zoom(view, inf, 0);
  settle(10);
  EXPECT_EQ(v().scroll().zoom, 1000);
}

// The offsets an animated zoom moves to keep the centre are no move of
// their own: a reveal of what is already in view leaves the zoom running to
// its factor, and once it ends such a reveal stops a move again.
TEST_F(ScrollViews, ARevealThatNeedsNoMoveLeavesAZoomRunning) {
  for (int32_t animated : {0, 1}) {
    orv_xaml_scroll_configure(view, 5, 0, 0, 0, 0.5, 4, 0, 0, on_scroll);
    orv_ui::change_view(v(), 0, 0, 1.0, true);
    settle(10);
    orv_xaml_scroll_to_zoom(view, 2, 1);
    settle(50);
    const orv_ui::ScrollState& s = v().scroll();
    ASSERT_GT(s.zoom, 1) << animated;
    ASSERT_LT(s.zoom, 2) << animated;
    orv_xaml_scroll_to(view, s.horizontal_offset + 10, s.vertical_offset + 10, 10, 10, animated);
    settle(1000);
    EXPECT_EQ(s.zoom, 2) << animated;
    EXPECT_EQ(s.horizontal_offset, 100) << animated;  // (100 + 0) / 1 * 2 - 100
    EXPECT_EQ(s.vertical_offset, 50) << animated;     // (50 + 0) / 1 * 2 - 50

    orv_xaml_scroll_to(view, 110, 700, 10, 50, 1);
    settle(50);
    const double at = s.vertical_offset;
    ASSERT_LT(at, 650) << animated;
    orv_xaml_scroll_to(view, 110, at + 10, 10, 10, animated);
    settle(1000);
    EXPECT_EQ(s.vertical_offset, at) << animated;
  }
}

TEST_F(ScrollViews, HideBarsWithoutZoomHidesOnlyTheScrollingBar) {
  orv_xaml_scroll_configure(view, 5, 1, 0, 0, 0, 0, 0, 0, on_scroll);
  EXPECT_EQ(v().get_enum<orv_ui::ScrollBarVisibility>(orv_ui::Prop::vertical_scroll_bar_visibility),
            orv_ui::ScrollBarVisibility::hidden);
  EXPECT_EQ(v().get_enum<orv_ui::ScrollBarVisibility>(orv_ui::Prop::horizontal_scroll_bar_visibility),
            orv_ui::ScrollBarVisibility::disabled);
}

TEST_F(ScrollViews, AReconfiguredViewSilencesItsOldHandlers) {
  orv_xaml_scroll_configure(view, 5, 0, 0, 0, 0, 0, 1, 0, on_scroll);
  orv_xaml_scroll_configure(view, 5, 0, 0, 0, 0, 0, 1, 0, on_scroll);
  orv_ui::change_view(v(), std::nullopt, 30, std::nullopt, true);
  settle();
  EXPECT_THAT(reports, ::testing::ElementsAre(ScrollReport{0, 0, 30}));
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim
