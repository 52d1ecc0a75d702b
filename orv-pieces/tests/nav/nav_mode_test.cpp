/*
 * Three tables check the decisions taken before a navigation is built: which style a request
 * becomes, which mode that style gets on a given backend and window, and which display mode a
 * style byte and its flags lead to. The functions get plain values, so no harness, element tree or
 * signal is involved. A capability set is written as a row of Y, N and X, and one loop per table
 * runs the rows. The rows are independent of each other, and a failed one is named in the message.
 */
#include "orv/pieces/nav/nav_mode.hpp"

#include <gtest/gtest.h>

namespace orv_pieces::nav {
namespace {

using orv_core::ambient::HeightClass;
using orv_core::ambient::MaybeSizeClass;
using orv_core::ambient::SizeClass;
using orv_core::ambient::WidthClass;
using S = Support;

constexpr S Y = S::Supported, N = S::Noted, X = S::Unsupported;

// The arguments share one type, so two swapped by mistake still compile: keep them in the order
// split, tabs, tabs_adaptive, represent, drawer. The fifth member is fixed to unsupported, and the
// drawer comes after it.
NavCapabilities caps(S split, S tabs, S tabs_adaptive, S represent, S drawer) {
  return {split, tabs, tabs_adaptive, represent, X, drawer};
}

// Only the split is supported, so requests for tabs have to end as a sidebar or a split on this
// backend.
const NavCapabilities kWinui = caps(Y, X, X, X, X);

// The limit lies between five and six routes: with a drawer, 5 keep Tabs and 6 become Sidebar.
// Without a drawer even 31 routes keep Tabs, while a backend with no tabs gives a sidebar for a
// single route.
TEST(NavStyle, CrowdedTabsBecomeASidebarWhereADrawerExists) {
  struct Case {
    NavStyle requested;
    NavCapabilities caps;
    std::size_t routes;
    bool document_tabs;
    NavStyle resolved;
  };
  const NavCapabilities drawer = caps(Y, Y, Y, Y, Y);
  const Case cases[] = {
      {NavStyle::Tabs, drawer, 5, false, NavStyle::Tabs},
      {NavStyle::Adaptive, drawer, 5, false, NavStyle::Adaptive},
      {NavStyle::Tabs, drawer, 6, false, NavStyle::Sidebar},
      {NavStyle::Adaptive, drawer, 6, false, NavStyle::Sidebar},
      {NavStyle::Tabs, drawer, 6, true, NavStyle::Tabs},  // document tabs keep the style
      {NavStyle::Tabs, caps(Y, Y, Y, Y, X), 31, false, NavStyle::Tabs},
      {NavStyle::Adaptive, kWinui, 1, false, NavStyle::Sidebar},  // no tabs at all
      {NavStyle::Sidebar, drawer, 1, false, NavStyle::Sidebar},
  };
  for (const Case& c : cases)
    EXPECT_EQ(resolve_nav_style(c.requested, c.caps, c.routes, c.document_tabs), c.resolved)
        << int(c.requested) << " with " << c.routes;
}

TEST(NavMode, TheModeFollowsTheStyleTheBackendAndTheWindow) {
  const MaybeSizeClass none;
  // Width is Medium here and in the next value, so only the height decides between tabs and a rail
  // in the adaptive rows.
  const MaybeSizeClass compact_height = SizeClass{WidthClass::Medium, HeightClass::Compact};
  const MaybeSizeClass medium_height = SizeClass{WidthClass::Medium, HeightClass::Medium};
  const MaybeSizeClass tall = SizeClass{WidthClass::Large, HeightClass::Expanded};
  struct Case {
    const char* what;
    NavStyle style;
    // A raw byte, empty when nothing is forced. A forced 2 without tabs falls back to the split,
    // and a forced 3 without tabs or split falls back to the stack.
    std::optional<std::uint8_t> forced;
    NavCapabilities caps;
    MaybeSizeClass size;
    // The two modes differ only in the last row: a sidebar at compact height on a backend that
    // notes re-presenting gives Split and then Stack.
    NavModes modes;
  };
  const Case cases[] = {
      {"winui sidebar", NavStyle::Sidebar, {}, kWinui, tall, {NavMode::Split, NavMode::Split, true}},
      {"forced tabs without tabs, split", NavStyle::Sidebar, 2, kWinui, tall,
       {NavMode::Split, NavMode::Split, false}},
      {"forced rail without tabs or split", NavStyle::Sidebar, 3, caps(X, X, X, X, X), tall,
       {NavMode::Stack, NavMode::Stack, false}},
      {"forced stack", NavStyle::Sidebar, 1, kWinui, tall, {NavMode::Stack, NavMode::Stack, false}},
      {"sidebar, compact height", NavStyle::Sidebar, {}, caps(Y, X, X, Y, X), compact_height,
       {NavMode::Stack, NavMode::Stack, true}},
      {"sidebar, compact height, no re-presenting", NavStyle::Sidebar, {}, caps(Y, X, X, X, X),
       compact_height, {NavMode::Split, NavMode::Split, true}},
      {"sidebar before measuring", NavStyle::Sidebar, {}, caps(Y, X, X, Y, X), none,
       {NavMode::Split, NavMode::Split, true}},
      {"sidebar with a drawer and no split", NavStyle::Sidebar, {}, caps(X, Y, Y, Y, Y), tall,
       {NavMode::Stack, NavMode::Stack, true}},
      {"tabs", NavStyle::Tabs, {}, caps(Y, Y, Y, Y, X), tall, {NavMode::Tabs, NavMode::Tabs, false}},
      {"adaptive, compact", NavStyle::Adaptive, {}, caps(Y, Y, Y, Y, X), compact_height,
       {NavMode::Tabs, NavMode::Tabs, true}},
      {"adaptive, medium", NavStyle::Adaptive, {}, caps(Y, Y, Y, Y, X), medium_height,
       {NavMode::Rail, NavMode::Rail, true}},
      {"adaptive, tall", NavStyle::Adaptive, {}, caps(Y, Y, Y, Y, X), tall,
       {NavMode::Split, NavMode::Split, true}},
      {"adaptive without adaptive tabs", NavStyle::Adaptive, {}, caps(N, Y, X, Y, X), tall,
       {NavMode::Stack, NavMode::Stack, true}},
      {"re-presenting backend gives tabs", NavStyle::Adaptive, {}, caps(Y, Y, Y, N, X), tall,
       {NavMode::Tabs, NavMode::Tabs, true}},
      {"re-presenting backend, sidebar", NavStyle::Sidebar, {}, caps(Y, Y, Y, N, X), compact_height,
       {NavMode::Split, NavMode::Stack, true}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(resolve_nav_mode(c.style, c.forced, c.caps, c.size), c.modes) << c.what;
}

// With a, d and e set, style 9 gives 2 at compact width, 3 at medium and 0 at expanded or before
// measuring.
TEST(NavDisplayMode, StylesPinAFamilyAndTheAutomaticStyleFollowsTheWidth) {
  const MaybeSizeClass none;
  // The height stays Expanded, so rows that use this differ by width alone.
  const auto width = [](WidthClass w) { return MaybeSizeClass(SizeClass{w, HeightClass::Expanded}); };
  struct Case {
    std::uint8_t style;
    NavDisplayFlags flags;
    MaybeSizeClass size;
    std::uint8_t mode;
  };
  const Case cases[] = {
      {0, {.a = 0}, none, 1},
      {0, {.a = 1}, none, 0},
      {1, {.a = 1}, none, 1},
      {2, {.a = 1, .b = 0}, none, 0},  // style 2 without B behaves as style 0
      {2, {.a = 1, .b = 1}, none, 2},
      {3, {.a = 0, .b = 1}, none, 3},
      {9, {.f = 1}, none, 2},
      {9, {.a = 0, .f = 2}, none, 1},
      {9, {.a = 1, .c = 1, .f = 2}, width(WidthClass::Compact), 0},
      {9, {.a = 1, .d = 1, .f = 2}, width(WidthClass::Compact), 1},
      {9, {.a = 1, .d = 1, .f = 2}, none, 0},
      {9, {.a = 0, .e = 1}, none, 2},
      {9, {.a = 1, .d = 0}, width(WidthClass::Compact), 0},
      {9, {.a = 1, .d = 1, .e = 1}, width(WidthClass::Compact), 2},
      {9, {.a = 1, .d = 1, .e = 1}, width(WidthClass::Medium), 3},
      {9, {.a = 1, .d = 1, .e = 1}, width(WidthClass::Expanded), 0},
      {9, {.a = 1, .d = 1, .e = 1}, none, 0},
  };
  // The cast prints the style as a number, since a uint8_t is streamed as a character.
  for (const Case& c : cases)
    EXPECT_EQ(nav_display_mode(c.style, c.flags, c.size), c.mode) << "style " << int(c.style);
}

}  // namespace
}  // namespace orv_pieces::nav
