/*
 * Turns what a step asks of an element into events for its node, and hands back a StepOutcome when
 * something stops it. Bare delivery does not drain, so callers of deliver drain themselves, while
 * send_event_to_element resolves, delivers and drains in one go. Where a helper drains first, it
 * looks the id up afterwards, because application code run by the drain may rebuild or remove the
 * element. Held modifiers are shell-wide state, which StepModifierScope sets and clears.
 */
#include "lib/steps/input_support.hpp"

#include <fmt/format.h>

#include "lib/native_access.hpp"
#include "lib/step_cases.hpp"
#include "orv/core/shell/core_state.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/core/shell/step_modifiers.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tree/node_ops.hpp"
#include "orv/script/tree_access.hpp"

namespace orv_script::input {

using orv_core::shell::backend_call;
using orv_core::tree::NodeOps;

void deliver(NodeId node, NativeEvent event) {
  orv_core::shell::send_node_event(node.to_word(), std::move(event));
}

void deliver_to_window(NativeEvent event) {
  orv_core::shell::send_node_event(orv_core::tree::kNoNodeWord, std::move(event));
}

std::expected<NodeId, StepOutcome> move_focus_to(NodeId node, std::string_view id, FocusFrom from) {
  const std::optional<std::uint64_t> focused = orv_core::shell::core_state().focused_node;
  if (focused == node.to_word() || (!focused && from == FocusFrom::another_element)) return node;
  // A control that takes no focus leaves it where it is, as under a pointer.
  (void)tree_access::set_native_focus(node, true);
  // The node passed in may be gone after this drain, so callers must go on with the node returned
  // here, not their own.
  cases::drain();
  return tree_access::resolve_element(id);
}

Point point_in_element(NodeId node, const std::optional<orv_script_protocol::Point>& at) {
  if (at) return Point{at->x, at->y};
  const std::optional<tree_access::Rect> frame = tree_access::frame(node);
  if (!frame) return Point{0, 0};
  // The point is relative to the element's own origin, since the frame's position is not added: a
  // 120 by 40 frame gives (60, 20).
  return Point{frame->width * 0.5, frame->height * 0.5};
}

std::optional<StepOutcome> settle_check() {
  cases::drain();
  if (tree_access::is_idle()) return std::nullopt;
  return failure_outcome("ui transitions still settling", true);
}

std::optional<StepOutcome> skip_if_absent(bool if_present, std::string_view id) {
  if (!if_present) return std::nullopt;
  // Absence is judged only once the interface is idle, as an element may still be entering or
  // leaving during a transition.
  if (std::optional<StepOutcome> unsettled = settle_check()) return unsettled;
  if (!tree_access::find_by_element_id(id)) return success_outcome();
  return std::nullopt;
}

std::expected<orv_core::tree::NodeValues, StepOutcome> read_element_state(std::string_view id) {
  // The record mirrors what the pieces last pushed: writes the application
  // made before this step reach it only when their effects have run.
  cases::drain();
  const std::expected<NodeId, StepOutcome> node = tree_access::resolve_element(id);
  if (!node) return std::unexpected(node.error());
  std::optional<orv_core::tree::NodeValues> values =
      backend_call([&](NodeOps& tree) { return tree.node_values(*node); });
  if (!values) return std::unexpected(failure_outcome("element vanished", true));
  return std::move(*values);
}

std::optional<StepOutcome> send_event_to_element(std::string_view id, NativeEvent event) {
  const std::expected<NodeId, StepOutcome> node = tree_access::resolve_element(id);
  if (!node) return node.error();
  deliver(*node, std::move(event));
  cases::drain();
  return std::nullopt;
}

std::optional<std::string> element_kind(NodeId node) {
  return backend_call([&](NodeOps& tree) { return tree.kind(node); });
}

std::expected<std::uint32_t, StepOutcome> step_count(std::string_view op,
                                                     const std::optional<std::uint32_t>& steps) {
  if (!steps) return 4;
  if (*steps > kStepsLimit)
    return std::unexpected(failure_outcome(fmt::format("{}: steps above {}", op, kStepsLimit), false));
  // Gestures divide by this count (pan's increment is `by.x / steps`), so it must not be 0. The
  // limit itself passes: 10000 is accepted, 10001 fails.
  return *steps == 0 ? 1 : *steps;
}

StepModifierScope::StepModifierScope(std::span<const std::string> names) {
  if (!names.empty()) orv_core::shell::set_step_modifiers(true, parse_modifiers(names));
}

// Clears even when the constructor set nothing and restores no earlier state, so a scope nested in
// another would end the outer one's modifiers.
StepModifierScope::~StepModifierScope() { orv_core::shell::set_step_modifiers(false, 0); }

}  // namespace orv_script::input
