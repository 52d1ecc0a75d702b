// Values of input pieces changed by the events their native controls
// deliver, so the pieces' handlers write their signals as for a user's
// change. Nothing here writes a node property directly.

#include <fmt/format.h>

#include "lib/step_cases.hpp"
#include "lib/steps/input_cases.hpp"
#include "lib/steps/input_support.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/script/tree_access.hpp"

namespace orv_script::cases {
namespace {

namespace kind = orv_core::tree::event_kind;
using input::native_event;
using input::send_event_to_element;

StepOutcome outcome_of(std::optional<StepOutcome> failed) {
  return failed ? std::move(*failed) : success_outcome();
}

}  // namespace

StepOutcome run(const steps::SetValue& step, std::uint32_t) {
  if (auto failed = send_event_to_element(step.id, native_event(kind::value_changed, step.value))) return *failed;
  // Resolved again: the first event may have rebuilt the node.
  return outcome_of(send_event_to_element(step.id, native_event(kind::value_committed, step.value)));
}

StepOutcome run(const steps::Toggle& step, std::uint32_t) {
  bool on = false;
  if (step.value) {
    on = *step.value;
  } else {
    const auto state = input::read_element_state(step.id);
    if (!state) return state.error();
    on = state->state == 0;
  }
  return outcome_of(send_event_to_element(step.id, native_event(kind::toggled, std::uint8_t{on})));
}

StepOutcome run(const steps::Activate& step, std::uint32_t) {
  // A list names the activated row by its items as its effects last left
  // them: writes the application made before this step must reach it first.
  drain();
  return outcome_of(
      send_event_to_element(step.id, native_event(kind::activated, static_cast<std::uint64_t>(step.index))));
}

StepOutcome run(const steps::Select& step, std::uint32_t) {
  if (std::optional<StepOutcome> skipped = input::skip_if_absent(step.if_present, step.id)) return *skipped;
  if (const std::expected<NodeId, StepOutcome> node = tree_access::resolve_element(step.id); !node)
    return node.error();
  const auto state = input::read_element_state(step.id);
  if (!state) return state.error();
  // That read ran the application's pending effects, which may have built
  // the element anew: its kind is that of the node carrying the id now.
  const std::expected<NodeId, StepOutcome> node = tree_access::resolve_element(step.id);
  if (!node) return node.error();
  const std::size_t options = state->options.size();
  if (input::element_kind(*node) == "orv.picker" &&
      (step.index < 0 || static_cast<std::uint64_t>(step.index) >= options))
    return failure_outcome(
        fmt::format("select {}: index {} is out of range for {} options", string_literal(step.id), step.index, options),
        false);
  return outcome_of(send_event_to_element(step.id, native_event(kind::selected, step.index)));
}

}  // namespace orv_script::cases
