#pragma once
// The one way memos and effects run their code, shared by both.

#include "orv/base/scope_guard.hpp"
#include "orv/reactive/runtime.hpp"

namespace orv_reactive {

// Runs `body` with `id` observing and `owner` current. The sources of the
// last run that this run does not read are unlinked afterwards, also when the
// body faults; an owner that is gone runs nothing and unlinks them all.
template <class F>
void Runtime::run_observer(ReactiveId id, ReactiveId owner, F&& body) {
  begin_tracking(id);
  orv::ScopeExit unlink_unread([&] { end_tracking(id); });
  if (!scopes_.contains(owner)) return;
  orv::Restore<ReactiveId> scope(current_scope_, owner);
  ObserverGuard observer(*this, id);
  body();
}

}  // namespace orv_reactive
