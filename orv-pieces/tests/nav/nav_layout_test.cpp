#include "orv/pieces/nav/nav_layout.hpp"

#include <gtest/gtest.h>

namespace orv_pieces::nav {
namespace {

TEST(NavLayout, PagesGetTheirColumnsTheirPaneOrWhatIsLeft) {
  const NodeId sidebar{1, 1}, second{2, 1}, content{3, 1};
  struct Case {
    const char* what;
    NavMode mode;
    bool collapses;
    bool with_second;
    bool gated;
    double width;
    double sidebar_w, second_w, content_w;
  };
  const Case cases[] = {
      {"split, no second page", NavMode::Split, false, false, true, 1000, 240, 759, 759},
      {"split with a gated second pane", NavMode::Split, false, true, true, 1000, 240, 300, 459},
      {"split, second pane not gated", NavMode::Split, false, true, false, 1000, 240, 300, 759},
      {"collapsing split below 840", NavMode::Split, true, false, true, 839, 240, 839, 839},
      {"collapsing split from 840", NavMode::Split, true, false, true, 840, 240, 599, 599},
      {"narrow split never below 0", NavMode::Split, false, true, true, 300, 240, 300, 0},
      {"stack", NavMode::Stack, false, true, true, 700, 700, 700, 700},
      {"tabs", NavMode::Tabs, false, true, true, 700, 240, 300, 700},
      {"rail", NavMode::Rail, false, true, true, 700, 240, 300, 700},
  };
  for (const Case& c : cases) {
    auto state = std::make_shared<NavLayoutState>();
    state->mode = c.mode;
    state->sidebar_page = sidebar;
    if (c.with_second) state->second_page = second;
    state->gated = c.gated;
    const NavLayout layout(state, c.collapses, 300);
    EXPECT_EQ(layout.page_width(sidebar, c.width), c.sidebar_w) << c.what;
    EXPECT_EQ(layout.page_width(second, c.width), c.second_w) << c.what;
    EXPECT_EQ(layout.page_width(content, c.width), c.content_w) << c.what;
  }
}

}  // namespace
}  // namespace orv_pieces::nav
