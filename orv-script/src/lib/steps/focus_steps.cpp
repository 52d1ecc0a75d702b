// Keyboard focus and what assistive technology sees: giving an element's
// native control focus and waiting for the toolkit to report it, checking
// the reported focus, and auditing declared against native accessibility.

#include <fmt/format.h>

#include "lib/native_access.hpp"
#include "lib/step_cases.hpp"
#include "lib/steps/unread.hpp"

namespace orv_script::cases {
namespace {

// A focus step gives the toolkit ten checks to report the new state; the
// eleventh answers with "focused" unread instead of claiming it arrived.
// Misses count per step run (its sequence number), so one step's misses
// never shorten the next one's wait.
constexpr std::uint32_t kFocusChecks = 10;

struct FocusWait {
  std::uint32_t sequence = 0;
  std::uint32_t misses = 0;
};
FocusWait& focus_wait() {
  static FocusWait wait;  // UI thread only
  return wait;
}

constexpr std::string_view kRoleNames[] = {"None",  "Button", "Toggle", "Slider",   "TextInput", "Heading", "Image",
                                           "Meter", "Group",  "Tree",   "TreeItem", "Tab",       "TabList"};

struct Role {
  std::uint8_t code = 0;
  std::uint8_t level = 1;
};
constexpr std::uint8_t kHeading = 5;

std::string role_text(Role role) {
  if (role.code == kHeading) return fmt::format("Heading({})", role.level);
  return std::string(role.code < std::size(kRoleNames) ? kRoleNames[role.code] : kRoleNames[0]);
}

// A declared heading matches any native heading, whatever the levels.
bool roles_match(Role declared, Role native) {
  return declared.code == kHeading ? native.code == kHeading : declared.code == native.code;
}

std::optional<std::string> present_text(const std::optional<orv_spec::TextValue>& text) {
  if (!text) return std::nullopt;
  return std::string(text->view());
}
// The native side reports its name and value as plain texts: an empty one
// is shown as not reported, yet it is exactly what a control declared with
// an empty label (a decorative image) exposes.
std::optional<std::string> reported_text(const std::string& text) {
  return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

void audit(const orv_core::tree::AccessibilityRecord& record, std::vector<std::string>& issues) {
  const orv_core::AccessibilityDescription& native = record.description;
  const std::string& id = record.element_id;
  if (native.identifier != id)
    issues.push_back(
        fmt::format("{}: native identifier {} ≠ {}", id, debug_optional(native.identifier), string_literal(id)));
  const Role declared{static_cast<std::uint8_t>(record.props.role), record.props.heading_level()};
  const Role reported{native.role, std::clamp<std::uint8_t>(native.level, 1, 9)};
  if (declared.code != 0 && reported.code != 0 && !roles_match(declared, reported))
    issues.push_back(fmt::format("{}: role {} ≠ expected {}", id, role_text(reported), role_text(declared)));
  const std::optional<std::string> label = present_text(record.props.label);
  if (label && native.name != *label)
    issues.push_back(fmt::format("{}: label {} ≠ expected {}", id, debug_optional(reported_text(native.name)),
                                 string_literal(*label)));
  const std::optional<std::string> value = present_text(record.props.value);
  if (value && native.value != *value)
    issues.push_back(fmt::format("{}: value {} ≠ expected {}", id, debug_optional(reported_text(native.value)),
                                 string_literal(*value)));
}

}  // namespace

StepOutcome run(const steps::Focus& step, std::uint32_t sequence) {
  // Writes the application made before this step reach the native control
  // first: a field that gives up focus keeps what it then shows, so it must
  // show the application's latest text, not the text before it.
  drain();
  const auto node = tree_access::resolve_element(step.id);
  if (!node) return node.error();
  const bool wanted = step.focused.value_or(true);
  // Every attempt asks again: a toolkit may drop a request made too early.
  // With no native control there is nothing that could ever take focus.
  if (!tree_access::set_native_focus(*node, wanted) && wanted)
    return failure_outcome(fmt::format("{}: no native control to take focus", string_literal(step.id)), false);
  drain();
  const auto state = tree_access::read_element_state(step.id);
  if (!state) return state.error();

  FocusWait& wait = focus_wait();
  if (wait.sequence != sequence) wait = {sequence, 0};
  if (state->focused == wanted) {
    wait.misses = 0;
    return success_outcome();
  }
  if (wait.misses++ < kFocusChecks)
    return failure_outcome(
        fmt::format("{}: waiting for the toolkit to report focused={}", string_literal(step.id), wanted), true);
  wait.misses = 0;
  Unread unread;
  unread.add("focused");
  return unread.outcome();
}

StepOutcome run(const steps::AssertFocused& step, std::uint32_t) {
  const auto state = tree_access::read_element_state(step.id);
  if (!state) return state.error();
  const bool expected = step.focused.value_or(true);
  if (state->focused == expected) return success_outcome();
  return failure_outcome(
      fmt::format("{}: expected focused={}, found focused={}", string_literal(step.id), expected, state->focused),
      true);
}

StepOutcome run(const steps::A11yAudit& step, std::uint32_t) {
  std::vector<orv_core::tree::AccessibilityRecord> records = tree_access::audit_records();
  if (step.id) {
    std::erase_if(records, [&](const auto& record) { return record.element_id != *step.id; });
    if (records.empty()) return failure_outcome("a11y_audit: no element " + string_literal(*step.id), true);
  }
  std::vector<std::string> issues;
  for (const auto& record : records)
    if (record.description.described && record.description.visible != false) audit(record, issues);
  if (issues.empty()) return success_outcome();
  std::string text = "a11y_audit: ";
  for (std::size_t i = 0; i < issues.size(); ++i) text += (i ? "; " : "") + issues[i];
  return failure_outcome(std::move(text), false);
}

}  // namespace orv_script::cases
