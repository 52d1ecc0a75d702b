/*
 * Checks the two layout passes, measure and arrange, on small trees of elements with hand-computed
 * expectations. A typical test builds a tree, sets its properties, runs both passes and then
 * compares the desired size or slot that layout left on an element with exact numbers. Measuring
 * has to come before arranging, and both run again after a property changes, since the results are
 * stored on the elements. The right-to-left tests use the same arithmetic as the left-to-right
 * ones, counted from the right edge. Text tests compare sizes with each other or with bounds, so
 * they don't rest on exact font metrics.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "orv/ui/layout.hpp"
#include "text_input_view.hpp"
#include "ui_fixture.hpp"

namespace orv_ui {
namespace {

using testing_support::box;
using testing_support::make;

// Builds a border with a fixed width and height, so a test knows its child's size without
// depending on content or fonts.
Ref<Element> sized(double w, double h) {
  Ref<Element> e = make(Kind::border);
  e->set(Prop::width, w);
  e->set(Prop::height, h);
  return e;
}

// Runs both passes with the size offered to measure also used as the final rectangle, placed at
// the origin. Tests that check the size measure returns, or that arrange into a different size,
// call the two passes themselves.
void layout(Element& root, Size size) {
  measure(root, size);
  arrange(root, {0, 0, size.width, size.height});
}

TEST(Layout, ExplicitSizeMarginsAndAlignmentPlaceTheBox) {
  struct Case {
    HorizontalAlignment h;
    VerticalAlignment v;
    Rect expected;
  };
  // The margin is left 5, top 10, right 5, bottom 20, which leaves 90 by 70 of the 100 by 100
  // grid. Centred, the 40 by 20 child starts at 5 + 25 = 30 and 10 + 25 = 35; at right and bottom
  // it starts at 100 - 5 - 40 = 55 and 100 - 20 - 20 = 60.
  const Case cases[] = {
      {HorizontalAlignment::left, VerticalAlignment::top, {5, 10, 40, 20}},
      {HorizontalAlignment::center, VerticalAlignment::center, {5 + (90 - 40) / 2.0, 10 + (70 - 20) / 2.0, 40, 20}},
      {HorizontalAlignment::right, VerticalAlignment::bottom, {55, 60, 40, 20}},
      {HorizontalAlignment::stretch, VerticalAlignment::stretch, {5 + 25, 10 + 25, 40, 20}},
  };
  for (const Case& c : cases) {
    Ref<Element> root = make(Kind::grid), child = sized(40, 20);
    child->set(Prop::margin, Thickness{5, 10, 5, 20});
    child->set(Prop::horizontal_alignment, enum_value(c.h));
    child->set(Prop::vertical_alignment, enum_value(c.v));
    (void)root->append_child(child);
    layout(*root, {100, 100});
    // An explicit size that does not fill a stretched slot is centred in it.
    Rect expected = c.expected;
    if (c.h == HorizontalAlignment::stretch) expected = {5, 10, 40, 20};
    EXPECT_EQ(child->layout().slot, expected) << int(c.h);
    // The desired size includes the margin, 40 + 5 + 5 by 20 + 10 + 20, while the slot above does
    // not.
    EXPECT_EQ(child->layout().desired, (Size{50, 50}));
  }
}

// The maximum holds the width to 30 although 100 is on offer, and the minimum keeps the height at
// 80 although the grid is only 50 high, so a child may be taller than its parent.
TEST(Layout, MinAndMaxBoundTheSize) {
  Ref<Element> root = make(Kind::grid), child = make(Kind::border);
  child->set(Prop::max_width, 30.0);
  child->set(Prop::min_height, 80.0);
  child->set(Prop::vertical_alignment, enum_value(VerticalAlignment::top));
  (void)root->append_child(child);
  layout(*root, {100, 50});
  EXPECT_EQ(child->actual_size(), (Size{30, 80}));
}

TEST(Layout, StackPanelStacksWithSpacingAndSkipsCollapsedChildren) {
  Ref<Element> stack = make(Kind::stack_panel);
  stack->set(Prop::spacing, 4.0);
  Ref<Element> a = sized(30, 10), hidden = sized(30, 99), b = sized(50, 20);
  hidden->set(Prop::visibility, enum_value(Visibility::collapsed));
  for (auto& e : {a, hidden, b}) (void)stack->append_child(e);
  // The width is the widest child's, 50, and the height is 10 + 4 + 20 = 34. The collapsed child
  // adds neither its 99 nor a second gap of 4.
  EXPECT_EQ(measure(*stack, {200, 200}), (Size{50, 34}));
  arrange(*stack, {0, 0, 200, 200});
  EXPECT_EQ(b->layout().slot.y, 14);
  stack->set(Prop::orientation, enum_value(Orientation::horizontal));
  // Turned on its side, the stack adds up widths, 30 + 4 + 50 = 84, and takes the tallest height,
  // 20. Measure must run again here because the sizes from the vertical pass no longer apply.
  EXPECT_EQ(measure(*stack, {200, 200}), (Size{84, 20}));
  arrange(*stack, {0, 0, 200, 200});
  EXPECT_EQ(b->layout().slot.x, 34);
}

TEST(Layout, ARightToLeftRowStacksFromItsRightEdge) {
  Ref<Element> page = make(Kind::border);
  Ref<Element> stack = make(Kind::stack_panel);
  (void)page->set_child(stack);
  stack->set(Prop::spacing, 4.0);
  stack->set(Prop::orientation, enum_value(Orientation::horizontal));
  Ref<Element> a = sized(30, 10), b = sized(50, 20);
  for (auto& e : {a, b}) (void)stack->append_child(e);
  page->set(Prop::flow_direction, enum_value(FlowDirection::right_to_left));  // inherited by the stack
  layout(*page, {200, 100});
  // The first child ends at the right edge, 200 - 30 = 170, and the second follows to its left
  // after the gap, 170 - 4 - 50 = 116.
  EXPECT_EQ(a->layout().slot.x, 170);
  EXPECT_EQ(b->layout().slot.x, 116);
  stack->set(Prop::orientation, enum_value(Orientation::vertical));
  layout(*page, {200, 100});
  // The y of 14 is the first child's 10 plus the gap of 4, the same as left to right; only x is
  // mirrored, 200 - 50 = 150.
  EXPECT_EQ(b->layout().slot, (Rect{150, 14, 50, 20})) << "a column keeps its order and mirrors its children's places";
  stack->set(Prop::orientation, enum_value(Orientation::horizontal));
  a->set(Prop::margin, Thickness{6, 0, 0, 0});
  layout(*page, {200, 100});
  EXPECT_EQ(a->layout().slot.x, 200 - 6 - 30) << "a child's margin changes sides with it";
}

// Right to left mirrors a container's coordinate space: in every kind, a
// child's leading margin and left alignment end up on the right.
TEST(Layout, EveryContainerMirrorsItsChildsMarginAndAlignmentRightToLeft) {
  // One container kind with the child's expected x in each direction. The setup hook is a plain
  // function pointer, so the lambdas in the table can't capture anything.
  struct Case {
    const char* name;
    Kind kind;
    void (*setup)(Element& parent);
    double ltr_x, rtl_x;
  };
  auto none = [](Element&) {};
  // The child is 20 wide with a leading margin of 10 in a parent 100 wide, so x is 10 left to
  // right and 100 - 10 - 20 = 70 right to left. The border's leading padding of 5 moves these
  // inwards to 15 and 65, which shows that padding is mirrored too.
  const Case cases[] = {
      {"border with padding", Kind::border, [](Element& p) { p.set(Prop::padding, Thickness{5, 0, 0, 0}); }, 15, 65},
      {"button", Kind::button, [](Element& p) { p.set(Prop::padding, Thickness{}); }, 10, 70},
      {"content control", Kind::content_control, none, 10, 70},
      {"column", Kind::stack_panel, none, 10, 70},
      {"row", Kind::stack_panel,
       [](Element& p) { p.set(Prop::orientation, enum_value(Orientation::horizontal)); }, 10, 70},
      {"grid", Kind::grid, none, 10, 70},
      {"expander", Kind::expander, [](Element& p) { p.set(Prop::is_expanded, true); }, 10, 70},
      {"scroll viewer", Kind::scroll_viewer, none, 10, 70},
  };
  for (const Case& c : cases) {
    for (FlowDirection direction : {FlowDirection::left_to_right, FlowDirection::right_to_left}) {
      const bool rtl = direction == FlowDirection::right_to_left;
      SCOPED_TRACE(std::string(c.name) + (rtl ? ", right to left" : ", left to right"));
      Ref<Element> parent = make(c.kind), child = sized(20, 10);
      c.setup(*parent);
      // Clearing the border, and stretching the parent to the full 100 below, lets one set of
      // numbers serve kinds whose own defaults would otherwise shift the child.
      parent->set(Prop::border_thickness, Thickness{});
      parent->set(Prop::horizontal_alignment, enum_value(HorizontalAlignment::stretch));
      parent->set(Prop::flow_direction, enum_value(direction));
      child->set(Prop::margin, Thickness{10, 0, 0, 0});
      child->set(Prop::horizontal_alignment, enum_value(HorizontalAlignment::left));
      // The grid and the stack panel take children through append_child, the other kinds in the
      // table through set_child. The assertion ends the test if the parent refuses the child,
      // since its slot would then mean nothing.
      const bool panel = c.kind == Kind::grid || c.kind == Kind::stack_panel;
      ASSERT_TRUE(panel ? parent->append_child(child) : parent->set_child(child));
      layout(*parent, {100, 100});
      EXPECT_EQ(child->layout().slot.x, rtl ? c.rtl_x : c.ltr_x);
    }
  }
}

TEST(Layout, GridSizesPixelThenAutoThenSharesTheRestByStars) {
  Ref<Element> grid = make(Kind::grid);
  grid->set_column_definitions({GridLength::pixels(50), GridLength::autosize(), GridLength::star(1), GridLength::star(3)});
  grid->set_row_definitions({GridLength::autosize(), GridLength::star()});
  Ref<Element> auto_cell = sized(30, 25);
  auto_cell->set(Prop::grid_column, std::int64_t{1});
  Ref<Element> star_cell = make(Kind::border);
  star_cell->set(Prop::grid_column, std::int64_t{3});
  star_cell->set(Prop::grid_row, std::int64_t{1});
  Ref<Element> spanning = make(Kind::border);
  spanning->set(Prop::grid_column, std::int64_t{2});
  spanning->set(Prop::grid_column_span, std::int64_t{9});  // clamped to the last column
  for (auto& e : {auto_cell, star_cell, spanning}) (void)grid->append_child(e);
  // Of the 400 width, 50 goes to the pixel column and 30 to the automatic one, leaving 320 to
  // split 1 to 3 as 80 and 240. The first row takes its height of 25 from the automatic cell, and
  // the star row gets the other 175.
  layout(*grid, {400, 200});
  EXPECT_EQ(auto_cell->layout().slot, (Rect{50, 0, 30, 25}));
  EXPECT_EQ(star_cell->layout().slot, (Rect{50 + 30 + 80, 25, 240, 175}));
  // The span of 9 from column 2 is cut to the two star columns, 80 + 240 = 320. Having no size of
  // its own, the border fills that area.
  EXPECT_EQ(spanning->layout().slot, (Rect{80, 0, 320, 25}));
}

TEST(Layout, WrappingTextInAStarColumnIsMeasuredAtThatColumnsWidth) {
  Ref<Element> grid = make(Kind::grid);
  grid->set_column_definitions({GridLength::autosize(), GridLength::star()});
  grid->set_row_definitions({GridLength::autosize()});
  Ref<Element> side = sized(150, 10);
  Ref<Element> text = make(Kind::text_block);
  text->set(Prop::text, std::string("words that wrap onto a few lines in a narrow column"));
  text->set(Prop::text_wrapping, enum_value(TextWrapping::wrap));
  text->set(Prop::grid_column, std::int64_t{1});
  (void)grid->append_child(side);
  (void)grid->append_child(text);
  // The automatic column takes 150, so the text must be measured at 250 - 150 = 100. Measured at
  // the full 250 it would wrap into fewer lines and the row would come out too short for it.
  layout(*grid, {250, 400});
  EXPECT_EQ(text->layout().slot.x, 150);
  EXPECT_LE(text->layout().desired.width, 100);
  // The row is as tall as the wrapped text, which takes several lines.
  EXPECT_EQ(text->layout().slot.height, text->layout().desired.height);
  EXPECT_GT(text->layout().desired.height, 40);
}

TEST(Layout, CanvasPlacesChildrenAtTheirOffsetsAndWantsNothing) {
  Ref<Element> canvas = make(Kind::canvas), child = box(Kind::border, 300, -20, 50, 40);
  (void)canvas->append_child(child);
  // The canvas reports no size of its own even though it has a child, so a canvas without an
  // explicit size claims no room from its parent.
  EXPECT_EQ(measure(*canvas, {100, 100}), (Size{0, 0}));
  arrange(*canvas, {0, 0, 100, 100});
  EXPECT_EQ(child->layout().slot, (Rect{300, -20, 50, 40})) << "children may lie outside the canvas";
}

TEST(Layout, BorderAddsBorderAndPaddingAroundItsChild) {
  Ref<Element> border = make(Kind::border), child = sized(20, 10);
  border->set(Prop::border_thickness, Thickness{1, 2, 3, 4});
  border->set(Prop::padding, Thickness::uniform(5));
  (void)border->set_child(child);
  // The width is 1 + 5 + 20 + 5 + 3 = 34 and the height 2 + 5 + 10 + 5 + 4 = 26. The child then
  // starts at left border plus padding, 6, and top border plus padding, 7.
  EXPECT_EQ(measure(*border, {100, 100}), (Size{34, 26}));
  arrange(*border, {0, 0, 34, 26});
  EXPECT_EQ(child->layout().slot, (Rect{6, 7, 20, 10}));
}

TEST(Layout, ComboBoxItemsSitInsideBorderAndPaddingBesideTheChevron) {
  Ref<Element> combo = make(Kind::combo_box);
  Ref<Element> items[] = {sized(60, 18), sized(90, 16)};
  for (const Ref<Element>& item : items) (void)combo->append_child(item);
  // The theme's button chrome: a border of 1 and padding 11, 5, 11, 6; the
  // chevron's 32 stand in for the trailing padding.
  EXPECT_EQ(measure(*combo, {300, 100}), (Size{1 + 11 + 90 + 32 + 1, 32}));
  arrange(*combo, {0, 0, 200, 40});
  // Both items get the same origin, 1 + 11 across and 1 + 5 down: they lie over one another
  // instead of stacking. The box is therefore measured from the widest and the tallest item, not
  // from their sum.
  EXPECT_EQ(items[0]->layout().slot, (Rect{12, 6, 60, 18}));
  EXPECT_EQ(items[1]->layout().slot, (Rect{12, 6, 90, 16}));
  combo->set(Prop::padding, Thickness::uniform(0));
  EXPECT_EQ(measure(*combo, {300, 100}), (Size{1 + 90 + 32 + 1, 32})) << "the least height still holds";
}

TEST(Layout, ARightToLeftComboBoxKeepsTheChevronsRoomOnTheLeft) {
  Ref<Element> combo = make(Kind::combo_box);
  Ref<Element> item = make(Kind::border);  // as wide as the box lets it
  item->set(Prop::height, 18.0);
  (void)combo->append_child(item);
  combo->set(Prop::flow_direction, enum_value(FlowDirection::right_to_left));
  // The item has no width, so only the border, the one remaining padding of 11 and the chevron's
  // 32 count, 45 in all.
  EXPECT_EQ(measure(*combo, {300, 100}), (Size{1 + 11 + 32 + 1, 32}));
  combo->set(Prop::width, 200.0);
  measure(*combo, {300, 100});
  arrange(*combo, {0, 0, 200, 40});
  // Mirrored, the chevron's 32 follows the left border, so the item starts at 33. The padding of
  // 11 moves to the right, leaving 200 - 33 - 12 = 155 for the item.
  EXPECT_EQ(item->layout().slot, (Rect{1 + 32, 6, 200 - 1 - 32 - 1 - 11, 18}));
}

// Right to left, a grid's first column is at its right edge and each child
// is mirrored in its cell: its margins and horizontal alignment change sides.
TEST(Layout, ARightToLeftGridMirrorsItsColumnsAndItsChildrenInThem) {
  Ref<Element> grid = make(Kind::grid);
  grid->set_column_definitions({GridLength::pixels(50), GridLength::star(), GridLength::autosize()});
  Ref<Element> first = make(Kind::border), leading = sized(20, 10), last = sized(30, 10);
  leading->set(Prop::grid_column, std::int64_t{1});
  leading->set(Prop::grid_column_span, std::int64_t{2});
  leading->set(Prop::horizontal_alignment, enum_value(HorizontalAlignment::left));
  last->set(Prop::grid_column, std::int64_t{2});
  last->set(Prop::margin, Thickness{6, 0, 0, 0});
  for (auto& e : {first, leading, last}) (void)grid->append_child(e);
  // One flow direction with the whole slot of the first column's child and the x of the other two.
  struct Case {
    FlowDirection direction;
    Rect first;
    double leading_x, last_x;
  };
  // The automatic column is 30 + 6 = 36 wide, which leaves the star column 200 - 50 - 36 = 114.
  // Left to right, the last child is at 50 + 114 + 6 = 170. Right to left, its column covers 0 to
  // 36 and the margin takes the right 6, so it starts at 0; the spanning child's cell covers 0 to
  // 150, so it starts at 150 - 20 = 130.
  for (const Case& c : {Case{FlowDirection::left_to_right, {0, 0, 50, 40}, 50, 170},
                        Case{FlowDirection::right_to_left, {150, 0, 50, 40}, 130, 0}}) {
    SCOPED_TRACE(c.direction == FlowDirection::right_to_left ? "right to left" : "left to right");
    grid->set(Prop::flow_direction, enum_value(c.direction));
    layout(*grid, {200, 40});
    EXPECT_EQ(first->layout().slot, c.first);
    EXPECT_EQ(leading->layout().slot.x, c.leading_x) << "at its cell's reading start";
    EXPECT_EQ(last->layout().slot.x, c.last_x) << "its margin on its reading-start side";
  }
}

TEST(Layout, ARightToLeftRadioButtonKeepsItsCirclesRoomOnTheRight) {
  Ref<Element> radio = make(Kind::radio_button);
  Ref<Element> label = make(Kind::border);
  label->set(Prop::height, 18.0);
  (void)radio->set_child(label);
  radio->set(Prop::flow_direction, enum_value(FlowDirection::right_to_left));
  measure(*radio, {200, 100});
  arrange(*radio, {0, 0, 200, 30});
  // The circle's room of 28 is at the right, so the label starts at 0 and is 172 wide. Left to
  // right below, the width is the same and only x moves to 28.
  EXPECT_EQ(label->layout().slot, (Rect{0, 6, 200 - 28, 18}));
  radio->set(Prop::flow_direction, enum_value(FlowDirection::left_to_right));
  measure(*radio, {200, 100});
  arrange(*radio, {0, 0, 200, 30});
  EXPECT_EQ(label->layout().slot, (Rect{28, 6, 200 - 28, 18}));
}

TEST(Layout, ViewboxScalesItsChildUniformlyAndCentresIt) {
  Ref<Element> viewbox = make(Kind::viewbox), child = sized(20, 10);
  (void)viewbox->set_child(child);
  layout(*viewbox, {100, 100});
  // The scale is the smaller of 100 / 20 and 100 / 10, which is 5. The child becomes 100 by 50,
  // and the spare 50 of height is split into 25 above and 25 below, so its far corner lands at 50
  // + 25 = 75.
  EXPECT_EQ(viewbox->layout().child_transform.apply({0, 0}), (Point{0, 25}));
  EXPECT_EQ(viewbox->layout().child_transform.apply({20, 10}), (Point{100, 75}));
  viewbox->set(Prop::stretch, enum_value(Stretch::fill));
  layout(*viewbox, {100, 100});
  // Fill scales each axis on its own, 5 across and 10 down, so no space is left over to centre in.
  EXPECT_EQ(viewbox->layout().child_transform.apply({20, 10}), (Point{100, 100}));
}

TEST(Layout, ScrollViewerReportsExtentViewportAndClampsOffsets) {
  Ref<Element> scroller = make(Kind::scroll_viewer), content = sized(150, 500);
  (void)scroller->set_child(content);
  layout(*scroller, {100, 200});
  // Held by reference, so the checks below read the current state after each change without
  // fetching it again.
  const ScrollState& s = scroller->scroll();
  EXPECT_EQ(s.viewport, (Size{100, 200}));
  EXPECT_EQ(s.extent, (Size{150, 500}));
  EXPECT_TRUE(scroller->change_view(std::nullopt, 1000));
  // The largest offset is extent less viewport, 500 - 200 = 300, so a request for 1000 stops
  // there. The call still returns true when it clamps.
  EXPECT_EQ(s.vertical_offset, 300);
  EXPECT_TRUE(scroller->change_view(10, -5));
  EXPECT_EQ(s.vertical_offset, 0);
  EXPECT_EQ(s.horizontal_offset, 0) << "horizontal scrolling is off by default";
  scroller->change_view(std::nullopt, 250);
  content->set(Prop::height, 300.0);
  layout(*scroller, {100, 200});
  // With content 300 high the limit falls to 300 - 200 = 100, so the offset of 250 is reduced by
  // layout alone, with no call to change_view.
  EXPECT_EQ(s.vertical_offset, 100) << "shrinking content pulls the offset back into range";
  EXPECT_FALSE(make(Kind::border)->change_view(0, 0));
}

TEST(Layout, PopupTakesNoRoomAndPlacesItsChildAtItsOffsets) {
  Ref<Element> stack = make(Kind::stack_panel), popup = make(Kind::popup), after = sized(10, 10), child = sized(60, 30);
  popup->set(Prop::horizontal_offset, 15.0);
  popup->set(Prop::vertical_offset, 25.0);
  (void)popup->set_child(child);
  (void)stack->append_child(popup);
  (void)stack->append_child(after);
  layout(*stack, {200, 200});
  // The popup comes first in the stack, yet the next child still starts at 0, so neither the popup
  // nor its 30 high child pushes it down.
  EXPECT_EQ(after->layout().slot.y, 0);
  EXPECT_EQ(child->layout().slot, (Rect{15, 25, 60, 30}));
}

TEST(Layout, TextBlockWrapsWithinTheWidthOffered) {
  Ref<Element> text = make(Kind::text_block);
  text->set(Prop::text, std::string("several words that will not fit on one short line"));
  // With unlimited room and no wrapping this gives the height of a single line, the yardstick for
  // the wrapped height below.
  Size one_line = measure(*text, {INFINITY, INFINITY});
  text->set(Prop::text_wrapping, enum_value(TextWrapping::wrap));
  Size wrapped = measure(*text, {120, INFINITY});
  EXPECT_LE(wrapped.width, 120);
  EXPECT_GT(wrapped.height, 2 * one_line.height);
}

// A password box sized by its content is as wide as its dots: a narrow
// secret and a wide one of as many characters measure alike, and the box
// holds its dots without scrolling them. Empty, it fits its placeholder.
TEST(Layout, APasswordBoxMeasuresItsDotsNotItsCharacters) {
  // Returns the natural width of a fresh password box. That includes whatever the box adds around
  // its content, so the dot checks compare two widths or take their difference to cancel it out.
  auto width_of = [](std::string text, std::string placeholder = "") {
    Ref<Element> secret = make(Kind::password_box);
    secret->set(Prop::text, std::move(text));
    secret->set(Prop::placeholder_text, std::move(placeholder));
    return measure(*secret, {INFINITY, INFINITY}).width;
  };
  EXPECT_EQ(width_of("iiiiiiiiiiii"), width_of("WWWWWWWWWWWW"));
  EXPECT_EQ(width_of("iiiiiiiiiiii") - width_of("iiiiii"), 6 * kDotPitch);
  EXPECT_EQ(width_of("\xF0\x9F\x98\x80\xF0\x9F\x98\x80") - width_of("ii"), 0) << "a dot per code point";
  EXPECT_GT(width_of("", "Enter the password"), width_of("", "Key"));

  testing_support::UiFixture ui;
  Ref<Element> secret = make(Kind::password_box);
  // Left alignment keeps the box at its own measured width. Stretched across the window it would
  // have room to spare, and the scroll check below would prove nothing.
  secret->set(Prop::horizontal_alignment, enum_value(HorizontalAlignment::left));
  secret->set(Prop::text, std::string(30, 'i'));
  ui.window->set_content(secret);
  ui.settle();
  // An empty selection at 30 puts the caret after the last dot, the place most likely to force
  // scrolling if the box were measured too narrow.
  secret->select_text(30, 30);
  keep_caret_in_view(*secret);
  EXPECT_EQ(text_scroll(*secret).x, 0);
}

}  // namespace
}  // namespace orv_ui
