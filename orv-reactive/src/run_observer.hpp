#pragma once
// The one way memos and effects run their code, shared by both.

#include "orv/base/scope_guard.hpp"
#include "orv/reactive/runtime.hpp"

namespace orv_reactive {

// Runs `body` with `node` (named `id`) observing and its owner current. The
// sources of the last run that this run does not read are unlinked
// afterwards, also when the body faults, and then `after` gets the node (null
// when the body removed it); an owner that is gone runs nothing and unlinks
// them all. `node` is used only before the body runs: the body may move it.
template <class F, class After>
void Runtime::run_observer(ReactiveId id, ReactiveNode& node, F&& body, After&& after) {
  ReactiveId owner = node.owner;
  node.tracked = 0;
  orv::ScopeExit finish([&] { after(end_tracking(id)); });
  if (!scopes_.contains(owner)) return;
  orv::Restore<ReactiveId> scope(current_scope_, owner);
  ObserverGuard observer(*this, id);
  body();
}

}  // namespace orv_reactive
