#pragma once
// The only way above the element tree reaches the thread's installed tree.
// A wrapper takes the tree for one operation (or a short sequence that must
// see one consistent tree), gives it back, and then lets the shell catch up
// with what the backend reported meanwhile: the event pump when an event is
// pending, and always the deferred calls.
//
//   with_tree / backend_call           fault without a free, installed tree
//   try_with_tree / try_backend_call   answer "nothing done" instead
//
// Only the backend_call forms catch up; code that uses with_tree directly
// calls after_backend_call itself.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "orv/base/panic.hpp"
#include "orv/core/shell/core_state.hpp"
#include "orv/core/tree/node_ops.hpp"

namespace orv_core::tree {
class Tree;
}  // namespace orv_core::tree

namespace orv_core::shell {

inline constexpr std::string_view kNoTree = "orv: no tree installed on this thread";
inline constexpr std::string_view kTreeInUse =
    "orv: the tree is already in use (a tree operation called a tree wrapper)";

// Pumps when an event is pending (the flag is cleared first), then runs the
// deferred calls.
void after_backend_call();

template <class Op>
decltype(auto) with_tree(Op&& op) {
  CoreState& state = core_state();
  auto slot = state.tree.borrow_mut(kTreeInUse);
  if (!slot->tree) orv::panic(std::string(kNoTree));
  // The borrow ends however the operation ends, so a fault contained further
  // up never leaves the tree taken.
  return std::forward<Op>(op)(*slot->tree);
}

template <class Op>
using TryResult = std::conditional_t<std::is_void_v<std::invoke_result_t<Op&, tree::NodeOps&>>,
                                     bool, std::optional<std::invoke_result_t<Op&, tree::NodeOps&>>>;

template <class Op>
TryResult<Op> try_with_tree(Op&& op) {
  using R = std::invoke_result_t<Op&, tree::NodeOps&>;
  CoreState& state = core_state();
  auto slot = state.tree.try_borrow_mut();
  if (!slot || !(*slot)->tree) return TryResult<Op>{};
  if constexpr (std::is_void_v<R>) {
    op(*(*slot)->tree);
    return true;
  } else {
    return TryResult<Op>(op(*(*slot)->tree));
  }
}

template <class Op>
decltype(auto) backend_call(Op&& op) {
  using R = std::invoke_result_t<Op&, tree::NodeOps&>;
  if constexpr (std::is_void_v<R>) {
    with_tree(std::forward<Op>(op));
    after_backend_call();
  } else {
    R result = with_tree(std::forward<Op>(op));
    after_backend_call();
    return result;
  }
}

template <class Op>
TryResult<Op> try_backend_call(Op&& op) {
  TryResult<Op> result = try_with_tree(std::forward<Op>(op));
  if (result) after_backend_call();
  return result;
}

// Installs a new tree: prepares the navigation state for it, stores it
// (destroying the one it replaces; faults while the tree is in use), then
// reads the system appearance, the theme and the canvas export support
// through it. An empty slot only takes the installed tree down.
void install_tree_slot(TreeSlot tree);

template <class T>
  requires std::is_base_of_v<tree::NodeOps, T>
void install_tree(std::unique_ptr<T> tree) {
  install_tree_slot(TreeSlot{tree.release(), [](tree::NodeOps* old) { delete static_cast<T*>(old); }});
}

// Lets the tree report focus changes and removed nodes to the shell's state.
void connect_tree_to_shell(tree::Tree& tree);

// True when a tree is installed or in use; false when none is, or when the
// thread's shell state is gone.
bool tree_installed();

}  // namespace orv_core::shell
