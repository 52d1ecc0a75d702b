// A native list on the real shim kept in step with a model of keyed rows:
// rows come, go, move and repeat, the list is scrolled and resized, and
// changes arrive in bursts and from inside a cell's binding. After every
// settled turn each cell the shim has bound shows the model's row at that
// cell's place, and the selection stays on the selected keys.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "headless_fixture.hpp"
#include "orv/core/list/list_driver.hpp"
#include "orv/core/list/native_props.hpp"
#include "orv/core/list/row_op.hpp"
#include "orv/toolkit_winui/native_lists.hpp"
#include "orv/ui/test_control.hpp"

namespace orv_toolkit_winui::headless {
namespace {

using orv_core::AnyValue;
using orv_core::NativeHandle;
using namespace orv_core::list;

class ListModelCheck : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    root = orv_xaml_window_root(backend.main_window);
    ListProps props;
    props.selectable = true;
    props.multi_select = 1;
    list = backend.create_view("orv.list", AnyValue::of(props), 7);
    backend.attach_native(handle_of(root), list, 0);
    backend.set_view_frame(list, {0, 0, 300, 440}, std::nullopt);
    for (std::uint64_t k = 1; k <= 30; ++k) keys.push_back(k);
    backend.configure_list(list, driver());
    settle();
  }

  void TearDown() override {
    backend.dispose_view(list);
    orv_xaml_destroy_element(root);
    HeadlessTest::TearDown();
  }

  // Keys from 500 on are section headers, drawn at a height of their own.
  static bool is_header_key(std::uint64_t key) { return key >= 500; }

  std::uint64_t key_at(std::uint64_t row) const { return row < keys.size() ? keys[row] : 0; }

  ListDriver driver() {
    ListDriver d;
    d.count = [this] { return keys.size(); };
    // Past the end, as a row the rows left while the list was binding: key
    // 0 and empty content, as the list piece answers.
    d.display_key = [this](std::uint64_t i) { return key_at(i); };
    d.make_cell = [this](std::uint64_t i, std::uint64_t cell) {
      shown[cell] = key_at(i);
      // Content that changes the rows while it is bound, as a row that
      // writes the list's model when it appears.
      if (change_on_bind && --change_on_bind == 0) {
        change_rows();
        send(ListRowChanges{});
      }
    };
    d.make_cell_stale = [this](std::uint64_t i, std::uint64_t cell) { pinned[cell] = key_at(i); };
    d.unbind_cell = [this](std::uint64_t cell) { shown.erase(cell); };
    d.release_cell = [this](std::uint64_t cell) {
      shown.erase(cell);
      pinned.erase(cell);
    };
    d.set_cell_width = [](std::uint64_t, double) {};
    d.cell_height = [this](std::uint64_t cell) -> std::optional<double> {
      const auto it = shown.find(cell);
      const std::uint64_t key = it != shown.end() ? it->second : 0;
      return is_header_key(key) ? 28.0 : 30.0 + double(key % 3) * 10;
    };
    d.is_section_header = [this](std::uint64_t i) { return i < keys.size() && is_header_key(keys[i]); };
    return d;
  }

  void send(ListUpdate update) { backend.update_view(list, "orv.list", AnyValue::of(std::move(update)), std::nullopt); }

  // One random change of the model's rows.
  void change_rows() {
    const auto pick = [this](std::size_t n) { return std::size_t(random() % n); };
    switch (random() % 7) {
      case 0:  // a new row
        keys.insert(keys.begin() + std::ptrdiff_t(pick(keys.size() + 1)), next_key++);
        break;
      case 1:  // a row goes
        if (!keys.empty()) keys.erase(keys.begin() + std::ptrdiff_t(pick(keys.size())));
        break;
      case 2:  // a row moves
        if (keys.size() > 1) {
          const std::size_t from = pick(keys.size());
          const std::uint64_t key = keys[from];
          keys.erase(keys.begin() + std::ptrdiff_t(from));
          keys.insert(keys.begin() + std::ptrdiff_t(pick(keys.size() + 1)), key);
        }
        break;
      case 3:  // a key shown twice
        if (!keys.empty()) keys.insert(keys.begin() + std::ptrdiff_t(pick(keys.size() + 1)), keys[pick(keys.size())]);
        break;
      case 4:  // a section header
        keys.insert(keys.begin() + std::ptrdiff_t(pick(keys.size() + 1)), 500 + next_key++);
        break;
      case 5:  // everything reordered
        std::ranges::shuffle(keys, random);
        break;
      default:  // many rows at once, or none
        if (random() % 4 == 0) {
          keys.clear();
        } else {
          for (int n = 0; n < 40; ++n) keys.push_back(next_key++);
        }
        break;
    }
  }

  // The rows of the selected keys, as the model has them now.
  std::set<std::uint64_t> rows_of_selected_keys() const {
    std::set<std::uint64_t> rows;
    for (std::uint64_t row = 0; row < keys.size(); ++row)
      if (selected_keys.contains(keys[row])) rows.insert(row);
    return rows;
  }

  void select_some() {
    std::vector<std::uint64_t> rows;
    selected_keys.clear();
    for (std::uint64_t row = 0; row < keys.size(); ++row)
      if (!is_header_key(keys[row]) && random() % 5 == 0 &&
          std::ranges::count(keys, keys[row]) == 1) {
        rows.push_back(row);
        selected_keys.insert(keys[row]);
      }
    send(ListSelection{rows});
  }

