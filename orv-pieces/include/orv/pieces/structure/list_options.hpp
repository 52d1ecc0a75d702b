#pragma once
// The plain records a List takes and hands its node: row heights, the
// reorder guard's verdict, scroll requests, swipe actions with their
// handlers, and the creation properties of an "orv.list" node.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "orv/core/list/list_config.hpp"

namespace orv_pieces::structure {

// Mode 0 gives every row `value` as its height; any other mode leaves row
// heights to the native list.
struct RowHeight {
  std::uint64_t mode = 1;
  double value = 0;
  friend bool operator==(const RowHeight&, const RowHeight&) = default;
};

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
struct ListProps {
  RowHeight row_height;
  std::string delete_label;
  bool activatable = false;
  bool selectable = false;
  std::uint8_t multi_select = 0;
  bool reorderable = false;
  bool deletable = false;
  bool has_swipe_actions = false;
  std::uint8_t editing = 0;
  bool sectioned = false;
  std::uint8_t option_a = 0;
  std::uint8_t option_b = 2;
  friend bool operator==(const ListProps&, const ListProps&) = default;
};

}  // namespace orv_pieces::structure
