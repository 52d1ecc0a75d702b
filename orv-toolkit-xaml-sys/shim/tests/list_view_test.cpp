// The virtualised list through the C interface: realisation under wheel
// scrolling, generations, the selected look, cell heights and their
// tolerance, the visible-cell report, taps and disposal.

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <set>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "list_actions.hpp"
#include "orv/ui/menu.hpp"
#include "list_records.hpp"
#include "orv/ui/test_control.hpp"
#include "list_view_fixture.hpp"
#include "shim_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using ::testing::ElementsAre;

TEST_F(ListView, TenThousandRowsKeepFewCellsRealisedWhileTheWheelScrolls) {
  make_list(10000);
  std::set<ElementHandle*> pool;
  std::size_t peak = 0;
  for (int notch = 0; notch < 300; ++notch) {
    wheel(-120 * 3);
    std::vector<OrvWinuiVisibleCell> now = cells();
    peak = std::max(peak, now.size());
    for (const auto& c : now) pool.insert(c.cell);
  }
  EXPECT_LE(peak, 30u);
  EXPECT_LE(pool.size(), peak + 1);  // the pool only grows to the realised peak
  double extent = 0, offset = 0, viewport = 0;
  orv_winui_list_metrics(list, &extent, &offset, &viewport);
  EXPECT_DOUBLE_EQ(offset, 300 * 3 * 48);
  EXPECT_DOUBLE_EQ(viewport, 440);
  EXPECT_DOUBLE_EQ(extent, 10000 * 44);
  EXPECT_EQ(seen.user_scrolls, 300);
  // Every visible row lies where the viewport is.
  for (const auto& c : cells()) {
    if (c.visible) {
      EXPECT_NEAR(c.row * 44.0, offset + 220, 220 + 44);
    }
  }
}

TEST_F(ListView, TheLargestRowCountCostsNoMoreThanAShortOne) {
  constexpr int32_t kRows = INT32_MAX;
  make_list(kRows);
  double extent = 0, offset = 0, viewport = 0;
  orv_winui_list_metrics(list, &extent, &offset, &viewport);
  EXPECT_DOUBLE_EQ(extent, kRows * 44.0);
  EXPECT_LE(cells().size(), 30u);
  // The last row can be reached, and the first again.
  orv_winui_list_set_reveal(list, -1, 0, 0);
  settle(16);
  const OrvWinuiVisibleCell* last = cell_for(kRows - 1);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->visible, 1);
  orv_winui_list_metrics(list, &extent, &offset, &viewport);
  EXPECT_DOUBLE_EQ(offset, extent - 440);
  EXPECT_LE(cells().size(), 30u);
  orv_winui_list_set_reveal(list, 0, 1, 0);
  settle(16);
  ASSERT_NE(cell_for(0), nullptr);
  orv_winui_list_metrics(list, &extent, &offset, &viewport);
  EXPECT_DOUBLE_EQ(offset, 0);
}

TEST_F(ListView, FewerRowsWhileScrolledToTheEndStillFillTheViewport) {
  make_list(200);
  orv_winui_list_set_reveal(list, -1, 0, 0);
  settle();
  for (int32_t rows : {150, 60, 5}) {
    SCOPED_TRACE(rows);
    // The view is past the end of the shorter list until the scroll viewer
    // pulls it back in its next layout.
    orv_winui_list_set_length(list, rows);
    window().update_layout();
    settle();
    std::set<int32_t> shown;
    for (const auto& c : cells())
      if (c.visible) shown.insert(c.row);
    const int32_t first = std::max(rows - 10, 0);  // ten rows of 44 fill the 440 of the viewport
    for (int32_t row = first; row < rows; ++row) EXPECT_TRUE(shown.contains(row)) << "row " << row << " missing";
  }
}

TEST_F(ListView, GenerationsRiseOnBindAndRecycle) {
  make_list(100);
  const OrvWinuiVisibleCell* first = cell_for(0);
  ASSERT_NE(first, nullptr);
  ElementHandle* cell = first->cell;
  EXPECT_EQ(first->generation, 1u);
  wheel(-120 * 20);  // row 0 leaves: its cell is recycled and bound to another row
  wheel(120 * 20);   // row 0 comes back
  ASSERT_NE(cell_for(0), nullptr);
  // Bound cells have odd generations (bind, recycle, bind ...); the first
  // cell has gone round at least once more.
  for (const auto& c : cells()) {
    EXPECT_EQ(c.generation % 2, 1u) << c.row;
    if (c.cell == cell) {
      EXPECT_GE(c.generation, 3u);
    }
  }
  // A height for a stale generation does nothing.
  int before = seen.relayouts;
  orv_winui_list_cell_set_height(list, cell, 1, 300, 80);
  EXPECT_EQ(seen.relayouts, before);
}

