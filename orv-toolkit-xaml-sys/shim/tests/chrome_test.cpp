// The chrome rules as tables: hit test, size limits, island layout, inset
// reports and the window state machine.

#include <gmock/gmock.h>

#include "chrome.hpp"
#include "window_state.hpp"

namespace orv_toolkit_xaml_sys::shim::chrome {
namespace {

// A 1040 × 860 window at (100, 50) on a 96-DPI screen; frameless, so the
// client rectangle is the window rectangle.
WindowGeometry frameless(ShowState show = ShowState::normal, bool full_screen = false) {
  IntRect rect{100, 50, 1140, 910};
  return {rect, rect, 96, show, full_screen};
}

// The point is in screen pixels. The entry may be null, but inputs is dereferenced and may not. An
// expected nullopt means that the hit test gives no answer.
struct HitCase {
  const char* what;
  const WindowEntry* entry;
  WindowGeometry geometry;
  int32_t x, y;
  const HitInputs* inputs;
  std::optional<int32_t> expected;
};

template <std::size_t N>
void expect_hits(const HitCase (&cases)[N]) {
  for (const HitCase& c : cases)
    EXPECT_EQ(hit_test_window(c.entry, c.geometry, c.x, c.y, *c.inputs), c.expected) << c.what;
}

TEST(HitTest, FramelessBordersAndDragRegions) {
  WindowEntry resizable{.frame_mode = 2};
  WindowEntry fixed{.frame_mode = 2, .resizable = false};
  HitInputs plain;
  plain.drag_regions_empty = false;
  HitInputs dragging = plain;
  // The point arrives relative to the client area: screen y 70 less the window's top of 50 is 20,
  // which is under 40 and so on the region.
  dragging.on_drag_region = [](double, double y) { return y < 40; };
  // The distance from the edge decides: 2 pixels in from the left and 5 from the right or bottom
  // still resize, 8 from the left does not. Where resizing is off, the point falls through to the
  // drag region, then to the client area.
  const HitCase cases[] = {
      {"2 px inside the left edge", &resizable, frameless(), 102, 400, &plain, kHitLeft},
      {"same point, maximised", &resizable, frameless(ShowState::maximised), 102, 400, &plain,
       kHitClient},
      {"same point, full screen", &resizable, frameless(ShowState::normal, true), 102, 400, &plain,
       kHitClient},
      {"same point, not resizable", &fixed, frameless(), 102, 400, &plain, kHitClient},
      {"left edge on a drag region, not resizable", &fixed, frameless(), 102, 60, &dragging,
       kHitCaption},
      {"top-left corner", &resizable, frameless(), 101, 51, &plain, kHitTopLeft},
      {"top-right corner", &resizable, frameless(), 1139, 51, &plain, kHitTopRight},
      {"bottom-left corner", &resizable, frameless(), 101, 909, &plain, kHitBottomLeft},
      {"bottom-right corner", &resizable, frameless(), 1139, 909, &plain, kHitBottomRight},
      {"top edge", &resizable, frameless(), 600, 52, &plain, kHitTop},
      {"bottom edge", &resizable, frameless(), 600, 905, &plain, kHitBottom},
      {"right edge", &resizable, frameless(), 1135, 400, &plain, kHitRight},
      {"just inside the border", &resizable, frameless(), 108, 400, &plain, kHitClient},
      {"drag region below the top band", &resizable, frameless(), 600, 70, &dragging, kHitCaption},
      {"no entry", nullptr, frameless(), 102, 400, &plain, std::nullopt},
  };
  expect_hits(cases);
}

// Client and window share the top at 50, while the other sides leave 8 pixels to the frame. So the
// top resize band has to be found inside the client area, but the point at x 110, 2 pixels into
// the client area, is plain client.
TEST(HitTest, CaptionInTheClientArea) {
  WindowEntry mode1{.frame_mode = 1};
  WindowEntry standard{.frame_mode = 0};
  // The client area lies inside a 8-px frame, with the caption in it.
  WindowGeometry g{{100, 50, 1156, 918}, {108, 50, 1148, 910}, 96, ShowState::normal, false};
  WindowGeometry maximised = g;
  maximised.show = ShowState::maximised;
  HitInputs band;
  // The band is asked with client coordinates: 300 - 108 = 192 is caption, 700 - 108 = 592 is a
  // control. It ignores y, so the point at y 200 shows that the hit test itself limits the
  // caption's height.
  band.caption_band = [](double x, double) { return x < 500 ? kHitCaption : kHitClient; };
  HitInputs frame = band;
  // The system's answer must win over the band, which would call the same point client: 1100 - 108
  // = 992.
  frame.system_answer = 20;  // the close button the system draws
  HitInputs none;
  const HitCase cases[] = {
      {"system caption button first", &mode1, g, 1100, 60, &frame, 20},
      {"top band resizes", &mode1, g, 600, 52, &band, kHitTop},
      {"maximised: no resize band", &mode1, maximised, 800, 52, &band, kHitClient},
      {"left edge is the standard frame's", &mode1, g, 110, 400, &band, kHitClient},
      {"caption band, empty spot", &mode1, g, 300, 60, &band, kHitCaption},
      {"caption band, over a control", &mode1, g, 700, 60, &band, kHitClient},
      {"below the caption", &mode1, g, 300, 200, &band, kHitClient},
      {"mode 0 without drag regions", &standard, g, 300, 60, &none, std::nullopt},
  };
  expect_hits(cases);
}

TEST(CaptionHeight, FollowsStateAndDpi) {
  WindowGeometry g = frameless();
  EXPECT_EQ(caption_height(g), 31);
  g.show = ShowState::maximised;
  EXPECT_EQ(caption_height(g), 23);
  // The show state is still maximised here, so full screen has to take precedence over it to give
  // 0.
  g.full_screen = true;
  EXPECT_EQ(caption_height(g), 0);
  g = frameless();
  g.dpi = 144;
  EXPECT_EQ(caption_height(g), 47);  // 35 + 6 + 6
  // Pixels become logical units: 47 at 144 DPI is divided by 144 / 96 = 1.5. Mode 2 has no caption
  // to make room for.
  EXPECT_DOUBLE_EQ(caption_inset(WindowEntry{.frame_mode = 1}, g), 47 / 1.5);
  EXPECT_EQ(caption_inset(WindowEntry{.frame_mode = 2}, g), 0);
}

TEST(SizeLimits, AddTheFrameAndBarsToScaledLimits) {
  // The frame is the window less its client area, 816 - 800 = 16 by 639 - 600 = 39 pixels. Limits
  // are logical and grow by 1.5, so 320 gives 480, while the frame and the bars are pixels already
  // and are added as they are.
  WindowGeometry g{{0, 0, 816, 639}, {8, 31, 808, 631}, 144, ShowState::normal, false};
  WindowEntry none{};
  WindowEntry limited{.bars_height = 40, .min_width = 320, .min_height = 400, .max_width = 1000};
  EXPECT_EQ(apply_size_limits(nullptr, g), std::nullopt);
  EXPECT_EQ(apply_size_limits(&none, g), std::nullopt);
  auto limits = apply_size_limits(&limited, g);
  ASSERT_TRUE(limits);
  EXPECT_EQ(limits->min_width, 16 + 480);
  EXPECT_EQ(limits->min_height, 39 + 40 + 600);
  EXPECT_EQ(limits->max_width, 16 + 1500);
  EXPECT_EQ(limits->max_height, std::nullopt);

  // Limits beyond the pixel range saturate, the frame added, rather than
  // coming out as no limit or wrapping round.
  WindowEntry huge{
      .bars_height = 40, .min_width = 1e300, .min_height = 3e9, .max_width = 1431655764, .max_height = 1e300};
  // 1431655764 × 1.5 is 2147483646, one below INT32_MAX. It fits until the 16 pixels of frame are
  // added, so the sum must be limited too, not just the scaled value.
  limits = apply_size_limits(&huge, g);
  ASSERT_TRUE(limits);
  EXPECT_EQ(limits->min_width, INT32_MAX);
  EXPECT_EQ(limits->min_height, INT32_MAX);
  EXPECT_EQ(limits->max_width, INT32_MAX);  // 2147483646 pixels and the frame
  EXPECT_EQ(limits->max_height, INT32_MAX);
}

TEST(IslandLayout, BarsAboveTheContentOrInsideTheCaption) {
  WindowEntry standard{.frame_mode = 0};
  // Bars are measured in logical units and the content in pixels: 1040 / 1.25 = 832 for the menu's
  // width, and (30 + 40.4) × 1.25 = 88 pixels of bars, which leave 860 - 88 = 772. The caption
  // height of 31 has no effect in mode 0.
  IslandLayout s = layout_island_children(standard, 1040, 860, 1.25, 31, 30, 40.4);
  EXPECT_EQ(s.menu_top, 0);
  EXPECT_EQ(s.menu_width, 832);
  EXPECT_EQ(s.toolbar_top, 30);
  EXPECT_DOUBLE_EQ(s.content_top, 70.4);
  EXPECT_EQ(s.bars_height, 88);
  EXPECT_EQ(s.content_width, 1040);
  EXPECT_EQ(s.content_height, 772);
  EXPECT_EQ(s.inset_to_report, std::nullopt);

  WindowEntry caption{.frame_mode = 1};
  // In mode 1 the content fills the window behind the bars, and the space they cover is reported
  // instead: 31 + 30 + 40 = 101.
  IslandLayout c = layout_island_children(caption, 1040, 860, 1.0, 31, 30, 40);
  EXPECT_EQ(c.menu_top, 31);
  EXPECT_EQ(c.toolbar_top, 61);
  EXPECT_EQ(c.content_top, 0);
  EXPECT_EQ(c.bars_height, 0);
  EXPECT_EQ(c.content_height, 860);
  EXPECT_EQ(c.inset_to_report, 101);

  // Bars taller than the window leave no content, never a negative one.
  EXPECT_EQ(layout_island_children(standard, 100, 50, 0, 0, 60, 0).content_height, 0);
}

TEST(InsetReport, FirstAlwaysThenOnlyRealChanges) {
  // The entry remembers the last inset reported, so the order of the steps matters. 0.3 is
  // measured from 0, the last value reported, not from the 0.2 held back before it, which would be
  // a step as small as the one from 31 to 31.1.
  WindowEntry e{.frame_mode = 1};
  const std::pair<double, bool> steps[] = {{0, true}, {0.2, false}, {0.3, true}, {31, true},
                                           {31.1, false}};
  for (auto [inset, reported] : steps) EXPECT_EQ(should_report_inset(e, inset), reported) << inset;
  WindowEntry standard{.frame_mode = 0};
  EXPECT_FALSE(should_report_inset(standard, 31));
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::chrome

namespace orv_toolkit_xaml_sys::shim::window_state {
namespace {

// Three different rectangles, so that the one a window ends up with tells which placement was
// used.
const IntRect kRestored{100, 100, 900, 700};
const IntRect kBounds{0, 0, 1920, 1080};
const IntRect kWork{0, 0, 1920, 1040};

struct Step {
  uint32_t request;
  uint32_t result;
  IntRect rect;
};

struct Case {
  const char* what;
  std::vector<Step> steps;
};

TEST(WindowState, Transitions) {
  const Case cases[] = {
      {"normal, full screen, normal restores the saved rect",
       {{kFullScreen, kFullScreen, kBounds}, {kNormal, kNormal, kRestored}}},
      {"maximised, full screen, normal gives normal",
       {{kMaximised, kMaximised, kWork}, {kFullScreen, kFullScreen, kBounds},
        {kNormal, kNormal, kRestored}}},
      {"maximised, full screen, maximised",
       {{kMaximised, kMaximised, kWork}, {kFullScreen, kFullScreen, kBounds},
        {kMaximised, kMaximised, kWork}}},
      {"full screen twice keeps the first placement",
       {{kMaximised, kMaximised, kWork}, {kFullScreen, kFullScreen, kBounds},
        {kFullScreen, kFullScreen, kBounds}, {kNormal, kNormal, kRestored}}},
      {"minimised from maximised comes back maximised",
       {{kMaximised, kMaximised, kWork}, {kMinimised, kMinimised, kWork},
        {kMaximised, kMaximised, kWork}}},
      {"minimised in full screen comes back to full screen",
       {{kFullScreen, kFullScreen, kBounds}, {kMinimised, kMinimised, kBounds},
        {kFullScreen, kFullScreen, kBounds}}},
      {"an unknown state changes nothing", {{7, kNormal, kRestored}}},
  };
  for (const Case& c : cases) {
    // Window and record are fresh for a case and then carry over from step to step, since later
    // steps depend on what earlier ones stored in them.
    Window w{{kRestored}, kRestored};
    Record r;
    int index = 0;
    for (const Step& s : c.steps) {
      EXPECT_EQ(request(w, r, s.request, kBounds, kWork), s.result) << c.what << ", step " << index;
      EXPECT_EQ(w.rect, s.rect) << c.what << ", step " << index;
      ++index;
    }
  }
}

TEST(WindowState, FullScreenSwapsTheStylesAndPutsThemBack) {
  Window w{{kRestored}, kRestored, kOverlapped, kWindowEdge | kClientEdge};
  Record r;
  request(w, r, kFullScreen, kBounds, kWork);
  EXPECT_EQ(w.style, kSystemMenu | kMinimiseBox | kPopup);
  EXPECT_EQ(w.extended_style, 0u);
  request(w, r, kNormal, kBounds, kWork);
  EXPECT_EQ(w.style, kOverlapped);
  EXPECT_EQ(w.extended_style, kWindowEdge | kClientEdge);
}

TEST(WindowState, ReportsOnlyChangesUnlessForced) {
  // A new record has reported nothing, so even kNormal counts as a change the first time.
  Record r;
  EXPECT_TRUE(should_report(r, kNormal, false));
  EXPECT_FALSE(should_report(r, kNormal, false));
  EXPECT_TRUE(should_report(r, kNormal, true));
  EXPECT_TRUE(should_report(r, kMaximised, false));
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::window_state
