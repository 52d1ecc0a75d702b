// The virtualised list's cell actions that lay out text: context menus and
// swipe items, through injected input.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "list_view_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using ::testing::ElementsAre;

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


TEST_F(ListInput, AnOpenMenuRunsOnlyTheActionsTheCellStillCarries) {
  seen.rebuild_actions = true;
  make_list(10);
  // The row's actions are built again while its menu is open: "Pin" became
  // "Unpin", "Delete" stayed.
  const auto open_then_rebuild = [&] {
    orv_ui::test_control::right_click_at(window(), row_centre(2));
    settle();
    auto cell = cell_record(2);
    EXPECT_TRUE(cell && cell->menu_flyout && orv_ui::is_menu_flyout_open(*cell->menu_flyout));
    ElementHandle* handle = cell->handle.get();
    orv_winui_list_action_begin(list, handle);
    orv_winui_list_action_add(list, handle, 102, 0, 0, "Unpin", "E77A", 0, nullptr);
    orv_winui_list_action_add(list, handle, 102, 1, -1, "Delete", "E74D", 1, nullptr);
    orv_winui_list_action_end(list, handle);
    return cell;
  };
  auto cell = open_then_rebuild();
  ASSERT_TRUE(cell && cell->menu_flyout);
  ASSERT_TRUE(orv_ui::choose_menu_row(*cell->menu_flyout, 0));  // "Pin", no longer there
  settle();
  EXPECT_TRUE(seen.actions.empty());
  cell = open_then_rebuild();
  ASSERT_TRUE(cell && cell->menu_flyout);
  ASSERT_TRUE(orv_ui::choose_menu_row(*cell->menu_flyout, 1));  // "Delete", still there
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
  for (const auto& c : list_of(list)->cells) {
    if (c->row == 6) {
      EXPECT_FALSE(c->swipe_control->open_side());
    }
  }
  // Recycling closes the row and takes its items away.
  wheel(-120 * 20);
  for (const auto& c : list_of(list)->cells) {
    if (c->swipe_control) {
      EXPECT_TRUE(c->row >= 0 || c->swipe_control->item_count(orv_ui::SwipeControl::Side::right) == 0);
    }
  }
}


}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