  std::vector<OrvWinuiVisibleCell> bound_cells() {
    ElementHandle* handle = element_of(list);
    const std::int32_t n = orv_winui_list_cells_visible(handle, nullptr, 0);
    std::vector<OrvWinuiVisibleCell> out(std::size_t(std::max(n, 0)));
    orv_winui_list_cells_visible(handle, out.data(), n);
    return out;
  }

  void check(const std::string& step) {
    SCOPED_TRACE(step);
    const std::vector<OrvWinuiVisibleCell> cells = bound_cells();
    std::set<std::int32_t> rows;
    for (const OrvWinuiVisibleCell& cell : cells) {
      ASSERT_GE(cell.row, 0);
      ASSERT_LT(std::uint64_t(cell.row), keys.size()) << "a cell bound past the last row";
      EXPECT_TRUE(rows.insert(cell.row).second) << "row " << cell.row << " bound twice";
      const auto it = shown.find(handle_of(cell.cell));
      ASSERT_NE(it, shown.end()) << "row " << cell.row << " shows nothing";
      EXPECT_EQ(it->second, keys[std::size_t(cell.row)]) << "row " << cell.row << " shows another row";
    }
    // No row is higher than 50: a viewport holds at least that many rows.
    double extent = 0, offset = 0, viewport = 0;
    orv_winui_list_metrics(element_of(list), &extent, &offset, &viewport);
    const auto visible = std::size_t(std::ranges::count_if(cells, [](const auto& c) { return c.visible != 0; }));
    const auto fitting = std::size_t(std::max(std::floor(viewport / 50) - 1, 0.0));
    EXPECT_GE(visible, std::min(keys.size(), fitting)) << "the viewport is left partly blank";
    // Every bound cell the driver was told of is one the shim has bound.
    EXPECT_EQ(shown.size(), cells.size());
    // The pinned copy of the current section's header shows that header.
    ElementHandle* host = nullptr;
    double width = 0;
    const std::int32_t header = orv_winui_list_pinned_header(element_of(list), &host, &width);
    if (header >= 0 && std::uint64_t(header) < keys.size() && is_header_key(keys[std::size_t(header)]) &&
        width > 0) {
      const auto it = pinned.find(handle_of(host));
      ASSERT_NE(it, pinned.end()) << "no pinned header content";
      EXPECT_EQ(it->second, keys[std::size_t(header)]) << "the pinned header shows another row";
    }
    if (checks_selection) {
      const auto lists = native_lists().borrow("native lists already borrowed");
      const auto record = lists->find(element_of(list));
      ASSERT_NE(record, lists->end());
      KeptSelection kept = record->second.selection;
      EXPECT_EQ(current_selection(kept, *record->second.callbacks).rows, rows_of_selected_keys());
    }
  }

  // One round of random work, then the settled turn's check.
  void round(int i) {
    const int bursts = 1 + int(random() % 3);
    for (int b = 0; b < bursts; ++b) {
      switch (random() % 7) {
        case 0: send(ListReload{}); change_rows(); break;  // the update before the change
        case 1: change_rows(); send(ListReload{}); break;
        case 2: change_on_bind = 1 + int(random() % 4); change_rows(); send(ListRowChanges{}); break;
        case 3: {
          const std::uint64_t row = keys.empty() ? 0 : random() % (keys.size() + 2);
          backend.scroll_list(list, {random() % 3 != 0, row, false, std::uint8_t(random() % 4)});
          break;
        }
        case 4: backend.set_view_frame(list, {0, 0, 300, double(200 + random() % 400)}, std::nullopt); break;
        case 5:  // the user's wheel, up or down a few notches
          window().update_layout();
          orv_ui::test_control::inject_wheel(window(), {150, 100}, double(int(random() % 9) - 4) * 120);
          break;
        default: change_rows(); send(ListRowChanges{}); break;
      }
    }
    if (random() % 4 == 0) {
      select_some();
      checks_selection = true;
    }
    for (int turn = 0; turn < 4; ++turn) settle();
    change_on_bind = 0;
    // Keys shown twice make which one the selection follows a matter of
    // choice; a key that stays single must stay selected.
    for (std::uint64_t key : std::set(selected_keys))
      if (std::ranges::count(keys, key) > 1) checks_selection = false;
    check("round " + std::to_string(i));
  }

  ElementHandle* root = nullptr;
  NativeHandle list = 0;
  std::vector<std::uint64_t> keys;
  std::uint64_t next_key = 100;
  std::map<std::uint64_t, std::uint64_t> shown;   // bound cell -> key its content shows
  std::map<std::uint64_t, std::uint64_t> pinned;  // the pinned header's copy
  std::set<std::uint64_t> selected_keys;
  bool checks_selection = false;
  int change_on_bind = 0;
  std::mt19937_64 random;
};

TEST_F(ListModelCheck, EveryBoundCellShowsTheModelsRowAfterEachChange) {
  for (std::uint64_t seed = 1; seed <= 100; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    random.seed(seed);
    for (int i = 0; i < 60 && !HasFatalFailure(); ++i) round(i);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
