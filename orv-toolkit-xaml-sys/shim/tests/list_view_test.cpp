// The virtualised list through the C interface: realisation under wheel
// scrolling, generations, the selected look, cell heights and their
// tolerance, the visible-cell report, taps and disposal.

#include <algorithm>
#include <cmath>
#include <string>
#include <set>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "list_actions.hpp"
#include "orv/ui/menu.hpp"
#include "list_records.hpp"
#include "orv/ui/test_control.hpp"
#include "shim_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using ::testing::ElementsAre;

struct Calls {
  int relayouts = 0;
  std::vector<std::pair<int32_t, int32_t>> selects;  // row, code
  std::vector<int32_t> prepared;
  int user_scrolls = 0;
  std::vector<std::vector<int32_t>> actions;  // row, key, side, index
  bool rebuild_actions = false;                // prepared rows get a "Pin" and a "Delete" action
  std::set<int32_t> refused_targets;
  std::vector<std::pair<int32_t, int32_t>> moves;  // from, to
};
Calls* calls = nullptr;

void on_relayout(ElementHandle*) { ++calls->relayouts; }
void on_select(ElementHandle*, int32_t row, int32_t code) { calls->selects.emplace_back(row, code); }
void on_prepare(ElementHandle* list, ElementHandle* cell, int32_t row) {
  calls->prepared.push_back(row);
  if (!calls->rebuild_actions) return;
  orv_winui_list_action_begin(list, cell);
  orv_winui_list_action_add(list, cell, uint64_t(100 + row), 0, 0, "Pin", "E718", 0, nullptr);
  orv_winui_list_action_add(list, cell, uint64_t(100 + row), 1, -1, "Delete", "E74D", 1, nullptr);
  orv_winui_list_action_end(list, cell);
}
void on_action(ElementHandle*, int32_t row, uint64_t key, int32_t side, int32_t index) {
  calls->actions.push_back({row, int32_t(key), side, index});
}
int32_t on_move_target(ElementHandle*, int32_t, int32_t to) { return calls->refused_targets.contains(to) ? -1 : to; }
void on_move(ElementHandle*, int32_t from, int32_t to) { calls->moves.emplace_back(from, to); }
void on_user_scroll(ElementHandle*) { ++calls->user_scrolls; }

class ListView : public ShimWindowTest {
 protected:
  void SetUp() override {
    ShimWindowTest::SetUp();
    calls = &seen;
  }
  void TearDown() override {
    if (list) {
      orv_winui_list_dispose(list);
      orv_xaml_destroy_element(list);
    }
    calls = nullptr;
    ShimWindowTest::TearDown();
  }
  ElementHandle* make_list(int32_t rows, double viewport = 440, int32_t selectable = 1, int32_t activatable = 1,
                           int32_t draggable = 0) {
    list = orv_winui_list_new(44, selectable, activatable, draggable, on_relayout, on_select, on_prepare, on_action, on_move_target,
                              on_move, on_user_scroll);
    orv_winui_list_frame(list, 300, viewport);
    orv_xaml_add_child(root, list);
    orv_winui_list_set_length(list, rows);
    settle();
    return list;
  }
  std::vector<OrvWinuiVisibleCell> cells() {
    int32_t n = orv_winui_list_cells_visible(list, nullptr, 0);
    std::vector<OrvWinuiVisibleCell> out(std::size_t(n), OrvWinuiVisibleCell{nullptr, -1, 0, 0, 0, 0, 0});
    orv_winui_list_cells_visible(list, out.data(), n);
    return out;
  }
  const OrvWinuiVisibleCell* cell_for(int32_t row) {
    static std::vector<OrvWinuiVisibleCell> last;
    last = cells();
    for (const auto& c : last)
      if (c.row == row) return &c;
    return nullptr;
  }
  void wheel(double delta) {
    orv_ui::test_control::inject_wheel(window(), {100, 200}, delta);
    settle();
  }

