#pragma once
// The virtualised list's test fixture: a list in the main window whose
// callbacks record what the shim reports, and the cell-input helpers.

#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "list_actions.hpp"
#include "list_records.hpp"
#include "orv/ui/menu.hpp"
#include "orv/ui/test_control.hpp"
#include "posting.hpp"
#include "shim_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {

struct Calls {
  int relayouts = 0;
  std::vector<std::pair<int32_t, int32_t>> selects;  // row, code
  std::vector<int32_t> prepared;
  int user_scrolls = 0;
  std::vector<std::vector<int32_t>> actions;  // row, key, side, index
  bool rebuild_actions = false;                // prepared rows get a "Pin" and a "Delete" action
  std::set<int32_t> refused_targets;
  std::vector<std::pair<int32_t, int32_t>> moves;  // from, to
  // Set: relayouts are answered as the backend answers them, by a layout
  // pass a turn later that attempts the reveal and sizes every bound cell
  // to the height this gives its row.
  std::function<double(int32_t row)> measured_height;
  bool layout_pass_posted = false;
  // Run on every relayout, as the program's own answer to it.
  std::function<void(ElementHandle* list)> on_relayout;
};
inline Calls* calls = nullptr;

inline void layout_pass(ElementHandle* list) {
  calls->layout_pass_posted = false;
  orv_winui_list_layout_reveal(list);
  const int32_t n = orv_winui_list_cells_visible(list, nullptr, 0);
  std::vector<OrvWinuiVisibleCell> cells(std::size_t(n), OrvWinuiVisibleCell{nullptr, -1, 0, 0, 0, 0, 0});
  orv_winui_list_cells_visible(list, cells.data(), n);
  for (const OrvWinuiVisibleCell& cell : cells)
    orv_winui_list_cell_set_height(list, cell.cell, cell.generation, cell.width, calls->measured_height(cell.row));
}

inline void on_relayout(ElementHandle* list) {
  ++calls->relayouts;
  if (calls->on_relayout) calls->on_relayout(list);
  if (!calls->measured_height || std::exchange(calls->layout_pass_posted, true)) return;
  run_after_ms(0, [list] {
    if (calls) layout_pass(list);
  });
}
inline void on_select(ElementHandle*, int32_t row, int32_t code) { calls->selects.emplace_back(row, code); }
inline void on_prepare(ElementHandle* list, ElementHandle* cell, int32_t row) {
  calls->prepared.push_back(row);
  if (!calls->rebuild_actions) return;
  orv_winui_list_action_begin(list, cell);
  orv_winui_list_action_add(list, cell, uint64_t(100 + row), 0, 0, "Pin", "E718", 0, nullptr);
  orv_winui_list_action_add(list, cell, uint64_t(100 + row), 1, -1, "Delete", "E74D", 1, nullptr);
  orv_winui_list_action_end(list, cell);
}
inline void on_action(ElementHandle*, int32_t row, uint64_t key, int32_t side, int32_t index) {
  calls->actions.push_back({row, int32_t(key), side, index});
}
inline int32_t on_move_target(ElementHandle*, int32_t, int32_t to) { return calls->refused_targets.contains(to) ? -1 : to; }
inline void on_move(ElementHandle*, int32_t from, int32_t to) { calls->moves.emplace_back(from, to); }
inline void on_user_scroll(ElementHandle*) { ++calls->user_scrolls; }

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
                           int32_t draggable = 0, std::span<const int32_t> headers = {},
                           std::span<const int32_t> inert = {}) {
    list = orv_winui_list_new(44, selectable, activatable, draggable, on_relayout, on_select, on_prepare, on_action, on_move_target,
                              on_move, on_user_scroll);
    orv_winui_list_frame(list, 300, viewport);
    orv_xaml_add_child(root, list);
    if (!headers.empty()) orv_winui_list_headers(list, headers.data(), int32_t(headers.size()));
    if (!inert.empty()) orv_winui_list_set_inert(list, inert.data(), int32_t(inert.size()));
    orv_winui_list_set_length(list, rows);
    settle();
    return list;
  }
  // The same in sections: a header at each row of `headers` and the rows
  // of `inert` taking no part, both known before the rows are.
  ElementHandle* make_sectioned_list(int32_t rows, std::span<const int32_t> headers,
                                     std::span<const int32_t> inert = {}) {
    return make_list(rows, 440, 1, 1, 0, headers, inert);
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

}  // namespace orv_toolkit_xaml_sys::shim::testing
