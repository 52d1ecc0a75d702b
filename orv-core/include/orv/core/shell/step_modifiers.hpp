#pragma once
// The keyboard modifiers that automation's synthesized pointer input holds
// down: set around a step's events, cleared when the step ends. Kept in the
// thread's CoreState; nothing in the shell reads it yet.

#include <cstdint>

namespace orv_core::shell {

struct StepModifiers {
  bool active = false;
  std::uint8_t modifiers = 0;  // shift 1, primary 2, alt 4, control 8
  friend bool operator==(const StepModifiers&, const StepModifiers&) = default;
};

void set_step_modifiers(bool active, std::uint8_t modifiers);
StepModifiers step_modifiers();

}  // namespace orv_core::shell
