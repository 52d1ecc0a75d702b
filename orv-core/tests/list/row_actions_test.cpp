/*
 * Checks deleting, swiping and reordering rows on a bare `ListState`, without a tree or shell. The
 * list functions come first; they take row numbers and answer refusals as error texts. The driver
 * entries follow, which take display indices. A fixture supplies the configuration's callbacks and
 * records the rows they are called with, so a case can show both the answer and that a refused
 * action did not reach the callback. Cases steer the guards through `target_answer` and `rows`,
 * whose values carry on into the next call.
 */
#include "orv/core/list/row_actions.hpp"

#include <gtest/gtest.h>

namespace orv_core::list {
namespace {

// Five rows in two sections (keys 7, 7, 9, 9, 9), with every action pair;
// the piece's answers and calls are recorded.
struct RowActionsFixture : ::testing::Test {
  // The callbacks read `rows` and `target_answer` at call time. Row 3 refuses deletion; without a
  // `target_answer`, the move guard agrees to whatever is proposed.
  RowActionsFixture() {
    auto& c = state->config;
    c.row_count = [this] { return rows; };
    c.row_key = [](std::uint64_t row) { return 100 + row; };
    c.sections = SectionPair{[](std::uint64_t row) { return row < 2 ? 7u : 9u; }, nullptr};
    c.move = MovePair{[this](std::uint64_t from, std::uint64_t proposed) {
                        targets.emplace_back(from, proposed);
                        return target_answer ? *target_answer : static_cast<std::int64_t>(proposed);
                      },
                      [this](std::uint64_t from, std::uint64_t to) { moves.emplace_back(from, to); }};
    c.remove = DeletePair{[](std::uint64_t row) { return row != 3; },
                          [this](std::uint64_t row) { deleted.push_back(row); }};
    c.swipe = SwipePair{[](std::uint64_t, SwipeSide) {
                          return std::vector<SwipeAction>{{"Archive", {}, 0, {}}, {"Delete", {}, 0, {}}};
                        },
                        [this](std::uint64_t row, SwipeSide, std::uint64_t action) {
                          pressed.emplace_back(row, action);
                        }};
    layout = std::make_shared<ListLayout>(state);
  }
  std::function<void()> reload = [this] { ++reloads; };

  std::uint64_t rows = 5;
  std::shared_ptr<tree::ListState> state = std::make_shared<tree::ListState>();
  SharedListLayout layout;
  std::optional<std::int64_t> target_answer;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> targets, moves, pressed;
  std::vector<std::uint64_t> deleted;
  int reloads = 0;
};

TEST_F(RowActionsFixture, RefusalsAreAnswersWithExactTexts) {
  auto swipe = [&](std::uint64_t row, std::uint64_t action, std::optional<std::string_view> title) {
    auto result = list_swipe(state.get(), row, SwipeSide::Trailing, action, title);
    return result ? "pressed " + *result : result.error();
  };
  EXPECT_EQ(swipe(1, 1, std::nullopt), "pressed Delete");
  EXPECT_EQ(swipe(1, 2, std::nullopt), "no such action in this row's offer");
  EXPECT_EQ(swipe(5, 0, std::nullopt), "row index out of bounds");
  EXPECT_EQ(swipe(0, 0, "Delete"), "the offer holds Archive, expected Delete \u2014 not pressed");
  EXPECT_EQ(pressed, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{1, 1}}));
  EXPECT_EQ(list_swipe(nullptr, 0, SwipeSide::Leading, 0, std::nullopt).error(), "no list at this node");

  EXPECT_EQ(list_delete_row(state.get(), 3, reload).error(), "delete denied by the guard");
  EXPECT_TRUE(list_delete_row(state.get(), 2, reload).has_value());
  // The refused row 3 is missing and one reload was made, so a denied delete neither calls the
  // piece nor reloads.
  EXPECT_EQ(deleted, std::vector<std::uint64_t>{2});
  EXPECT_EQ(reloads, 1);
  rows = 0;
  EXPECT_EQ(list_delete_row(state.get(), 0, reload).error(), "row index out of bounds");

  // Only a row count is set, so each action fails on its absent callbacks although row 0 exists.
  tree::ListState bare;
  bare.config.row_count = [] { return 3u; };
  EXPECT_EQ(list_swipe(&bare, 0, SwipeSide::Leading, 0, std::nullopt).error(), "list has no swipe actions");
  EXPECT_EQ(list_delete_row(&bare, 0, reload).error(), "list is not deletable");
  EXPECT_EQ(list_reorder(nullptr, &bare, nullptr, 0, 1, reload).error(), "list is not reorderable");
}

