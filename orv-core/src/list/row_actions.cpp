/*
 * Connects a list's move, remove and swipe configuration to the native driver, and offers the same
 * actions as direct calls that report why they were refused. Driver callbacks receive display
 * indices when there is a layout and translate them to rows before calling the configuration; the
 * direct calls take row indices. Moves are kept within the section of the moved row on both paths.
 */
#include "orv/core/list/row_actions.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace orv_core::list {
namespace {

using tree::ListState;

// The row of display entry i when it is a row.
std::optional<std::uint64_t> row_at(ListLayout& layout, std::uint64_t i) {
  auto entry = layout.current().entry_at(i);
  if (entry.kind != DisplayKind::Row) return std::nullopt;
  return entry.index;
}

void add_move_entries(ListDriver& driver, const std::shared_ptr<const ListState>& state,
                      const SharedListLayout& layout) {
  if (!layout) {
    driver.move_target = [state](std::uint64_t from, std::uint64_t proposed) {
      return state->config.move->target(from, proposed);
    };
    driver.move = [state](std::uint64_t from, std::uint64_t to) { state->config.move->move(from, to); };
    return;
  }
  // Proposals are clamped into the row's section before the piece sees them.
  driver.move_target = [state, layout](std::uint64_t from, std::uint64_t proposed) -> std::int64_t {
    auto range = layout->current().section_range(from);
    if (!range) return -1;
    auto clamped = std::clamp(proposed, range->first, range->last);
    // The configuration works in rows, so the offset is taken off before the call and added back
    // to the answer. With a header view and section keys 7, 7, 9, 9, dragging display 2 to 6 has
    // range 2 to 3 and offset 2: the proposal becomes 3, target sees rows 0 and 1, and an answer
    // of 1 returns display 3.
    auto answer = state->config.move->target(from - range->offset, clamped - range->offset);
    // A negative answer is a refusal, and must be caught before the cast below turns it into a
    // huge index.
    if (answer < 0) return -1;
    auto display = static_cast<std::uint64_t>(answer) + range->offset;
    if (display < range->first || display > range->last) return -1;
    return static_cast<std::int64_t>(display);
  };
  driver.move = [state, layout](std::uint64_t from, std::uint64_t to) {
    auto range = layout->current().section_range(from);
    if (!range) return;
    // Clamped again because this callback does not depend on the target having come from
    // move_target.
    auto clamped = std::clamp(to, range->first, range->last);
    state->config.move->move(from - range->offset, clamped - range->offset);
    // A move leaves the row count unchanged, so the layout would not notice it by itself, yet
    // section keys may now fall on other rows.
    layout->mark_dirty();
  };
}

}  // namespace

void add_row_action_entries(ListDriver& driver, std::shared_ptr<const ListState> state,
                            SharedListLayout layout) {
  const auto& config = state->config;
  if (config.move) add_move_entries(driver, state, layout);
  // A sectioned list gets no delete entries in its driver.
  if (config.remove && !config.sections) {
    driver.can_delete = [state, layout](std::uint64_t i) {
      // Headers and decorations have no row, so they are refused without asking the guard.
      auto row = layout ? row_at(*layout, i) : std::optional(i);
      return row && state->config.remove->guard(*row);
    };
    driver.remove = [state, layout](std::uint64_t i) {
      if (auto row = layout ? row_at(*layout, i) : std::optional(i)) state->config.remove->remove(*row);
    };
  }
  if (config.swipe) {
    driver.swipe_offer = [state, layout](std::uint64_t i, SwipeSide side) {
      auto row = layout ? row_at(*layout, i) : std::optional(i);
      return row ? state->config.swipe->offer(*row, side) : std::vector<SwipeAction>{};
    };
    driver.swipe_perform = [state, layout](std::uint64_t i, SwipeSide side, std::uint64_t action) {
      if (auto row = layout ? row_at(*layout, i) : std::optional(i))
        state->config.swipe->perform(*row, side, action);
    };
  }
}

std::expected<std::string, std::string> list_swipe(const ListState* state, std::uint64_t row,
                                                   SwipeSide side, std::uint64_t action,
                                                   std::optional<std::string_view> expected_title) {
  if (!state) return std::unexpected("no list at this node");
  const auto& config = state->config;
  if (!config.swipe) return std::unexpected("list has no swipe actions");
  if (row >= config.row_count()) return std::unexpected("row index out of bounds");
  // The offer is fetched afresh, since the action number only has meaning within it. The expected
  // title lets a caller make sure that the number still stands for the action it saw earlier.
  auto offer = config.swipe->offer(row, side);
  if (action >= offer.size()) return std::unexpected("no such action in this row's offer");
  const auto& title = offer[action].title;
  if (expected_title && *expected_title != title)
    return std::unexpected(
        fmt::format("the offer holds {}, expected {} \u2014 not pressed", title, *expected_title));
  config.swipe->perform(row, side, action);
  return title;
}

std::expected<void, std::string> list_delete_row(const ListState* state, std::uint64_t row,
                                                 const std::function<void()>& reload) {
  if (!state) return std::unexpected("no list at this node");
  const auto& config = state->config;
  if (!config.remove) return std::unexpected("list is not deletable");
  if (row >= config.row_count()) return std::unexpected("row index out of bounds");
  if (!config.remove->guard(row)) return std::unexpected("delete denied by the guard");
  config.remove->remove(row);
  reload();
  return {};
}

// Moves a row by row index and returns where it ended up. A registered handler replaces the whole
// procedure, including the bounds checks and the reload.
std::expected<std::uint64_t, std::string> list_reorder(const ReorderHandler* handler,
                                                       const ListState* state,
                                                       ListLayout* layout, std::uint64_t from,
                                                       std::uint64_t to,
                                                       const std::function<void()>& reload) {
  if (handler && *handler) return (**handler)(from, to);
  if (!state) return std::unexpected("no list at this node");
  const auto& config = state->config;
  if (!config.move) return std::unexpected("list is not reorderable");
  auto count = config.row_count();
  if (from >= count || to >= count) return std::unexpected("row index out of bounds");

  std::optional<SectionRange> range;
  if (layout) {
    const auto& display = layout->current();
    if (auto from_display = display.display_of_row(from)) range = display.section_range(*from_display);
    if (range)
      to = std::clamp(*display.display_of_row(to), range->first, range->last) - range->offset;
  }
  auto answer = config.move->target(from, to);
  if (answer < 0) return std::unexpected("reorder denied by the guard");
  // An answer past the end means the last row, by the count taken before the guard ran.
  auto final_row = std::min(static_cast<std::uint64_t>(answer), count - 1);
  if (range) {
    // The guard may have changed the rows: a row no longer shown has left
    // the section too.
    const std::optional<std::uint64_t> display = layout->current().display_of_row(final_row);
    if (!display || *display < range->first || *display > range->last)
      return std::unexpected("reorder would leave the row's section");
  }
  // A row that stays in place is not moved, but the reload still runs and the call succeeds.
  if (final_row != from) config.move->move(from, final_row);
  reload();
  return final_row;
}

}  // namespace orv_core::list
