#pragma once
// Calls into the thread's installed tree from the shell modules that reach
// it (menus, toolbar, autodrive, extensions): borrow the tree slot for one
// operation, release it, then run the calls deferred meanwhile.

#include <optional>
#include <type_traits>
#include <utility>

#include "orv/base/panic.hpp"
#include "orv/core/shell/core_state.hpp"
#include "orv/core/shell/main_tasks.hpp"
#include "orv/core/tree/node_ops.hpp"

namespace orv_core::shell {

inline constexpr const char* kNoTreeInstalled = "orv: no tree installed on this thread";

// Stops with "no tree installed" when the slot is empty and with the borrow
// fault when a tree operation is already running on this thread.
template <class F>
decltype(auto) call_installed_tree(F&& operation) {
  using Result = std::invoke_result_t<F, tree::NodeOps&>;
  CoreState& state = core_state();
  auto run = [&]() -> Result {
    auto slot = state.tree.borrow_mut("orv: the tree is already borrowed on this thread");
    if (slot->tree == nullptr) orv::panic(kNoTreeInstalled);
    return std::forward<F>(operation)(*slot->tree);
  };
  if constexpr (std::is_void_v<Result>) {
    run();
    run_deferred_calls();
  } else {
    Result result = run();
    run_deferred_calls();
    return result;
  }
}

// True when a tree is installed and no tree operation is running.
inline bool installed_tree_free() {
  CoreState& state = core_state();
  auto slot = state.tree.try_borrow();
  return slot && (*slot)->tree != nullptr;
}

}  // namespace orv_core::shell
