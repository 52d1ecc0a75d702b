/*
 * Keeps the thread's stack of toolbar scopes, where the innermost scope answers each query.
 * Callers must pair pushes with pops. toolbar_register takes its window from here. With the stack
 * empty, the node and window queries fall back to current_window, and the others give null or 0.
 */
#include "orv/core/toolbar/toolbar_scope.hpp"

#include "toolbar_state.hpp"

namespace orv_core::toolbar {

using detail::state;

void toolbar_scope_push(ToolbarScope scope) {
  state().scopes.borrow_mut("toolbar scope stack already borrowed")->push_back(std::move(scope));
}

void toolbar_scope_pop() {
  ToolbarScope popped;
  {
    auto scopes = state().scopes.borrow_mut("toolbar scope stack already borrowed");
    // A pop on an empty stack is ignored.
    if (scopes->empty()) return;
    popped = std::move(scopes->back());
    scopes->pop_back();
  }
  // The stack's references to the item list and the callable are released
  // here, with the stack free.
}

// The flag tells an open scope from the fallback. current_window is called after the borrow ends,
// since it may call the backend.
std::pair<bool, NodeId> toolbar_scope_node() {
  {
    auto scopes = state().scopes.borrow();
    if (!scopes->empty()) return {true, scopes->back().node};
  }
  return {false, current_window()};
}

NodeId toolbar_scope_window() {
  {
    auto scopes = state().scopes.borrow();
    if (!scopes->empty()) return scopes->back().window;
  }
  return current_window();
}

std::shared_ptr<const ToolbarItems> toolbar_scope_items() {
  auto scopes = state().scopes.borrow();
  return scopes->empty() ? nullptr : scopes->back().items;
}

Showing toolbar_scope_showing() {
  auto scopes = state().scopes.borrow();
  return scopes->empty() ? nullptr : scopes->back().showing;
}

std::uint8_t toolbar_scope_style() {
  auto scopes = state().scopes.borrow();
  return scopes->empty() ? 0 : scopes->back().style;
}

}  // namespace orv_core::toolbar
