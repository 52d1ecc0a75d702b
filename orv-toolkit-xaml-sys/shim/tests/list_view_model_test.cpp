// The virtualised list driven through the C interface and by the user
// against a small model: the backend changes the row count, the section
// headers and the inert rows (each followed by the length, which rebinds
// the cells), the selected rows, measures cells (also with stale
// generations and sizes that are no sizes) and asks for reveals; the user
// turns the wheel, taps rows and moves through them with the keys; and the
// backend's select callback now and then answers by selecting, by
// shortening the list or by destroying it, as a view rebuilt from the tap
// would. After every settled turn each realised cell is bound to a distinct
// row of the list, has the kind its row needs, shows the row's selection
// whichever cell it was recycled from, and keeps the height last measured
// for its binding; taps and keys report rows that take them; and a
// destroyed list reports nothing. On a failure the test names the seed
// (MODEL_FIRST_SEED=<seed> MODEL_SEEDS=1 runs it alone) and the last steps.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "list_records.hpp"
#include "orv/testing/model_seeds.hpp"
#include "orv/testing/recent_steps.hpp"
#include "orv/ui/test_control.hpp"
#include "shim_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::list_model {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// How the backend answers a select.
enum class Answer { none, select, shorten, destroy };

struct Heard {
  std::vector<std::pair<int32_t, int32_t>> selects;  // row, code
  int after_destroy = 0;                             // callbacks for a list already destroyed
  Answer answer = Answer::none;
  ElementHandle* list = nullptr;  // null once destroyed
  ElementHandle* parent = nullptr;
  int32_t shorten_to = 0;
};
Heard* heard = nullptr;

bool live(ElementHandle* list) { return heard && heard->list == list && list; }
void on_relayout(ElementHandle* list) {
  if (heard && !live(list)) ++heard->after_destroy;
}
void on_select(ElementHandle* list, int32_t row, int32_t code) {
  if (!heard) return;
  if (!live(list)) {
    ++heard->after_destroy;
    return;
  }
  heard->selects.emplace_back(row, code);
  switch (heard->answer) {
    case Answer::none: return;
    case Answer::select: return orv_winui_list_set_selected(list, &row, 1);
    case Answer::shorten: return orv_winui_list_set_length(list, heard->shorten_to);
    case Answer::destroy:
      heard->list = nullptr;
      orv_xaml_remove_child(heard->parent, list);
      orv_winui_list_dispose(list);
      orv_xaml_destroy_element(list);
      return;
  }
}
void on_prepare(ElementHandle* list, ElementHandle*, int32_t) {
  if (heard && !live(list)) ++heard->after_destroy;
}
void on_action(ElementHandle* list, int32_t, uint64_t, int32_t, int32_t) {
  if (heard && !live(list)) ++heard->after_destroy;
}
int32_t on_move_target(ElementHandle*, int32_t, int32_t to) { return to; }
void on_move(ElementHandle* list, int32_t, int32_t) {
  if (heard && !live(list)) ++heard->after_destroy;
}
void on_user_scroll(ElementHandle* list) {
  if (heard && !live(list)) ++heard->after_destroy;
}

class ListViewModel : public testing::ShimWindowTest {
 protected:
  void SetUp() override {
    ShimWindowTest::SetUp();
    heard = &heard_;
  }
  void TearDown() override {
    drop();
    heard = nullptr;
    ShimWindowTest::TearDown();
  }

  void run(std::uint64_t seed, int turns) {
    random_.seed(seed);
    steps_.clear();
    make();
    for (int turn = 0; turn < turns && !HasFailure(); ++turn) {
      step();
      settle();
      settle(20);
      check(fmt::format("turn {}", turn));
    }
    drop();
  }

