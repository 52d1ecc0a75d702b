#pragma once
// How pieces reach the installed tree and the thread's runtimes. Each tree
// call takes the tree for that one operation, then lets the shell catch up
// (pump the events the backend queued, run the deferred calls) before the
// piece goes on, so handlers the pump runs may use the tree again.

#include <optional>

#include "orv/core/backend/capability.hpp"
#include "orv/core/shell/core_state.hpp"
#include "orv/core/tree/node_id.hpp"
#include "orv/reactive/runtime.hpp"
#include "orv/reactive/scope.hpp"

namespace orv_pieces {

using orv_core::Cap;
using orv_core::Support;
using orv_core::tree::NodeId;

std::optional<NodeId> first_child_node(NodeId node);
// The node `node` redirects to while that one lives, else `node` itself.
NodeId node_redirect(NodeId node);
Support backend_capability_by_ref(const Cap& cap);
// The backend's stepper answer with "unsupported" read as "limited": a
// stepper that leaves the choice to the backend goes native only on 0.
Support stepper_support();

orv_reactive::Runtime& reactive_runtime_get();
orv_core::shell::CoreState& core_tree_state_get();
// Ends an untracked section or a tracked run begun by pushing an observer;
// nothing with an empty stack.
void observer_scope_end();
// Makes `saved` the current owner again after code ran under another.
void owner_restore(orv_reactive::Scope saved);

}  // namespace orv_pieces
