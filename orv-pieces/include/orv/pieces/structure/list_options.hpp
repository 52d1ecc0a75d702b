#pragma once
// The plain records a List takes and hands its node: row heights, the
// reorder guard's verdict, scroll requests, swipe actions with their
// handlers, and the creation properties of an "orv.list" node.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "orv/core/list/list_config.hpp"
#include "orv/core/list/native_props.hpp"

namespace orv_pieces::structure {

using orv_core::list::RowHeight;

// A reorder guard's answer for a proposed move.
struct MoveVerdict {
  enum Kind : std::uint8_t { Allow = 0, Deny = 1, Redirect = 2 };
  Kind kind = Allow;
  std::uint64_t target = 0;  // Redirect only

  static MoveVerdict allow() { return {Allow, 0}; }
  static MoveVerdict deny() { return {Deny, 0}; }
  static MoveVerdict redirect(std::uint64_t target) { return {Redirect, target}; }
};

// Scroll row `row` into view; the alignment is the native list's own value.
struct ScrollRequest {
  std::uint64_t row = 0;
  std::uint8_t alignment = 0;
  std::uint8_t animated = 0;
  friend bool operator==(const ScrollRequest&, const ScrollRequest&) = default;
};

// The application's scroll requests: the current one (read tracked) and
// how to clear it once it went out.
struct ScrollRequests {
  std::function<std::optional<ScrollRequest>()> request;
  std::function<void()> clear;
};

// Called when the user scrolls to within `distance` of the end.
struct EndReached {
  std::function<void()> callback;
  double distance = 0;
};

// Rows [first, end) shown by the native list.
struct VisibleRange {
  std::uint64_t first = 0;
  std::uint64_t end = 0;
  friend bool operator==(const VisibleRange&, const VisibleRange&) = default;
};

// One swipe action of a row: how it looks and what it does.
struct RowSwipeAction {
  orv_core::list::SwipeAction look;
  std::function<void()> handler;
};
using SwipeProvider = std::function<std::vector<RowSwipeAction>(std::uint64_t row)>;

// A spacer row of `height` (shown when above 0), with a value the native
// list is handed unread.
struct ListSpacer {
  double height = 0;
  double extra = 0;
};

// The creation properties of an "orv.list" node.
using orv_core::list::ListProps;

}  // namespace orv_pieces::structure
