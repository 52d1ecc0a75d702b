/*
 * Plain functions that forward node, capability and reactive queries to the shell and the current
 * runtime.
 */
#include "orv/pieces/runtime_access.hpp"

#include "orv/core/shell/node_wrappers.hpp"
#include "orv/core/shell/wrappers.hpp"

namespace orv_pieces {

namespace shell = orv_core::shell;

std::optional<NodeId> first_child_node(NodeId node) { return shell::tree_first_child(node); }

NodeId node_redirect(NodeId node) { return shell::tree_identity_target(node); }

Support backend_capability_by_ref(const Cap& cap) { return shell::backend_capability_by_ref(cap); }

// Unsupported becomes Noted, so callers never see Unsupported for a stepper; other answers pass
// unchanged.
Support stepper_support() {
  const Support answer = shell::backend_capability(Cap::Stepper);
  return answer == Support::Unsupported ? Support::Noted : answer;
}

orv_reactive::Runtime& reactive_runtime_get() { return orv_reactive::Runtime::current(); }

orv_core::shell::CoreState& core_tree_state_get() { return shell::core_state(); }

// Pops whichever observer is on top, so calls must match earlier pushes in nesting order.
void observer_scope_end() { orv_reactive::Runtime::current().pop_observer(); }

void owner_restore(orv_reactive::Scope saved) {
  orv_reactive::Runtime::current().current_scope_slot() = saved.id();
}

}  // namespace orv_pieces
