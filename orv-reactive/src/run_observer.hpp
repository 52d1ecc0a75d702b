#pragma once
// The one way memos and effects run their code, shared by both.

#include "orv/base/scope_guard.hpp"
#include "orv/reactive/runtime.hpp"

namespace orv_reactive {

class Runtime::InUse {
 public:
  InUse(Runtime& runtime, ReactiveNode& node) : runtime_(runtime), node_(node) { ++node_.in_use; }
  InUse(const InUse&) = delete;
  InUse& operator=(const InUse&) = delete;
  ~InUse() { runtime_.drop_hold(node_); }

 private:
  Runtime& runtime_;
  ReactiveNode& node_;
};

// Runs `body` with `node` observing and its owner current. The
// sources of the last run that this run does not read are unlinked
// afterwards, also when the body faults; an owner that is gone runs nothing
// and unlinks them all. The caller's `InUse` keeps the node in place while
// the body runs, also when the body disposes it. Forced inline: its
// bookkeeping costs less than a call of its own.
template <class F>
[[gnu::always_inline]] inline bool Runtime::run_observer(ReactiveNode& node, F&& body) {
  node.tracked = 0;
  orv::ScopeExit finish([&] {
    if (!node.removed) end_tracking(node);
  });
  if (node.owned) {
    orv::Restore<ReactiveId> scope(current_scope_, node.owner);
    observers_.push_back({kNoObserver, &node});
    orv::ScopeExit pop([&] { pop_observer_entry(node); });
    body();
  }
  return !node.removed;
}

}  // namespace orv_reactive
