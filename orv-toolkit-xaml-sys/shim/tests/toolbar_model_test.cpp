// Toolbar item texts read into items, nested lines included.

#include <gmock/gmock.h>

#include "toolbar_model.hpp"

namespace orv_toolkit_xaml_sys::shim::toolbar_model {
namespace {

// Feeds tab-separated lines to parse() and checks the items that come out, then checks how an
// item's placement and display words turn into layout choices. A line's first field is its kind,
// and lines nested under a menu or group end up inside that item rather than in the result.
TEST(ToolbarModel, TheSaveLine) {
  auto items = parse("B\tsave\t7\t1\t0\t\t\tSave\tSave\t\t\t\t\tautomatic\t\n");
  ASSERT_EQ(items.size(), 1u);
  Item expected{.kind = "B", .id = "save", .command = 7, .label = "Save", .tooltip = "Save", .placement = "automatic"};
  EXPECT_EQ(items[0], expected);
}

TEST(ToolbarModel, NestedLinesAndShortLines) {
  auto items = parse(
      "M\tmore\t0\t1\t0\tE712\nA\t3\t-1\t0\t0\t1\tOne\nX\n"
      "G\tview\t9\t0\t-1\nx\tignored\ng\tE8FD\t\tList\ng\tshort\nX\tend\n"
      "T\tbold\tnot-a-number\n");
  ASSERT_EQ(items.size(), 3u);
  // A menu keeps its nested lines as raw text up to the closing X, while a group turns its g lines
  // into segments. The x line and the g line with too few fields are dropped.
  EXPECT_EQ(items[0].menu, "A\t3\t-1\t0\t0\t1\tOne\n");
  EXPECT_EQ(items[0].glyph, "E712");
  EXPECT_EQ(items[1].segments, (std::vector<Segment>{{"E8FD", "", "List"}}));
  EXPECT_FALSE(items[1].enabled);
  EXPECT_EQ(items[1].value, -1);
  // Text that is no number reads as 0, and a missing enabled field counts as enabled.
  EXPECT_EQ(items[2].command, 0u);
  EXPECT_TRUE(items[2].enabled);
}

TEST(ToolbarModel, PlacementsAndDisplay) {
  EXPECT_EQ(placement_of("content"), (Placement{0, 0}));
  EXPECT_EQ(placement_of("secondary"), (Placement{2, 0}));
  EXPECT_EQ(placement_of("primary"), (Placement{1, 2}));
  EXPECT_EQ(placement_of("automatic"), (Placement{1, 1}));
  EXPECT_EQ(placement_of("elsewhere"), (Placement{1, 0}));
  Item titled{.glyph = "E710", .display = "title"};
  Display d = display_of(titled);
  EXPECT_FALSE(d.icon);
  // display_of() changes its argument: a title display clears the glyph.
  EXPECT_TRUE(titled.glyph.empty());
  Item iconic{.glyph = "E710", .display = "icon"};
  EXPECT_TRUE(display_of(iconic).label_collapsed);
  Item in_content{.image = "a.png", .placement = "content"};
  EXPECT_TRUE(display_of(in_content).label_collapsed);
  Item plain{.label = "x"};
  EXPECT_FALSE(display_of(plain).label_collapsed);
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::toolbar_model
