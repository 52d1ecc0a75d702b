#pragma once
// The changes a native list applies to its entries, and the updates a list
// node sends its native list.

#include <cstdint>
#include <variant>
#include <vector>

namespace orv_core::list {

// One change of a native list's entries. Positions refer to the list as it
// stands after the preceding changes of the same batch.
struct RowOp {
  enum Kind : std::uint64_t { Insert = 0, Remove = 1, Move = 2 };
  std::uint64_t kind = Insert;
  std::uint64_t position = 0;     // inserted, removed or moved entry
  std::uint64_t destination = 0;  // moves only: position in the shortened list

  static RowOp insert(std::uint64_t at) { return {Insert, at, 0}; }
  static RowOp remove(std::uint64_t at) { return {Remove, at, 0}; }
  static RowOp move(std::uint64_t from, std::uint64_t to) { return {Move, from, to}; }
  friend bool operator==(const RowOp&, const RowOp&) = default;
};

// A request to the native list to scroll an entry into view.
struct ListScrollRequest {
  bool has_row = false;
  std::uint64_t display_index = 0;
  bool animated = false;
  std::uint8_t alignment = 0;  // the native list's own values
};

// ListUpdate payloads, by tag.
struct ListReload {};                                                          // 0
struct ListRowChanges { std::vector<RowOp> ops; };                             // 1
struct ListCellHeight { std::uint64_t cell = 0; double height = 0; };          // 2
struct ListScrollToEnd {};                                                     // 3
struct ListScrollTo { std::uint64_t display_index = 0; };                      // 4
struct ListSelection { std::vector<std::uint64_t> display_indices; };          // 5
struct ListOption { std::uint8_t value = 0; };                                 // 6

// What a list node sends its native list through update_view ("orv.list").
using ListUpdate = std::variant<ListReload, ListRowChanges, ListCellHeight, ListScrollToEnd,
                                ListScrollTo, ListSelection, ListOption>;

}  // namespace orv_core::list
