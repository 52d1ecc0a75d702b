// assert_native: what the native control exposes to the accessibility
// layer (text, number, checked, enabled, visible) against what the step
// expects. Enabled is checked in the framework's own view first.

#include <fmt/format.h>

#include <cmath>

#include "lib/native_access.hpp"
#include "lib/number_text.hpp"
#include "lib/step_cases.hpp"
#include "lib/steps/unread.hpp"
#include "orv/localization/lookup.hpp"

namespace orv_script::cases {
namespace {

using orv_localization::strip_bidi_isolates;

// Compares what a native control reports to the accessibility layer with the states a step asks
// for. The framework's own enabled flag is checked first, and a difference there ends the step.
// After that one shared lambda sorts each requested state into a list of mismatches or an Unread
// collector. Mismatches win: the collector's outcome is returned only when that list is empty.
std::string flag_text(bool value) { return value ? "true" : "false"; }

}  // namespace

StepOutcome run(const steps::AssertNative& step, std::uint32_t) {
  const auto node = tree_access::resolve_element(step.id);
  if (!node) return node.error();
  // A node without a description gets a default one, so the step carries on to the comparisons
  // instead of failing here.
  const orv_core::AccessibilityDescription native =
      tree_access::read_accessibility(*node).value_or(orv_core::AccessibilityDescription{});
  if (step.enabled) {
    const auto state = tree_access::read_element_state(step.id);
    if (!state) return state.error();
    if (state->enabled != *step.enabled)
      return failure_outcome(fmt::format("{}: Orv has enabled={}, expected {}", string_literal(step.id),
                                         state->enabled, *step.enabled),
                             true);
  }

  std::vector<std::string> mismatches;
  Unread unread;
  // Each state: nothing when not asked for, unread when not reported.
  auto compare = [&](const char* name, const auto& reported, const auto& expected, auto show, auto equal) {
    if (!expected) return;
    if (!reported) return unread.add(name);
    if (!equal(*reported, *expected))
      mismatches.push_back(fmt::format("native {} {} ≠ expected {}", name, show(*reported), show(*expected)));
  };
  auto same = [](const auto& a, const auto& b) { return a == b; };
  // Bidi isolates are stripped for the comparison only; a mismatch message shows both texts as
  // they were.
  compare(
      "text", native.text, step.text, [](const std::string& t) { return string_literal(t); },
      [](const std::string& a, const std::string& b) { return strip_bidi_isolates(a) == strip_bidi_isolates(b); });
  // The tolerance is 0.1% of the expected size but at least 0.001: expecting 250 accepts a
  // difference of 0.25, expecting 0 one of 0.001.
  compare("number", native.number, step.number, plain_number, [](double reported, double expected) {
    return std::abs(reported - expected) <= std::max(std::abs(expected), 1.0) * 0.001;
  });
  compare("checked", native.checked, step.checked, flag_text, same);
  compare("enabled", native.enabled, step.enabled, flag_text, same);
  compare("visible", native.visible, step.visible, flag_text, same);

  if (!mismatches.empty()) return failure_outcome(mismatch_message(string_literal(step.id), mismatches), true);
  return unread.outcome();
}

}  // namespace orv_script::cases