TEST_F(ListView, SelectionKeepsOnlyRowsThatExist) {
  make_list(10);
  const int32_t rows[] = {5, 99};
  orv_winui_list_set_selected(list, rows, 2);
  window().update_layout();
  int shaded = 0;
  for (const auto& c : cells()) {
    orv_ui::Element* container = element_of(c.cell)->parent()->parent();
    bool selected = container->get_brush(orv_ui::Prop::background) &&
                    container->get_color(orv_ui::Prop::background).a != 0;
    if (selected) {
      ++shaded;
      EXPECT_EQ(c.row, 5);
    }
  }
  EXPECT_EQ(shaded, 1);
  EXPECT_TRUE(seen.selects.empty());
}

TEST_F(ListView, HeightsWithinAQuarterPixelDoNotRelayout) {
  make_list(20);
  const OrvWinuiVisibleCell* c = cell_for(3);
  ASSERT_NE(c, nullptr);
  const struct {
    double height;
    bool relayout;
  } cases[] = {{43.9, false}, {43.7, true}, {43.7, false}, {44.1, true}};
  const double content_before = 44.1;
  for (const auto& k : cases) {
    int before = seen.relayouts;
    orv_winui_list_cell_set_height(list, c->cell, c->generation, 300, k.height);
    EXPECT_EQ(element_of(c->cell)->get_double(orv_ui::Prop::height), k.height);  // the content always
    EXPECT_EQ(seen.relayouts > before, k.relayout) << k.height;
  }
  // Sizes that are not sizes change nothing.
  for (double bad : {std::nan(""), -5.0, HUGE_VAL}) {
    orv_winui_list_cell_set_height(list, c->cell, c->generation, 300, bad);
    EXPECT_EQ(element_of(c->cell)->get_double(orv_ui::Prop::height), content_before);
  }
}

TEST_F(ListView, ARowHeightThatIsNotAHeightStillRealisesAFewRows) {
  list = orv_winui_list_new(std::nan(""), 1, 1, 0, on_relayout, on_select, on_prepare, on_action, on_move_target,
                            on_move, on_user_scroll);
  orv_winui_list_frame(list, 300, 440);
  orv_xaml_add_child(root, list);
  orv_winui_list_set_length(list, 100000);
  settle();
  EXPECT_LE(orv_winui_list_cells_visible(list, nullptr, 0), 30);
}

TEST_F(ListView, TheVisibleCellCountIsStableAndHonoursTheCapacity) {
  make_list(50);
  int32_t a = orv_winui_list_cells_visible(list, nullptr, 0);
  int32_t b = orv_winui_list_cells_visible(list, nullptr, 0);
  EXPECT_EQ(a, b);
  EXPECT_GT(a, 10);  // the viewport (10 rows) plus the cache
  std::vector<OrvWinuiVisibleCell> two(3, OrvWinuiVisibleCell{nullptr, -1, 0, 0, 0, 0, 0});
  EXPECT_EQ(orv_winui_list_cells_visible(list, two.data(), 2), a);
  EXPECT_EQ(two[2].cell, nullptr);  // past the capacity: untouched
  EXPECT_EQ(two[0].width, 300);
  orv_winui_list_set_length(list, 0);
  EXPECT_EQ(orv_winui_list_cells_visible(list, nullptr, 0), 0);
}

TEST_F(ListView, HeaderAndInertRowsGetCellsOfTheirOwnKind) {
  const int32_t headers[] = {0, 4, 4}, inert[] = {4, 7};
  make_sectioned_list(10, headers, inert);
  for (const auto& c : cells()) {
    orv_ui::Element* root_of_cell = element_of(c.cell)->parent();
    bool header_kind = root_of_cell->parent() && root_of_cell->parent()->kind() == orv_ui::Kind::canvas;
    EXPECT_EQ(header_kind, c.row == 0 || c.row == 4 || c.row == 7) << c.row;
  }
}

TEST_F(ListView, TapsSelectWithTheHeldModifiersAndPrepareTheCell) {
  make_list(10);
  orv_ui::test_control::hold_modifiers(loop(), orv_ui::kModControl);
  orv_ui::test_control::click_at(window(), {100, 44 * 2 + 20});
  settle();
  orv_ui::test_control::hold_modifiers(loop(), 0);
  EXPECT_THAT(seen.selects, ElementsAre(std::pair{2, 1}));
  EXPECT_THAT(seen.prepared, ElementsAre(2));
  // The row took focus: the keys go on from it.
  orv_ui::test_control::inject_key(window(), orv_ui::kKeyDown, true);
  settle();
  EXPECT_EQ(seen.selects.back(), (std::pair{3, 0}));
}

