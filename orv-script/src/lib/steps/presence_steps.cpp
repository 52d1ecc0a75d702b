// What the tree shows of one element: present, absent, hidden, its text and
// its value. Every failure is retryable, so each assertion waits for its
// condition until the step's deadline.

#include <fmt/format.h>

#include <cmath>

#include "lib/localized_step_text.hpp"
#include "lib/native_access.hpp"
#include "lib/number_text.hpp"
#include "lib/step_cases.hpp"
#include "orv/json/writer.hpp"
#include "orv/localization/lookup.hpp"

namespace orv_script::cases {
namespace {

using orv_localization::strip_bidi_isolates;

bool has_area(const std::optional<tree_access::Rect>& frame) { return frame && frame->width > 0 && frame->height > 0; }

// Whether the node's state equals a JSON value of the step: a string its
// text, a number its value within 0.5, a bool its flag; nothing else ever.
bool value_matches(const orv_json::Value& expected, const tree_access::NodeState& state) {
  if (const orv_json::String* text = expected.as_string())
    return strip_bidi_isolates(state.text) == strip_bidi_isolates(text->view());
  if (expected.is_number()) return std::abs(*expected.as_double() - state.value) < 0.5;
  if (expected.is_bool()) return *expected.as_bool() == state.flag;
  return false;
}

// The node's text as a failure shows it. A secure field's text is a secret,
// and failures reach the driver's logs; it is shown as the recorder writes it.
std::string shown_text(const tree_access::NodeState& state, std::string_view text) {
  return state.secure ? std::string("<redacted>") : string_literal(text);
}

}  // namespace

StepOutcome run(const steps::AssertVisible& step, std::uint32_t) {
  const auto node = tree_access::visible_frame_check(step.id);
  return node ? success_outcome() : node.error();
}

StepOutcome run(const steps::AssertMissing& step, std::uint32_t) {
  if (!tree_access::find_by_element_id(step.id)) return success_outcome();
  return failure_outcome(fmt::format("element {} is present", string_literal(step.id)), true);
}

StepOutcome run(const steps::AssertHidden& step, std::uint32_t) {
  const std::optional<tree_access::NodeId> node = tree_access::find_by_element_id(step.id);
  if (!node) return success_outcome();
  const bool empty = !has_area(tree_access::frame(*node));
  // Read in every case: the read is one of the tree operations a script
  // waits on.
  const std::optional<orv_core::AccessibilityDescription> description = tree_access::read_accessibility(*node);
  const bool reported_invisible = description && description->described && description->visible == false;
  if (empty || reported_invisible) return success_outcome();
  return failure_outcome(fmt::format("element {} is shown", string_literal(step.id)), true);
}

StepOutcome run(const steps::AssertText& step, std::uint32_t) {
  const auto state = tree_access::read_element_state(step.id);
  if (!state) return state.error();
  const std::string actual = strip_bidi_isolates(state->text);
  const std::string expected =
      strip_bidi_isolates(step.key ? localized_step_text(*step.key, step.args) : step.text.value_or(std::string()));
  if (actual == expected) return success_outcome();
  return failure_outcome(fmt::format("{}: expected {}, found {}", string_literal(step.id),
                                     string_literal(expected), shown_text(*state, actual)),
                         true);
}

StepOutcome run(const steps::AssertValue& step, std::uint32_t) {
  const auto state = tree_access::read_element_state(step.id);
  if (!state) return state.error();
  if (value_matches(step.value, *state)) return success_outcome();
  return failure_outcome(fmt::format("{}: expected {}, probe text={} value={} flag={}", string_literal(step.id),
                                     orv_json::to_json(step.value).value_or("null"), shown_text(*state, state->text),
                                     plain_number(state->value), state->flag),
                         true);
}

}  // namespace orv_script::cases