 private:
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }

  ElementHandle* list() const { return heard_.list; }

  void make() {
    heard_ = {};
    heard_.parent = root;
    rows_ = int32_t(pick(4)) == 0 ? 0 : int32_t(pick(120));
    selectable_ = pick(4) != 0;
    headers_.clear();
    inert_.clear();
    selected_.clear();
    measured_.clear();
    heard_.list = orv_winui_list_new(44, selectable_, 1, 0, on_relayout, on_select, on_prepare, on_action,
                                     on_move_target, on_move, on_user_scroll);
    orv_winui_list_frame(heard_.list, 300, 440);
    orv_xaml_add_child(root, heard_.list);
    orv_winui_list_set_length(heard_.list, rows_);
    steps_.note(fmt::format("new list of {} rows{}", rows_, selectable_ ? "" : ", not selectable"));
    settle();
  }
  void drop() {
    if (!heard_.list) return;
    orv_xaml_remove_child(root, heard_.list);
    orv_winui_list_dispose(heard_.list);
    orv_xaml_destroy_element(heard_.list);
    heard_.list = nullptr;
    settle(20);
  }

  void step() {
    if (!list()) {
      steps_.note("a new list after the last was destroyed");
      EXPECT_EQ(heard_.after_destroy, 0) << "a destroyed list called back";
      return make();
    }
    switch (pick(12)) {
      case 0: return set_length();
      case 1: return set_rows(headers_, "headers", orv_winui_list_headers);
      case 2: return set_rows(inert_, "inert", orv_winui_list_set_inert);
      case 3: return select();
      case 4:
      case 5: return measure();
      case 6: return reveal();
      case 7:
      case 8: return wheel();
      case 9: return tap();
      case 10: return press();
      default: return pick(2) == 0 ? answer() : tap();
    }
  }

  void set_length() {
    rows_ = int32_t(pick(5) == 0 ? 0 : pick(150));
    steps_.note(fmt::format("length {}", rows_));
    orv_winui_list_set_length(list(), rows_);
  }
  std::vector<int32_t> some_rows() {
    std::vector<int32_t> out;
    for (std::size_t n = pick(5); n > 0; --n) out.push_back(int32_t(pick(std::size_t(rows_) + 20)) - 5);
    return out;
  }
  void set_rows(std::set<int32_t>& model, const char* what, void (*entry)(ElementHandle*, const int32_t*, int32_t)) {
    const std::vector<int32_t> rows = some_rows();
    steps_.note(fmt::format("{} {}", what, fmt::join(rows, ",")));
    entry(list(), rows.data(), int32_t(rows.size()));
    model = std::set<int32_t>(rows.begin(), rows.end());
    // Cells already realised keep their kind until the length rebuilds
    // them, which the backend sends next.
    orv_winui_list_set_length(list(), rows_);
  }
  void select() {
    const std::vector<int32_t> rows = some_rows();
    steps_.note(fmt::format("selected {}", fmt::join(rows, ",")));
    orv_winui_list_set_selected(list(), rows.data(), int32_t(rows.size()));
    selected_.clear();
    for (int32_t r : rows)
      if (r >= 0 && r < rows_) selected_.insert(r);
  }
  std::vector<OrvWinuiVisibleCell> cells() {
    const int32_t n = orv_winui_list_cells_visible(list(), nullptr, 0);
    std::vector<OrvWinuiVisibleCell> out(std::size_t(n), OrvWinuiVisibleCell{nullptr, -1, 0, 0, 0, 0, 0});
    orv_winui_list_cells_visible(list(), out.data(), n);
    return out;
  }
  // The backend measures what is bound: mostly the current binding, now and
  // then a stale one or a size that is no size.
  void measure() {
    const std::vector<OrvWinuiVisibleCell> bound = cells();
    if (bound.empty()) return;
    const OrvWinuiVisibleCell& c = bound[pick(bound.size())];
    const double heights[] = {30, 44, 60, 90, kNan, -4, std::numeric_limits<double>::infinity()};
    const double h = heights[pick(std::size(heights))];
    const bool stale = pick(4) == 0;
    steps_.note(fmt::format("measure row {} at {}{}", c.row, h, stale ? " for an old binding" : ""));
    // What is not a measure of the current binding leaves the cell as it stands.
    if (stale || !std::isfinite(h) || h < 0)
      for (const auto& cell : list_of(list())->cells)
        if (cell->handle.get() == c.cell) measured_[c.cell] = {c.generation, cell->root().get_double(orv_ui::Prop::height)};
    orv_winui_list_cell_set_height(list(), c.cell, c.generation - (stale ? 1 : 0), c.width, h);
    if (!stale && std::isfinite(h) && h >= 0) measured_[c.cell] = {c.generation, h};
  }
  void reveal() {
    const int32_t row = int32_t(pick(std::size_t(rows_) + 3)) - 2;
    const int32_t align = int32_t(pick(4));
    steps_.note(fmt::format("reveal {} align {}", row, align));
    orv_winui_list_set_reveal(list(), row, align, int32_t(pick(3) == 0));
  }
  void wheel() {
    const double delta = double(int(pick(11)) - 5) * 120;
    steps_.note(fmt::format("wheel {}", delta));
    orv_ui::test_control::inject_wheel(window(), {100, 200}, delta);
  }
  void answer() {
    static constexpr Answer kAnswers[] = {Answer::none, Answer::select, Answer::shorten, Answer::destroy};
    heard_.answer = kAnswers[pick(std::size(kAnswers))];
    heard_.shorten_to = int32_t(pick(30));
    steps_.note(fmt::format("select answered by {}", int(heard_.answer)));
  }
  // A tap on a row in view: it reports the row, unless the row is a header
  // or inert, or the list selects nothing.
  void tap() {
    std::vector<std::pair<int32_t, orv_ui::Point>> targets;
    for (const auto& cell : list_of(list())->cells) {
      if (cell->row < 0) continue;
      const orv_ui::Element& at = cell->root();
      const orv_ui::Point p = at.transform_to_window().apply({10, at.actual_size().height / 2});
      if (at.actual_size().height > 2 && p.y > 1 && p.y < 439) targets.emplace_back(cell->row, p);
    }
    if (targets.empty()) return;
    const auto [row, p] = targets[pick(targets.size())];
    steps_.note(fmt::format("tap row {}", row));
    heard_.selects.clear();
    const Answer answer = heard_.answer;
    orv_ui::test_control::click_at(window(), p);
    settle();
    SCOPED_TRACE(fmt::format("the last steps:\n{}", steps_.text()));
    // A second tap soon after the first on the same row is a double tap: it
    // activates the row instead.
    const bool header = headers_.contains(row) || inert_.contains(row);
    // Every report is answered, a select's and an activation's alike.
    if (!heard_.selects.empty() && list()) {
      if (answer == Answer::select) selected_ = {row};
      if (answer == Answer::shorten) rows_ = heard_.shorten_to;
    }
    const bool activated =
        std::erase_if(heard_.selects, [&](const auto& s) { return !header && s == std::pair{row, kSelectActivate}; }) > 0;
    if (selectable_ && !header && !activated) {
      ASSERT_EQ(heard_.selects.size(), 1u) << "a tap on row " << row;
      EXPECT_EQ(heard_.selects[0], (std::pair<int32_t, int32_t>{row, 0}));
    } else {
      EXPECT_TRUE(heard_.selects.empty()) << "a tap on row " << row << " that selects nothing";
    }
  }

  // A key on the focused list: it moves the cursor to a row that is
  // neither a header nor inert and reports that row, or selects or
  // activates the cursor row.
  void press() {
    static constexpr uint32_t kKeys[] = {0x26, 0x28, 0x24, 0x23, 0x21, 0x22, 0x0D, 0x20};
    const uint32_t key = kKeys[pick(std::size(kKeys))];
    steps_.note(fmt::format("key {:#x}", key));
    (void)window().focus(*testing::element_of(list()));
    heard_.selects.clear();
    const Answer answer = heard_.answer;
    const int32_t rows = rows_;
    orv_ui::test_control::inject_key(window(), key, true);
    orv_ui::test_control::inject_key(window(), key, false);
    settle();
    SCOPED_TRACE(fmt::format("the last steps:\n{}", steps_.text()));
    ASSERT_LE(heard_.selects.size(), 1u);
    if (heard_.selects.empty()) return;
    const auto [row, code] = heard_.selects[0];
    EXPECT_TRUE(row >= 0 && row < rows) << "row " << row << " of " << rows;
    // Space selects the cursor row where it is, whatever its kind now.
    if (code != kSelectActivate && key != 0x20) {
      EXPECT_TRUE(selectable_) << "a list that selects nothing reported row " << row;
      bool any_row = false;
      for (int32_t r = 0; r < rows && !any_row; ++r) any_row = !headers_.contains(r) && !inert_.contains(r);
      EXPECT_TRUE(!any_row || (!headers_.contains(row) && !inert_.contains(row))) << "the keys stopped on row " << row;
    }
    if (list()) {
      if (answer == Answer::select) selected_ = {row};
      if (answer == Answer::shorten) rows_ = heard_.shorten_to;
    }
  }


  void check(const std::string& when) {
    SCOPED_TRACE(fmt::format("{}; the last steps:\n{}", when, steps_.text()));
    EXPECT_EQ(heard_.after_destroy, 0) << "a destroyed list called back";
    if (!list()) return;
    WinuiList& l = *list_of(list());
    std::set<int32_t> rows;
    for (const auto& cell : l.cells) {
      if (cell->row < 0) continue;
      const int32_t row = cell->row;
      EXPECT_TRUE(rows.insert(row).second) << "row " << row << " bound twice";
      EXPECT_LT(row, rows_) << "a cell bound past the end";
      const bool header = headers_.contains(row) || inert_.contains(row);
      EXPECT_EQ(cell->header_kind, header) << "the cell of row " << row;
      if (!cell->header_kind) {
        const orv_ui::Element& c = *cell->item_container;
        const bool shown = c.get_brush(orv_ui::Prop::background) && c.get_color(orv_ui::Prop::background).a != 0;
        EXPECT_EQ(shown, selected_.contains(row)) << "the selection shown on row " << row;
      }
      if (auto m = measured_.find(cell->handle.get()); m != measured_.end() && m->second.first == cell->generation) {
        // Within a quarter pixel the height stays as it was.
        EXPECT_NEAR(cell->root().get_double(orv_ui::Prop::height), m->second.second, 0.25) << "row " << row;
      }
    }
    const int32_t reported = orv_winui_list_cells_visible(list(), nullptr, 0);
    EXPECT_EQ(reported, int32_t(rows.size()));
    double extent = 0, offset = 0, viewport = 0;
    orv_winui_list_metrics(list(), &extent, &offset, &viewport);
    EXPECT_TRUE(std::isfinite(extent) && std::isfinite(offset)) << extent << ", " << offset;
    EXPECT_GE(offset, 0);
    EXPECT_LE(offset, std::max(0.0, extent - viewport) + 0.5);
  }

  std::mt19937_64 random_;
  orv::testing::RecentSteps steps_;
  Heard heard_;
  int32_t rows_ = 0;
  bool selectable_ = true;
  std::set<int32_t> headers_, inert_, selected_;
  std::map<ElementHandle*, std::pair<uint64_t, double>> measured_;  // cell: generation, height
};

TEST_F(ListViewModel, CellsSelectionHeightsAndReportsFollowTheModel) {
  orv::testing::for_each_model_seed(1, 40, [&](std::uint64_t seed) {
    run(seed, 60);
  });
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::list_model