// A header or inert cell measured tall for one row and bound again to a row
// shown at the ordinary height sizes its content afresh: the old size would
// hang over the rows below and take their taps. Scrolling up binds the row
// above after those below, so its cell lies on top of them.
TEST_F(ListView, ARowBelowARecycledHeaderCellKeepsItsTap) {
  for (const bool inert : {false, true}) {
    SCOPED_TRACE(inert ? "inert" : "header");
    make_list(0);
    const int32_t rows[] = {3, 25};
    if (inert) orv_winui_list_set_inert(list, rows, 2);
    else orv_winui_list_headers(list, rows, 2);
    orv_winui_list_set_length(list, 40);
    settle();
    wheel(-120 * 15);
    ASSERT_EQ(cell_for(3), nullptr);
    const OrvWinuiVisibleCell* tall = cell_for(25);
    ASSERT_NE(tall, nullptr);
    orv_winui_list_cell_set_height(list, tall->cell, tall->generation, 300, 130);
    settle();
    double offset = 1;
    for (int notches = 0; notches < 30 && offset > 0; ++notches) {
      wheel(120);
      orv_winui_list_metrics(list, nullptr, &offset, nullptr);
    }
    ASSERT_EQ(offset, 0);
    ASSERT_NE(cell_for(3), nullptr);
    ASSERT_EQ(cell_for(25), nullptr);
    const orv_ui::Element* below = list_of(list)->repeater->try_get_element(4);
    ASSERT_NE(below, nullptr);
    const orv_ui::Point centre = below->transform_to_window().apply({100, 22});
    ASSERT_TRUE(centre.y > 0 && centre.y < 440) << centre.y;
    orv_ui::test_control::click_at(window(), centre);
    settle();
    EXPECT_THAT(seen.selects, ElementsAre(std::pair{4, 0}));
    orv_winui_list_dispose(list);
    orv_xaml_destroy_element(list);
    list = nullptr;
    seen = {};
  }
}

TEST_F(ListView, AControlInsideARowKeepsItsTap) {
  make_list(10);
  const OrvWinuiVisibleCell* c = cell_for(1);
  ASSERT_NE(c, nullptr);
  keep(add(orv_ui::Kind::button, c->cell, 200, 4, 60, 30));
  settle();
  orv_ui::test_control::click_at(window(), {230, 44 + 19});
  settle();
  EXPECT_TRUE(seen.selects.empty());
  orv_ui::test_control::click_at(window(), {40, 44 + 19});  // the row's empty area
  settle();
  EXPECT_THAT(seen.selects, ElementsAre(std::pair{1, 0}));
}

TEST_F(ListView, ADisposedListIsDeafAndItsEntriesDoNothing) {
  make_list(10);
  orv_winui_list_dispose(list);
  int before = seen.relayouts;
  orv_ui::test_control::click_at(window(), {100, 20});
  wheel(-120);
  orv_winui_list_set_length(list, 5);
  EXPECT_EQ(orv_winui_list_cells_visible(list, nullptr, 0), 0);
  EXPECT_EQ(seen.relayouts, before);
  EXPECT_TRUE(seen.selects.empty());
  orv_xaml_destroy_element(list);
  list = nullptr;
}

TEST_F(ListView, ThePinnedHeaderFollowsTheSectionAndIsPushedByTheNext) {
  const int32_t headers[] = {0, 10};
  make_sectioned_list(40, headers);
  ElementHandle* host = nullptr;
  double width = 0;
  EXPECT_EQ(orv_winui_list_pinned_header(list, &host, &width), -1);  // header 0 is in view
  ASSERT_NE(host, nullptr);
  EXPECT_DOUBLE_EQ(width, 300);
  orv_ui::Element* border = element_of(host)->parent();
  auto shown = [&] { return border->get_enum<orv_ui::Visibility>(orv_ui::Prop::visibility) == orv_ui::Visibility::visible; };
  wheel(-120 * 9);  // 432 down: header 10 is 8 px below the top
  EXPECT_EQ(orv_winui_list_pinned_header(list, &host, &width), 0);
  EXPECT_FALSE(shown());  // until the backend placed header 0's content
  orv_winui_list_pinned_header_place(list, 0, 300, 30);
  EXPECT_TRUE(shown());
  EXPECT_DOUBLE_EQ(border->get_double(orv_ui::Prop::canvas_top), 432 - 22);  // pushed up by 22
  wheel(-120);  // 480: header 10 has scrolled away in turn
  EXPECT_EQ(orv_winui_list_pinned_header(list, &host, &width), 10);
  EXPECT_FALSE(shown());
  orv_winui_list_pinned_header_place(list, 10, 300, 30);
  EXPECT_TRUE(shown());
  EXPECT_DOUBLE_EQ(border->get_double(orv_ui::Prop::canvas_top), 480);
}

