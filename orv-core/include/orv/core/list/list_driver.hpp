/*
 * Lets a native list pull its entries from the list node: it reads the count and keys, has cells
 * made by display index, then addresses each cell by its number alone. Display indices also count
 * spacers and section headers, so they differ from row indices. Calling an empty entry throws
 * std::bad_function_call, so test it first.
 */
#pragma once
// The callbacks a native list calls, by display index, to read and realise
// a list node's entries. Empty entries are absent (the list has no such
// feature).

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "orv/core/list/list_config.hpp"

namespace orv_core::list {

struct VisibleRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  double value = 0;
};

struct ListDriver {
  std::function<std::uint64_t()> count;
  std::function<std::uint64_t(std::uint64_t display_index)> display_key;
  std::function<void(std::uint64_t display_index, std::uint64_t cell)> make_cell;
  std::function<void(std::uint64_t display_index, std::uint64_t cell)> make_cell_stale;
  std::function<void(std::uint64_t cell)> unbind_cell;
  std::function<void(std::uint64_t cell)> release_cell;
  // Rows without a fixed height are measured at this width.
  std::function<void(std::uint64_t cell, double width)> set_cell_width;
  std::function<std::optional<double>(std::uint64_t cell)> cell_height;
  std::function<void(std::uint64_t display_index)> visible_first;
  std::function<void(VisibleRange range)> visible_range;
  std::function<void()> reset;
  std::function<bool(std::uint64_t display_index)> is_decoration;
  std::function<bool(std::uint64_t display_index)> is_section_header;
  // Signed, unlike the positions passed in, so that a negative result can refuse the move.
  std::function<std::int64_t(std::uint64_t from, std::uint64_t proposed)> move_target;
  std::function<void(std::uint64_t from, std::uint64_t to)> move;
  // Absent in lists with sections, as is the entry that deletes.
  std::function<bool(std::uint64_t display_index)> can_delete;
  std::function<void(std::uint64_t display_index)> remove;
  std::function<std::vector<SwipeAction>(std::uint64_t display_index, SwipeSide side)> swipe_offer;
  std::function<void(std::uint64_t display_index, SwipeSide side, std::uint64_t action)>
      swipe_perform;
};

}  // namespace orv_core::list
