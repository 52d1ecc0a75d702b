#pragma once
// What the steps that act on the interface share: delivering native events
// as the backend would, the target point and the settle check of pointer
// input, the element's state record, texts from message keys, the modifier
// state held while a step plays its events, and the bounds on how much
// work one request may ask of the UI thread.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "orv/core/tree/native_event.hpp"
#include "orv/core/tree/node_id.hpp"
#include "orv/core/tree/node_values.hpp"
#include "orv/geometry/point.hpp"
#include "orv/script/outcome.hpp"
#include "orv/script_protocol/forms.hpp"

namespace orv_script::input {

using orv_core::tree::NativeEvent;
using orv_core::tree::NodeId;
using orv_geometry::Point;

// One request plays at most this many taps or gesture steps: the whole
// sequence runs inside one call on the UI thread.
inline constexpr std::uint32_t kRepeatLimit = 1000;
inline constexpr std::uint32_t kStepsLimit = 10000;

template <class Payload>
NativeEvent native_event(std::uint8_t kind, Payload payload) {
  return NativeEvent{kind, orv_core::tree::AnyValue::of(std::move(payload))};
}
inline NativeEvent native_event(std::uint8_t kind) { return NativeEvent{kind, {}}; }

// Hands the event to the node's handlers and lets the backend catch up.
void deliver(NodeId node, NativeEvent event);
// To no node: the window-wide events (the pointer kind).
void deliver_to_window(NativeEvent event);

// Gives `node`, element `id`'s, the keyboard focus, as a pointer press on it
// or typing into it does, so that an element being edited gives the focus
// up first and commits what was typed. A tap takes it only from another
// element; typing also when nothing holds it. Nothing when `node` holds it
// already. Answers the element's node after the move, which the application
// may have rebuilt in answer to it, or the retryable "no element {}" when it
// removed the element: the step's own input never reached it.
enum class FocusFrom { another_element, anywhere };
std::expected<NodeId, StepOutcome> move_focus_to(NodeId node, std::string_view id, FocusFrom from);

// `at`, or the centre of the node's laid-out frame ((0, 0) without one).
Point point_in_element(NodeId node, const std::optional<orv_script_protocol::Point>& at);
// The retryable "ui transitions still settling" while anything animates.
std::optional<StepOutcome> settle_check();
// For a step told to skip an absent element: once settled, success where the
// element is absent; none where the step goes on.
std::optional<StepOutcome> skip_if_absent(bool if_present, std::string_view id);

// The node's value record, or the retryable "no element {}" / "element vanished".
std::expected<orv_core::tree::NodeValues, StepOutcome> read_element_state(std::string_view id);
// Resolves `id`, delivers, drains; the retryable "no element {}" drops the event.
std::optional<StepOutcome> send_event_to_element(std::string_view id, NativeEvent event);
std::optional<std::string> element_kind(NodeId node);

// `n` of a gesture's `steps` (absent 4, 0 read as 1), or the final failure
// "{op}: steps above 10000".
std::expected<std::uint32_t, StepOutcome> step_count(std::string_view op,
                                                     const std::optional<std::uint32_t>& steps);

// Holds the step modifiers for the lifetime of one step's events: set when
// `names` is not empty, cleared on every way out, a throwing handler's too.
class StepModifierScope {
 public:
  explicit StepModifierScope(std::span<const std::string> names);
  ~StepModifierScope();
  StepModifierScope(const StepModifierScope&) = delete;
  StepModifierScope& operator=(const StepModifierScope&) = delete;
};

}  // namespace orv_script::input