TEST_F(ListView, ThePinnedHeaderTakesTheFixedPageColourOfEachNewAppearance) {
  orv_xaml_set_appearance(1);
  make_list(40);
  const int32_t headers[] = {0, 10};
  orv_winui_list_headers(list, headers, 2);
  ElementHandle* host = nullptr;
  double width = 0;
  orv_winui_list_pinned_header(list, &host, &width);
  ASSERT_NE(host, nullptr);
  orv_ui::Element& border = *element_of(host)->parent();
  EXPECT_EQ(border.get_color(orv_ui::Prop::background), orv_ui::Color::argb(0xFFF3F3F3));
  orv_xaml_set_appearance(2);
  EXPECT_EQ(border.get_color(orv_ui::Prop::background), orv_ui::Color::argb(0xFF202020));
  orv_xaml_set_appearance(1);
  EXPECT_EQ(border.get_color(orv_ui::Prop::background), orv_ui::Color::argb(0xFFF3F3F3));
  orv_xaml_set_appearance(0);
}

TEST_F(ListView, ActionsBelongToTheBindingTheyWereAddedFor) {
  make_list(100);
  const OrvWinuiVisibleCell first = *cell_for(0);
  const double orange[] = {1.0, 0.5, 0.0, 1.0};
  orv_winui_list_action_begin(list, first.cell);
  orv_winui_list_action_add(list, first.cell, 7, 0, 0, "Pin", "E718", 0, orange);
  orv_winui_list_action_add(list, first.cell, 7, 1, -1, "Delete", "E74D", 1, nullptr);
  orv_winui_list_action_end(list, first.cell);
  const CellActions* installed = list_cell_actions(list, first.cell);
  ASSERT_NE(installed, nullptr);
  ASSERT_EQ(installed->left.size(), 1u);
  EXPECT_EQ(*installed->left[0].background, (orv_ui::Color{255, 255, 127, 0}));
  EXPECT_EQ(installed->right[0].background->to_argb(), 0xFFC42B1Cu);
  invoke_list_action(list, first.cell, 1, 0);
  EXPECT_THAT(seen.actions, ElementsAre(ElementsAre(0, 7, 1, -1)));
  // Right to left, leading actions swipe in from the right.
  element_of(first.cell)->parent()->parent()->set(orv_ui::Prop::flow_direction,
                                                   orv_ui::enum_value(orv_ui::FlowDirection::right_to_left));
  orv_winui_list_action_end(list, first.cell);
  EXPECT_EQ(installed->right[0].title, "Pin");
  // Recycled and bound to row 0 again: the old actions are gone and stale.
  wheel(-120 * 20);
  wheel(120 * 20);
  invoke_list_action(list, first.cell, 1, 0);
  EXPECT_EQ(seen.actions.size(), 1u);
  // Header-kind and unknown cells take no actions.
  orv_winui_list_action_add(list, nullptr, 1, 0, 0, "x", "", 0, nullptr);
  EXPECT_EQ(list_cell_actions(list, nullptr), nullptr);
}

// Cell input: double taps and drag reordering (menus and swipes, which
// lay out text, are in the text tests).

TEST_F(ListInput, ARowWithoutActionsOpensNoMenu) {
  make_list(10);
  orv_ui::test_control::right_click_at(window(), row_centre(3));
  settle();
  EXPECT_THAT(seen.prepared, ElementsAre(3));
  EXPECT_FALSE(cell_record(3)->menu_flyout);
}

TEST_F(ListInput, ADoubleTapActivatesOnlyAnActivatableList) {
  for (int32_t activatable : {1, 0}) {
    make_list(10, 440, 1, activatable);
    seen.selects.clear();
    orv_ui::test_control::click_at(window(), row_centre(4));
    orv_ui::test_control::click_at(window(), row_centre(4));
    settle();
    const std::pair<int32_t, int32_t> activation{4, 4};
    EXPECT_EQ(std::ranges::count(seen.selects, activation), activatable) << activatable;
    orv_winui_list_dispose(list);
    orv_xaml_destroy_element(list);
    list = nullptr;
  }
}

TEST_F(ListInput, DraggingARowOntoAnotherMovesIt) {
  make_list(10, 440, 1, 1, 1);
  drag(1, 4);
  EXPECT_THAT(seen.moves, ElementsAre(std::pair{1, 4}));
  EXPECT_FALSE(list_of(list)->dragged_cell.lock());
  // Onto itself, onto a refused target, or from a row that may not move:
  // no move.
  drag(5, 5);
  seen.refused_targets = {6};
  drag(2, 6);
  seen.refused_targets = {7};
  drag(7, 3);
  EXPECT_EQ(seen.moves.size(), 1u);
}

