#pragma once
// The creation properties of the native list ("orv.list") and the native
// tree ("orv.tree") nodes: what a backend needs to make the element before
// any driver reaches it.

#include <cstdint>
#include <optional>
#include <string>

namespace orv_core::list {

// Mode 0 gives every row `value` as its height; any other mode leaves row
// heights to the native list.
struct RowHeight {
  std::uint64_t mode = 1;
  double value = 0;
  friend bool operator==(const RowHeight&, const RowHeight&) = default;
};

struct ListProps {
  RowHeight row_height;
  std::string delete_label;  // the title of the delete swipe action
  bool activatable = false;  // double taps report row activation
  bool selectable = false;   // taps change the selection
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

struct TreeProps {
  RowHeight row_height;
  std::optional<double> indentation;
  std::uint8_t sections = 0;
  std::uint8_t selectable = 0;
  std::uint8_t multi_select = 0;
  std::uint8_t movable = 0;
  friend bool operator==(const TreeProps&, const TreeProps&) = default;
};

}  // namespace orv_core::list