  Calls seen;
  ElementHandle* list = nullptr;
};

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
  for (const auto& c : cells())
    if (c.visible) EXPECT_NEAR(c.row * 44.0, offset + 220, 220 + 44);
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
    if (c.cell == cell) EXPECT_GE(c.generation, 3u);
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
  list = orv_winui_list_new(44, 1, 1, 0, on_relayout, on_select, on_prepare, on_action, on_move_target, on_move,
                            on_user_scroll);
  orv_winui_list_frame(list, 300, 440);
  orv_xaml_add_child(root, list);
  const int32_t headers[] = {0, 4, 4}, inert[] = {4, 7};
  orv_winui_list_headers(list, headers, 3);
  orv_winui_list_set_inert(list, inert, 2);
  orv_winui_list_set_length(list, 10);
  settle();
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
  list = orv_winui_list_new(44, 1, 1, 0, on_relayout, on_select, on_prepare, on_action, on_move_target, on_move,
                            on_user_scroll);
  orv_winui_list_frame(list, 300, 440);
  orv_xaml_add_child(root, list);
  const int32_t headers[] = {0, 10};
  orv_winui_list_headers(list, headers, 2);
  orv_winui_list_set_length(list, 40);
  settle();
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

// Cell input: context menus, double taps and drag reordering.

class ListInput : public ListView {
 protected:
  // The cell record bound to `row`.
  std::shared_ptr<WinuiListCell> cell_record(int32_t row) {
    for (const auto& cell : list_of(list)->cells)
      if (cell->row == row) return cell;
    return nullptr;
  }
  orv_ui::Point row_centre(int32_t row) { return {100, 44.0 * row + 22}; }
  void drag(int32_t from, int32_t to) {
    using orv_ui::test_control::inject_pointer;
    const orv_ui::Point start = row_centre(from), end = row_centre(to);
    inject_pointer(window(), orv_ui::PointerPhase::down, start);
    inject_pointer(window(), orv_ui::PointerPhase::move, {start.x + 2, start.y + 8});
    inject_pointer(window(), orv_ui::PointerPhase::move, {end.x, end.y - 4});
    inject_pointer(window(), orv_ui::PointerPhase::move, end);
    inject_pointer(window(), orv_ui::PointerPhase::up, end);
    settle();
  }
};

TEST_F(ListInput, ARightClickShowsTheRowsActionsAndInvokesThem) {
  seen.rebuild_actions = true;
  make_list(10);
  orv_ui::test_control::right_click_at(window(), row_centre(2));
  settle();
  auto cell = cell_record(2);
  ASSERT_TRUE(cell && cell->menu_flyout);
  ASSERT_TRUE(orv_ui::is_menu_flyout_open(*cell->menu_flyout));
  std::vector<std::string> titles;
  for (const orv_ui::MenuRow& row : orv_ui::menu_rows(*cell->menu_flyout)) titles.push_back(row.entry->text);
  EXPECT_THAT(titles, ElementsAre("Pin", "Delete"));
  EXPECT_EQ(orv_ui::menu_rows(*cell->menu_flyout)[1].entry->glyph, "\uE74D");
  ASSERT_TRUE(orv_ui::choose_menu_row(*cell->menu_flyout, 1));
  settle();
  EXPECT_THAT(seen.actions, ElementsAre(ElementsAre(2, 102, 1, -1)));
}

TEST_F(ListInput, TheKeyboardOpensTheMenuAndAStaleMenuDoesNothing) {
  seen.rebuild_actions = true;
  make_list(100);
  auto cell = cell_record(1);
  ASSERT_TRUE(cell);
  const std::pair<uint32_t, uint32_t> requests[] = {{orv_ui::kKeyApps, 0}, {orv_ui::kKeyF10, orv_ui::kModShift}};
  for (auto [key, modifiers] : requests) {
    if (cell->menu_flyout) orv_ui::close_menu_flyout(*cell->menu_flyout);
    ASSERT_TRUE(window().focus(*cell->item_container));
    seen.prepared.clear();
    orv_ui::test_control::inject_key(window(), key, true, modifiers);
    settle();
    EXPECT_THAT(seen.prepared, ElementsAre(1)) << key;
    ASSERT_TRUE(cell->menu_flyout) << key;
    EXPECT_TRUE(orv_ui::is_menu_flyout_open(*cell->menu_flyout)) << key;
  }
  // Plain F10 is no context request.
  orv_ui::close_menu_flyout(*cell->menu_flyout);
  ASSERT_TRUE(window().focus(*cell->item_container));
  orv_ui::test_control::inject_key(window(), orv_ui::kKeyF10, true);
  settle();
  EXPECT_FALSE(orv_ui::is_menu_flyout_open(*cell->menu_flyout));
  // Recycled while its menu is open: the menu closes, and choosing from it
  // later reports nothing, even once the cell is bound to the row again.
  ASSERT_TRUE(window().focus(*cell->item_container));
  orv_ui::test_control::inject_key(window(), orv_ui::kKeyApps, true);
  settle();
  orv_ui::Ref<orv_ui::Element> menu = cell->menu_flyout;
  wheel(-120 * 20);
  EXPECT_FALSE(orv_ui::is_menu_flyout_open(*menu));
  wheel(120 * 20);
  (void)orv_ui::choose_menu_row(*menu, 0);
  settle();
  EXPECT_TRUE(seen.actions.empty());
}