// Where the cells really are decides, scrolled or mirrored; and a release
// on the move that reached the row still drops there.
TEST_F(ListInput, ARowDropsOnTheRowUnderThePointer) {
  for (const std::string layout : {"plain", "scrolled", "right to left"}) {
    make_list(40, 440, 1, 1, 1);
    seen.moves.clear();
    if (layout == "scrolled") wheel(-120 * 5);
    if (layout == "right to left")
      element_of(list)->set(orv_ui::Prop::flow_direction, orv_ui::enum_value(orv_ui::FlowDirection::right_to_left));
    settle();
    auto centre = [&](int32_t row) {
      orv_ui::Element& c = *cell_record(row)->item_container;
      return c.transform_to_window().apply({c.actual_size().width / 4, c.actual_size().height / 2});
    };
    const int32_t from = layout == "scrolled" ? 8 : 1, to = from + 3;
    using orv_ui::test_control::inject_pointer;
    const orv_ui::Point start = centre(from), end = centre(to);
    inject_pointer(window(), orv_ui::PointerPhase::down, start);
    inject_pointer(window(), orv_ui::PointerPhase::move, {start.x, start.y + 8});
    inject_pointer(window(), orv_ui::PointerPhase::move, end);
    inject_pointer(window(), orv_ui::PointerPhase::up, end);
    settle();
    EXPECT_THAT(seen.moves, ElementsAre(std::pair{from, to})) << layout;
    EXPECT_FALSE(list_of(list)->dragged_cell.lock()) << layout;
    orv_winui_list_dispose(list);
    orv_xaml_destroy_element(list);
    list = nullptr;
  }
}

TEST_F(ListInput, ANewRowCountVoidsADragInProgress) {
  make_list(10, 440, 1, 1, 1);
  using orv_ui::test_control::inject_pointer;
  inject_pointer(window(), orv_ui::PointerPhase::down, row_centre(1));
  inject_pointer(window(), orv_ui::PointerPhase::move, {102, 44 + 30});
  inject_pointer(window(), orv_ui::PointerPhase::move, {100, 44 * 3 + 10});
  settle();
  EXPECT_TRUE(list_of(list)->dragged_cell.lock());
  orv_winui_list_set_length(list, 9);
  inject_pointer(window(), orv_ui::PointerPhase::move, row_centre(3));
  inject_pointer(window(), orv_ui::PointerPhase::up, row_centre(3));
  settle();
  EXPECT_TRUE(seen.moves.empty());
}

// Scrolling: keys, reveals and settling.

class ListKeys : public ListView {
 protected:
  void press(uint32_t key, uint32_t modifiers = 0) {
    orv_ui::test_control::hold_modifiers(loop(), modifiers);
    orv_ui::test_control::inject_key(window(), key, true, modifiers);
    orv_ui::test_control::inject_key(window(), key, false, modifiers);
    settle();
    orv_ui::test_control::hold_modifiers(loop(), 0);
  }
  // Taps a row (which makes it the cursor row) and forgets the report.
  void cursor_to(int32_t row) {
    orv_winui_list_set_reveal(list, row, 1, 0);
    settle();
    const OrvWinuiVisibleCell* c = cell_for(row);
    ASSERT_NE(c, nullptr);
    orv_ui::Element* container = element_of(c->cell)->parent()->parent();
    window().focus(*container->parent()->parent());
    orv_ui::Point at = container->transform_to_window().apply({10, 10});
    orv_ui::test_control::click_at(window(), at);
    settle();
    (void)window().focus(*element_of(list));
    seen.selects.clear();
  }
  int32_t last_row() { return seen.selects.empty() ? -1 : seen.selects.back().first; }
};

constexpr uint32_t kPageDown = 0x22, kHome = 0x24, kEnd = 0x23;

TEST_F(ListKeys, NavigationSkipsHeaderAndInertRows) {
  const int32_t headers[] = {3, 4, 20}, inert[] = {0};
  make_sectioned_list(30, headers, inert);
  const struct {
    int32_t from;
    uint32_t key;
    int32_t to;
  } cases[] = {{2, orv_ui::kKeyDown, 5}, {5, orv_ui::kKeyUp, 2}, {2, kHome, 1}, {1, orv_ui::kKeyUp, 1},
               {19, orv_ui::kKeyDown, 21}, {1, kEnd, 29}};
  for (const auto& c : cases) {
    cursor_to(c.from);
    press(c.key);
    EXPECT_EQ(last_row(), c.to) << c.from << " key " << c.key;
  }
}

