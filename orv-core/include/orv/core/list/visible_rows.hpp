#pragma once
// Which rows a native list shows, reported to the list node as native event
// 30 in rows rather than display indices, and only when it changed;
// and the translation of the display indices other native list events
// carry into rows.

#include <cstdint>
#include <memory>
#include <optional>

#include "orv/core/list/list_layout.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/core/tree/native_event.hpp"

namespace orv_core::list {

inline constexpr std::uint8_t kVisibleRowsEvent = tree::event_kind::list_viewport;
inline constexpr std::uint8_t kVisibleRowsResetEvent = tree::event_kind::list_viewport_reset;

// Native event 30's payload: rows [first, end); range reports carry a value.
struct VisibleRowsEvent {
  std::optional<double> value;
  std::uint64_t first = 0;
  std::uint64_t end = 0;
  friend bool operator==(const VisibleRowsEvent&, const VisibleRowsEvent&) = default;
};

// What the visible-rows and reset entries of one list's driver share.
struct VisibleRows {
  struct Report {
    VisibleRowsEvent rows;
    std::uint64_t row_count = 0;
  };
  NodeId list;
  std::shared_ptr<const tree::ListState> state;
  SharedListLayout layout;
  std::optional<Report> last;
};

// Turns display indices `first` (and, in range mode, `last`) into the rows
// event 30 reports; none when they repeat the last report. Forgetting
// `last` makes the next report go out whatever it says.
std::optional<VisibleRowsEvent> next_visible_rows(VisibleRows& rows, std::uint64_t first,
                                                  bool range, std::uint64_t last,
                                                  std::optional<double> value);

// Events 6 (a signed display index), 7 (an unsigned one) and 10 (a list of
// unsigned ones) of a list with a layout, in rows, each in the type it came
// in; none when the event names no row.
std::optional<tree::NativeEvent> list_event_to_rows(NodeId list, tree::NativeEvent event);

}  // namespace orv_core::list