TEST_F(RowActionsFixture, ReorderStaysInTheRowsSection) {
  // Row 3 to row 0 is clamped to the first row of its own section (row 2).
  EXPECT_EQ(list_reorder(nullptr, state.get(), layout.get(), 3, 0, reload), 2u);
  // The guard is asked about the clamped target 2, not the requested 0.
  EXPECT_EQ(targets.back(), (std::pair<std::uint64_t, std::uint64_t>{3, 2}));
  EXPECT_EQ(moves.back(), (std::pair<std::uint64_t, std::uint64_t>{3, 2}));

  // A guard's answer outside the section is refused, while the caller's request is clamped.
  target_answer = 0;  // the guard sends it into the other section
  EXPECT_EQ(list_reorder(nullptr, state.get(), layout.get(), 3, 4, reload).error(),
            "reorder would leave the row's section");
  target_answer = -1;
  EXPECT_EQ(list_reorder(nullptr, state.get(), layout.get(), 3, 4, reload).error(),
            "reorder denied by the guard");
  // `target_answer` is still -1, yet the bounds error comes back: the row is checked before the
  // guard's answer counts.
  EXPECT_EQ(list_reorder(nullptr, state.get(), layout.get(), 5, 0, reload).error(),
            "row index out of bounds");

  // Its own place: no move, still a reload. Beyond the last row: the last row.
  target_answer.reset();
  moves.clear();
  reloads = 0;
  EXPECT_EQ(list_reorder(nullptr, state.get(), layout.get(), 4, 4, reload), 4u);
  EXPECT_TRUE(moves.empty());
  EXPECT_EQ(reloads, 1);
  // Without a layout no section holds the row back: row 0 reaches row 4, as 99 is cut to the last
  // of the five rows.
  target_answer = 99;
  EXPECT_EQ(list_reorder(nullptr, state.get(), nullptr, 0, 1, reload), 4u);

  // With a handler, its answer is returned even though there is no state or layout.
  ReorderHandler handler = std::make_shared<const std::function<std::expected<std::uint64_t, std::string>(std::uint64_t, std::uint64_t)>>(
      [](std::uint64_t, std::uint64_t) { return std::expected<std::uint64_t, std::string>(7); });
  EXPECT_EQ(list_reorder(&handler, nullptr, nullptr, 0, 1, reload), 7u);
}

TEST_F(RowActionsFixture, AGuardThatDropsRowsLeavesNoRowToMoveTo) {
  state->config.move->target = [this](std::uint64_t, std::uint64_t proposed) {
    // Rows 3 and 4 no longer exist once the guard returns, so its answer must be checked against
    // the rows as they are then.
    rows = 2;  // the piece's rows change under the guard
    return static_cast<std::int64_t>(proposed);
  };
  EXPECT_EQ(list_reorder(nullptr, state.get(), layout.get(), 3, 4, reload).error(),
            "reorder would leave the row's section");
  EXPECT_TRUE(moves.empty());
  EXPECT_EQ(reloads, 0);
}

TEST_F(RowActionsFixture, DriverEntriesTranslateDisplayIndices) {
  // Display: header 0, rows 0-1 at 1-2, header 3, rows 2-4 at 4-6.
  ListDriver driver;
  add_row_action_entries(driver, state, layout);
  EXPECT_FALSE(driver.can_delete) << "sectioned lists are not deletable natively";
  // Display index 5 is row 3; the proposal is clamped to row 2, which is shown at index 4.
  EXPECT_EQ(driver.move_target(5, 0), 4) << "proposal clamped into the section";
  EXPECT_EQ(targets.back(), (std::pair<std::uint64_t, std::uint64_t>{3, 2}));
  EXPECT_EQ(driver.move_target(0, 1), -1) << "headers cannot be dragged";
  target_answer = 0;
  EXPECT_EQ(driver.move_target(5, 6), -1) << "an answer outside the section";
  // `target_answer` is still 0, but `move` does not follow the guard. Index 6 is row 4, 100 is cut
  // to the last row, and the move is passed on even though both are row 4, unlike in
  // `list_reorder`.
  driver.move(6, 100);
  EXPECT_EQ(moves.back(), (std::pair<std::uint64_t, std::uint64_t>{4, 4}));
  EXPECT_TRUE(layout->dirty());
  EXPECT_TRUE(driver.swipe_offer(3, SwipeSide::Leading).empty());
  driver.swipe_perform(6, SwipeSide::Leading, 1);
  EXPECT_EQ(pressed.back(), (std::pair<std::uint64_t, std::uint64_t>{4, 1}));

  state->config.sections.reset();
  ListDriver flat;
  // With neither sections nor layout, display indices are row numbers.
  add_row_action_entries(flat, state, nullptr);
  EXPECT_FALSE(flat.can_delete(3));
  EXPECT_TRUE(flat.can_delete(2));
}

}  // namespace
}  // namespace orv_core::list