TEST_F(ListKeys, PageDownMovesByTheRowsOfAViewportAndCtrlSpaceReportsCtrl) {
  make_list(100);
  cursor_to(0);
  press(kPageDown);
  EXPECT_THAT(seen.selects, ElementsAre(std::pair{10, 0}));
  press(orv_ui::kKeySpace, orv_ui::kModControl);
  EXPECT_EQ(seen.selects.back(), (std::pair{10, 1}));
  press(orv_ui::kKeyDown, orv_ui::kModControl);  // Ctrl moves the cursor without selecting
  EXPECT_EQ(seen.selects.size(), 2u);
  press(0x41, orv_ui::kModControl);
  EXPECT_EQ(seen.selects.back(), (std::pair{11, 16}));
  press(orv_ui::kKeyEnter);
  EXPECT_EQ(seen.selects.back(), (std::pair{11, 4}));
  // The keys scroll the cursor row into view, as the user's own scrolling.
  seen.user_scrolls = 0;
  press(kEnd);
  EXPECT_EQ(seen.user_scrolls, 1);
  const OrvWinuiVisibleCell* c = cell_for(99);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->visible, 1);
}

// The keys go on from the cursor row: it takes the focus, so the next key
// and the context-menu key act on it, also once the row the user tapped has
// scrolled away, and also where the list sits inside another control. A
// text field in the cursor row keeps its keys.
TEST_F(ListKeys, TheKeysGoOnFromTheCursorRowWhereverTheListSits) {
  for (const bool in_control : {false, true}) {
    list = orv_winui_list_new(44, 1, 1, 0, on_relayout, on_select, on_prepare, on_action, on_move_target, on_move,
                              on_user_scroll);
    orv_winui_list_frame(list, 300, 440);
    ElementHandle* host = in_control ? add(orv_ui::Kind::content_control, root, 0, 0, 300, 440) : root;
    orv_xaml_add_child(host, list);
    orv_winui_list_set_length(list, 100);
    settle();
    seen = {};
    auto container = [&](int32_t row) -> orv_ui::Element* {
      for (const auto& cell : list_of(list)->cells)
        if (cell->row == row) return cell->item_container.get();
      return nullptr;
    };
    orv_ui::test_control::click_at(window(), {100, 20});
    settle();
    for (int i = 0; i < 3; ++i) press(orv_ui::kKeyDown);
    EXPECT_EQ(last_row(), 3) << in_control;
    EXPECT_EQ(window().focused(), container(3)) << in_control;
    press(orv_ui::kKeyApps);
    EXPECT_THAT(seen.prepared, ElementsAre(0, 3)) << in_control;  // the tap, then the menu key
    // The wheel takes the focused row away and its cell serves another row.
    wheel(-120 * 30);
    press(orv_ui::kKeyDown);
    EXPECT_EQ(last_row(), 4) << in_control;
    const OrvWinuiVisibleCell* row = cell_for(4);
    ASSERT_NE(row, nullptr);
    double extent = 0, offset = 0, viewport = 0;
    orv_winui_list_metrics(list, &extent, &offset, &viewport);
    EXPECT_DOUBLE_EQ(offset, 4 * 44) << in_control;  // the least scrolling, once
    ElementHandle* field = keep(add(orv_ui::Kind::text_box, row->cell, 100, 4, 120, 30));
    settle();
    ASSERT_TRUE(window().focus(*element_of(field))) << in_control;
    const std::size_t reported = seen.selects.size();
    press(orv_ui::kKeyDown);
    press(orv_ui::kKeySpace);
    EXPECT_EQ(seen.selects.size(), reported) << in_control;
    EXPECT_EQ(window().focused(), element_of(field)) << in_control;
    orv_winui_list_dispose(list);
    orv_xaml_destroy_element(list);
    list = nullptr;
    if (in_control) orv_xaml_destroy_element(host);
  }
}

TEST_F(ListView, ATouchPanIsTheUsersScrollAndAMouseDragIsNone) {
  make_list(100);
  using orv_ui::test_control::inject_pointer;
  auto drag = [&](orv_ui::PointerDevice device) {
    const orv_ui::Point from{104, 44.0 * 6 + 22}, to{104, 22};
    inject_pointer(window(), orv_ui::PointerPhase::down, from, device);
    for (int step = 1; step <= 4; ++step)
      inject_pointer(window(), orv_ui::PointerPhase::move, {from.x, from.y + (to.y - from.y) * step / 4}, device);
    inject_pointer(window(), orv_ui::PointerPhase::up, to, device);
    settle(1000);
  };
  drag(orv_ui::PointerDevice::mouse);
  EXPECT_EQ(seen.user_scrolls, 0);
  drag(orv_ui::PointerDevice::touch);
  double extent = 0, offset = 0, viewport = 0;
  orv_winui_list_metrics(list, &extent, &offset, &viewport);
  EXPECT_GT(offset, 100);
  EXPECT_EQ(seen.user_scrolls, 1);
  drag(orv_ui::PointerDevice::pen);
  EXPECT_EQ(seen.user_scrolls, 2);
}

