#pragma once
// The tree's mirror of what a node's control shows. Automation and
// accessibility read it without asking the native side.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orv_core::tree {

struct NodeValues {
  std::optional<std::array<double, 6>> label_numbers;  // labels only
  std::string text;                                    // shown text or chosen option
  std::vector<std::string> options;                    // a picker's options
  std::optional<std::string> tooltip;
  double number = 0;       // slider or progress value, chosen index
  std::int64_t index = 0;  // chosen index; -1 for none
  std::uint8_t state = 0;  // toggle on, progress indeterminate, button selected
  std::uint8_t enabled = 1;  // what the control's own props ask for
  std::uint8_t focused = 0;
  std::uint8_t secure = 0;  // a text field whose text is a secret: never log or record it

  friend bool operator==(const NodeValues&, const NodeValues&) = default;
};

}  // namespace orv_core::tree
