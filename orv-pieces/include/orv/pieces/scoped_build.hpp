#pragma once
// Builds under a scope made for them that nothing records until the build
// returns (a list or tree cell's content, a context menu): a build that
// faults must take that scope with it, or what it made before the fault
// lives on, its effects acting on nodes that are gone, for as long as the
// scope's parent lives.

#include <utility>

#include "orv/reactive/scope.hpp"

namespace orv_pieces {

// Runs `build` with `scope` current; when it faults, disposes `scope`
// before the fault goes on.
template <class Build>
decltype(auto) with_scope_or_dispose(orv_reactive::Scope scope, Build&& build) {
  try {
    return orv_reactive::with_scope(scope, std::forward<Build>(build));
  } catch (...) {
    scope.dispose();
    throw;
  }
}

}  // namespace orv_pieces