// The program may answer the relayout a key asks for by giving the list a
// larger frame: the layout run before the cursor row takes the focus then
// realises more rows, and the row is focused among the cells as they are
// after it.
TEST_F(ListKeys, AKeyWhoseLayoutRealisesMoreRowsFocusesTheCursorRow) {
  make_list(200, 88);
  orv_ui::test_control::click_at(window(), {100, 20});
  settle();
  seen.on_relayout = [](ElementHandle* grown) { orv_winui_list_frame(grown, 300, 800); };
  press(orv_ui::kKeyDown);
  seen.on_relayout = nullptr;
  EXPECT_EQ(last_row(), 1);
  const OrvWinuiVisibleCell* row = cell_for(1);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(window().focused(), element_of(row->cell)->parent()->parent());
  EXPECT_GT(cells().size(), 10u);
}

TEST_F(ListKeys, ARequestedRevealIsNoUserScrollAndEndAlignsTheLastRow) {
  make_list(100);
  orv_winui_list_set_reveal(list, -1, 0, 0);
  settle();
  double extent = 0, offset = 0, viewport = 0;
  orv_winui_list_metrics(list, &extent, &offset, &viewport);
  EXPECT_DOUBLE_EQ(offset, 100 * 44 - 440);
  orv_winui_list_set_reveal(list, 50, 2, 0);  // centred
  settle();
  orv_winui_list_metrics(list, &extent, &offset, &viewport);
  EXPECT_DOUBLE_EQ(offset, 50 * 44 - (440 - 44) / 2.0);
  orv_winui_list_set_reveal(list, 10, 1, 1);  // animated: moving until it stalls
  EXPECT_EQ(orv_winui_list_settling(list), 1);
  settle(2000);
  EXPECT_EQ(orv_winui_list_settling(list), 0);
  EXPECT_EQ(seen.user_scrolls, 0);
}

TEST_F(ListKeys, ARevealLandsAmongRowsMeasuredAtOtherHeights) {
  // Rows measure 30, 40 or 50 once the backend sizes them, never the 44
  // they are bound at: scrolling to a row brings rows back that were
  // measured before.
  seen.measured_height = [](int32_t row) { return 30.0 + (row % 3) * 10; };
  make_list(400);
  for (int32_t row : {300, 120, 399, 200}) {
    SCOPED_TRACE(row);
    orv_winui_list_set_reveal(list, row, 1, 0);
    int turns = 0;
    for (; list_of(list)->reveal_row != kNoReveal && turns < 100; ++turns) loop().run_pending();
    ASSERT_EQ(list_of(list)->reveal_row, kNoReveal) << "the reveal never lands";
    settle();
    const OrvWinuiVisibleCell* top = cell_for(row);
    ASSERT_NE(top, nullptr);
    const orv_ui::ItemsRepeater& repeater = *list_of(list)->repeater;
    const double wanted = std::min(repeater.top_of(std::size_t(row)),
                                   repeater.extent_height() - repeater.viewport_height());
    EXPECT_NEAR(repeater.offset(), wanted, 0.5);
  }
}

TEST_F(ListKeys, ARevealThatCannotLandLeavesTheLoopIdle) {
  // The pinned header last placed is taller than the first section's: the
  // first item, at the top of the list, can never sit below it. Out of its
  // window, as a page kept for going back, the list lays out nothing more.
  for (const bool taken_out : {false, true}) {
    SCOPED_TRACE(taken_out ? "out of the window" : "in the window");
    seen = Calls{};
    seen.measured_height = [](int32_t) { return 44.0; };
    const int32_t headers[] = {0, 10};
    make_sectioned_list(40, headers);
    wheel(-120 * 11);
    orv_winui_list_pinned_header_place(list, 10, 300, 60);
    wheel(120 * 30);
    if (taken_out) orv_xaml_remove_child(root, list);
    orv_winui_list_set_reveal(list, 1, 0, 0);
    for (int turn = 0; turn < 10; ++turn) loop().run_pending();
    const int relayouts = seen.relayouts;
    for (int turn = 0; turn < 50; ++turn) loop().run_pending();
    EXPECT_EQ(seen.relayouts, relayouts) << "layout pass after layout pass, each ending as the last";
    EXPECT_EQ(list_of(list)->reveal_row, 1) << "the request stays pending";

    // A new request is attempted, and lands.
    if (taken_out) orv_xaml_add_child(root, list);
    orv_winui_list_set_reveal(list, 20, 1, 0);
    int turns = 0;
    for (; list_of(list)->reveal_row != kNoReveal && turns < 100; ++turns) loop().run_pending();
    EXPECT_EQ(list_of(list)->reveal_row, kNoReveal) << "the reveal never lands";
    EXPECT_DOUBLE_EQ(list_of(list)->repeater->offset(), 20 * 44 - 60);
    orv_winui_list_dispose(list);
    orv_xaml_destroy_element(list);
    list = nullptr;
  }
}

