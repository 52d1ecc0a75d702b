#pragma once
// What step cases read of a node's state and of its native control, and
// the focus they give it: one tree operation per accessor, under the same
// discipline as tree_access.hpp.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orv/core/backend/backend_values.hpp"
#include "orv/core/backend/capability.hpp"
#include "orv/core/tree/node_ops_types.hpp"
#include "orv/script/outcome.hpp"
#include "orv/script/tree_access.hpp"

namespace orv_script::tree_access {

// The node-state record steps compare: its value text, number, on/off
// state, enabled state (false when it or an ancestor is disabled), the
// focus the toolkit last reported and a picker's options.
struct NodeState {
  std::string text;
  double value = 0;
  bool flag = false;
  bool enabled = true;
  bool focused = false;
  std::vector<std::string> options;
  bool secure = false;  // a secret's text: compared, never shown
};

std::optional<NodeState> node_state(NodeId node);
// The node carrying `id` and its state, else the retryable "no element {}"
// or "element vanished".
std::expected<NodeState, StepOutcome> read_element_state(std::string_view id);

// None without a native view.
std::optional<orv_core::AccessibilityDescription> read_accessibility(NodeId node);
std::optional<orv_core::NativeVisualState> read_native_state(NodeId node);
// Every live node with an element id and a native view, in node order.
std::vector<orv_core::tree::AccessibilityRecord> audit_records();
// Gives the first native control at or below the node keyboard focus, or
// takes it away; the toolkit reports the change later. False when there is
// no such control (the single-child chain down from the node ends without
// one), so nothing was asked of the toolkit.
bool set_native_focus(NodeId node, bool focused);
orv_core::Support capability(orv_core::Cap cap);
// Where the window's content starts inside a capture of it (left, top);
// none when the backend cannot tell.
std::optional<std::pair<double, double>> capture_insets();

}  // namespace orv_script::tree_access