TEST_F(ListInput, ATouchSwipeUncoversTheRowsActionsOnTheSideItLeaves) {
  seen.rebuild_actions = true;
  make_list(100);
  using orv_ui::test_control::inject_pointer;
  auto swipe = [&](orv_ui::Point from, orv_ui::Point to) {
    inject_pointer(window(), orv_ui::PointerPhase::down, from, orv_ui::PointerDevice::touch);
    for (int step = 1; step <= 4; ++step)
      inject_pointer(window(), orv_ui::PointerPhase::move,
                     {from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4},
                     orv_ui::PointerDevice::touch);
    inject_pointer(window(), orv_ui::PointerPhase::up, to, orv_ui::PointerDevice::touch);
    settle();
  };
  swipe(row_centre(1), {220, row_centre(1).y});
  auto cell = cell_record(1);
  ASSERT_TRUE(cell);
  orv_ui::SwipeControl& control = *cell->swipe_control;
  EXPECT_EQ(control.open_side(), orv_ui::SwipeControl::Side::left);
  EXPECT_DOUBLE_EQ(control.offset(), orv_ui::SwipeControl::kItemWidth);
  // A tap on the uncovered item closes the row and invokes it; the row
  // itself is not selected by it.
  seen.selects.clear();
  window().update_layout();
  orv_ui::Element* pin = control.item_element(orv_ui::SwipeControl::Side::left, 0);
  ASSERT_NE(pin, nullptr);
  orv_ui::test_control::click_at(window(), pin->transform_to_window().apply({20, 20}));
  settle();
  EXPECT_THAT(seen.actions, ElementsAre(ElementsAre(1, 101, 0, 0)));
  EXPECT_FALSE(control.open_side());
  EXPECT_TRUE(seen.selects.empty());
  // A short swipe to the left springs back; a long one opens the right side.
  swipe(row_centre(2), {70, row_centre(2).y});
  EXPECT_FALSE(cell_record(2)->swipe_control->open_side());
  swipe(row_centre(2), {10, row_centre(2).y});
  EXPECT_EQ(cell_record(2)->swipe_control->open_side(), orv_ui::SwipeControl::Side::right);
  // A mostly vertical swipe scrolls the list and uncovers nothing.
  seen.user_scrolls = 0;
  swipe(row_centre(6), {104, row_centre(1).y});
  double extent = 0, offset = 0, viewport = 0;
  orv_winui_list_metrics(list, &extent, &offset, &viewport);
  EXPECT_GT(offset, 100);
  for (const auto& c : list_of(list)->cells)
    if (c->row == 6) EXPECT_FALSE(c->swipe_control->open_side());
  // Recycling closes the row and takes its items away.
  wheel(-120 * 20);
  for (const auto& c : list_of(list)->cells)
    if (c->swipe_control) EXPECT_TRUE(c->row >= 0 || c->swipe_control->item_count(orv_ui::SwipeControl::Side::right) == 0);
}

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
  list = orv_winui_list_new(44, 1, 1, 0, on_relayout, on_select, on_prepare, on_action, on_move_target, on_move,
                            on_user_scroll);
  orv_winui_list_frame(list, 300, 440);
  orv_xaml_add_child(root, list);
  const int32_t headers[] = {3, 4, 20}, inert[] = {0};
  orv_winui_list_headers(list, headers, 3);
  orv_winui_list_set_inert(list, inert, 1);
  orv_winui_list_set_length(list, 30);
  settle();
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

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
