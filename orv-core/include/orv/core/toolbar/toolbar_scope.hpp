#pragma once
// The stack of open toolbar scopes. While a navigation or toolbar piece
// builds its subtree it opens a scope naming its node, its window and the
// toolbar description it provides; registrations and the toolbar pieces read
// the innermost scope. Opening goes through ToolbarScopeGuard, so a fault
// while the content builds cannot leave a stale scope on the stack.

#include <cstdint>
#include <memory>
#include <utility>

#include "orv/core/toolbar/toolbar_model.hpp"

namespace orv_core::toolbar {

// The style of a scope that carries no toolbar description.
inline constexpr std::uint8_t kNoToolbarDescription = 255;

struct ToolbarScope {
  NodeId node;
  NodeId window;  // current_window() when the scope was opened
  std::shared_ptr<const ToolbarItems> items;
  Showing showing;
  std::uint8_t style = kNoToolbarDescription;
};

void toolbar_scope_push(ToolbarScope scope);
// Removes the innermost scope; nothing on an empty stack.
void toolbar_scope_pop();

// (true, the innermost scope's node), or (false, current_window()).
std::pair<bool, NodeId> toolbar_scope_node();
NodeId toolbar_scope_window();
std::shared_ptr<const ToolbarItems> toolbar_scope_items();
Showing toolbar_scope_showing();
// 0 when the stack is empty.
std::uint8_t toolbar_scope_style();

// Pushes on construction and pops on destruction, also on unwind.
class ToolbarScopeGuard {
 public:
  explicit ToolbarScopeGuard(ToolbarScope scope) { toolbar_scope_push(std::move(scope)); }
  ~ToolbarScopeGuard() { toolbar_scope_pop(); }
  ToolbarScopeGuard(const ToolbarScopeGuard&) = delete;
  ToolbarScopeGuard& operator=(const ToolbarScopeGuard&) = delete;
};

}  // namespace orv_core::toolbar
