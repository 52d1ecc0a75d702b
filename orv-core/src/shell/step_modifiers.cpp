/*
 * Keeps one active flag with its modifiers in the core state; each set replaces both, and readers
 * get a copy.
 */
#include "orv/core/shell/step_modifiers.hpp"

#include "orv/core/shell/core_state.hpp"

namespace orv_core::shell {

void set_step_modifiers(bool active, std::uint8_t modifiers) {
  core_state().step_modifiers = StepModifiers{active, modifiers};
}

StepModifiers step_modifiers() { return core_state().step_modifiers; }

}  // namespace orv_core::shell