TEST_F(ListKeys, RevealsAmongRandomChangesLeaveTheLoopIdle) {
  // Whatever the requests meet (rows that come and go, headers pinned at
  // other heights, the list taken out of its window and back), the loop
  // comes to rest: no layout pass is asked for once nothing changes.
  for (uint64_t seed = 1; seed <= 30 && !HasFailure(); ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937_64 random(seed);
    const auto pick = [&](int32_t n) { return int32_t(random() % uint64_t(n)); };
    seen = Calls{};
    seen.measured_height = [](int32_t row) { return 30.0 + (row % 3) * 10; };
    make_list(40);
    const int32_t headers[] = {0, 10, 25};
    orv_winui_list_headers(list, headers, 3);
    int32_t rows = 40;
    bool out = false;
    for (int step = 0; step < 60 && !HasFailure(); ++step) {
      switch (pick(5)) {
        case 0: orv_winui_list_set_reveal(list, pick(rows + 2) - 1, pick(4), pick(4) == 0); break;
        case 1:
          if (!out) orv_ui::test_control::inject_wheel(window(), {100, 200}, double(pick(21) - 10) * 120);
          break;
        case 2:
          out ? orv_xaml_add_child(root, list) : orv_xaml_remove_child(root, list);
          out = !out;
          break;
        case 3: orv_winui_list_pinned_header_place(list, headers[pick(3)], 300, 20 + pick(60)); break;
        default: orv_winui_list_set_length(list, rows = pick(60)); break;
      }
      for (int turn = 0; turn < 20; ++turn) loop().run_pending();
      const int relayouts = seen.relayouts;
      for (int turn = 0; turn < 20; ++turn) loop().run_pending();
      ASSERT_EQ(seen.relayouts, relayouts) << "step " << step << ": the loop never comes to rest";
    }
    // Back in the window, a row brought to the top still lands.
    if (out) orv_xaml_add_child(root, list);
    if (rows > 0) {
      orv_winui_list_set_reveal(list, pick(rows), 1, 0);
      for (int turn = 0; turn < 100 && list_of(list)->reveal_row != kNoReveal; ++turn) loop().run_pending();
      EXPECT_EQ(list_of(list)->reveal_row, kNoReveal) << "the reveal never lands";
    }
    orv_winui_list_dispose(list);
    orv_xaml_destroy_element(list);
    list = nullptr;
  }
}

TEST_F(ListKeys, SettlingLastsASecondForARequestThatNeverLands) {
  make_list(100);
  orv_winui_list_set_reveal(list, 60, 1, 0);
  // A row above it grows before the frame check: row 60 is pushed down.
  const OrvWinuiVisibleCell* above = cell_for(59);
  ASSERT_NE(above, nullptr);
  orv_winui_list_cell_set_height(list, above->cell, above->generation, 300, 90);
  EXPECT_EQ(orv_winui_list_settling(list), 1);
  settle(999);
  EXPECT_EQ(orv_winui_list_settling(list), 1);
  settle(2);
  EXPECT_EQ(orv_winui_list_settling(list), 0);
  // The backend's layout pass tries again, and this time the row lands.
  EXPECT_EQ(cell_for(59)->visible, 1);
  orv_winui_list_layout_reveal(list);
  settle();
  EXPECT_EQ(cell_for(59)->visible, 0);  // row 60 now sits at the top
  EXPECT_EQ(cell_for(60)->visible, 1);
}

// The layout a reveal runs first reports sizes, and the program may dispose
// of the list in its answer: the reveal then has no list to move, and the
// list is gone for good.
TEST_F(ListKeys, ARevealWhoseLayoutDisposesOfTheListEndsThere) {
  make_list(100);
  orv_winui_list_set_reveal(list, 60, 1, 0);
  settle();
  orv_winui_list_frame(list, 300, 220);
  seen.on_relayout = [](ElementHandle* disposed) { orv_winui_list_dispose(disposed); };
  orv_winui_list_layout_reveal(list);
  seen.on_relayout = nullptr;
  EXPECT_EQ(list_of(list), nullptr);
  EXPECT_EQ(orv_winui_list_settling(list), 0);
  orv_winui_list_set_reveal(list, 10, 1, 0);
  orv_winui_list_layout_reveal(list);
  EXPECT_EQ(list_of(list), nullptr);
  settle();
  orv_xaml_destroy_element(list);
  list = nullptr;
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
