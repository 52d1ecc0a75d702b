#include "native_access.hpp"

#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tree/node_ops.hpp"

namespace orv_script::tree_access {

using orv_core::shell::backend_call;
using orv_core::tree::NodeOps;

std::optional<NodeState> node_state(NodeId node) {
  const std::optional<orv_core::tree::NodeValues> values =
      backend_call([&](NodeOps& tree) { return tree.node_values(node); });
  if (!values) return std::nullopt;
  return NodeState{values->text,         values->number,       values->state != 0,
                   values->enabled != 0, values->focused != 0, values->options,
                   values->secure != 0};
}

std::expected<NodeState, StepOutcome> read_element_state(std::string_view id) {
  std::expected<NodeId, StepOutcome> node = resolve_element(id);
  if (!node) return std::unexpected(std::move(node.error()));
  if (std::optional<NodeState> state = node_state(*node)) return std::move(*state);
  return std::unexpected(failure_outcome("element vanished", true));
}

std::optional<orv_core::AccessibilityDescription> read_accessibility(NodeId node) {
  return backend_call([&](NodeOps& tree) { return tree.read_accessibility(node); });
}

std::optional<orv_core::NativeVisualState> read_native_state(NodeId node) {
  return backend_call([&](NodeOps& tree) { return tree.read_native_state(node); });
}

std::vector<orv_core::tree::AccessibilityRecord> audit_records() {
  return backend_call([](NodeOps& tree) { return tree.accessibility_snapshot(); });
}

namespace {
// As deep as the tree follows a single-child chain to a native view.
constexpr int kChainNodes = 16;
}  // namespace

bool set_native_focus(NodeId node, bool focused) {
  return backend_call([&](NodeOps& tree) {
    std::optional<NodeId> at = node;
    for (int examined = 0; at && examined < kChainNodes; ++examined) {
      if (tree.native_view(*at)) {
        tree.set_focused(node, focused);
        return true;
      }
      at = tree.child_count(*at) == 1 ? tree.first_child(*at) : std::nullopt;
    }
    return false;
  });
}

orv_core::Support capability(orv_core::Cap cap) {
  return backend_call([&](NodeOps& tree) { return tree.capability(cap); });
}

// This tree's snapshots hold the content alone, without window chrome.
std::optional<std::pair<double, double>> capture_insets() { return std::nullopt; }

}  // namespace orv_script::tree_access
