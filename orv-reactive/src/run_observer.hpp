#pragma once
// The one way memos and effects run their code, shared by both.

#include "orv/reactive/runtime.hpp"

namespace orv_reactive {

// Runs `body` with `node` observing and its owner current, for a caller
// that knows what the run replaces (`around`): the drain runs its effects,
// and a check walk its computes, one after the other within the same
// surroundings. The sources of the last run that this run does not read are
// unlinked afterwards; a body that faults keeps them beside those it read,
// as it may have stopped before reading them, and a later write to any of
// them must still reach it. An owner that is gone runs nothing and unlinks
// them all (`owned` is `node.owned`, which callers that tested it already
// pass on as a constant). The caller's hold keeps the node in place while
// the body runs, also when the body disposes it. Forced inline: its
// bookkeeping costs less than a call of its own. The unwinding path is
// spelled out rather than left to guard objects, which would keep their
// state in memory on the common path.
//
// With `kLeave`, a run that ends alive leaves its observer and scope in
// place for the caller to put back (the drain does so once per round, since
// the next run replaces them anyway); regions its body left pushed still end
// with it.
template <bool kLeave, class F>
[[gnu::always_inline]] inline bool Runtime::run_observer_within(const Surroundings& around,
                                                                ReactiveNode& node, bool owned, F&& body) {
  node.tracked = 0;
  if (owned) [[likely]] {
    current_scope_ = node.owner;
    detail::t_observer = &node;
    try {
      body();
    } catch (...) {
      end_observing(around);
      if (!node.removed) node.tracked = node.sources.size();
      throw;
    }
    if constexpr (kLeave) {
      if (pushed_ != around.pushed) [[unlikely]]
        drop_observers_above(around.pushed);
    } else {
      end_observing(around);
    }
  }
  // One test finds both a run that left sources of its last run unread and
  // a node removed meanwhile, whose count is past every list.
  if (node.tracked != node.sources.size()) [[unlikely]] {
    if (node.removed) {
      // Releasing the node runs destructors, which must not see it observing.
      if constexpr (kLeave) end_observing(around);
      return false;
    }
    unlink_unread(node);
  }
  return true;
}

template <bool kLeave, bool kSoleHold, class F>
[[gnu::always_inline]] inline bool Runtime::run_held(const Surroundings& around, ReactiveNode& node,
                                                     bool owned, F&& body) {
  bool alive;
  try {
    alive = run_observer_within<kLeave>(around, node, owned, std::forward<F>(body));
  } catch (...) {
    drop_hold(node);
    throw;
  }
  // A node still alive is not released here, whoever else holds it. Holds
  // taken during the run have ended with it, so that a sole hold leaves
  // none, which a store tells without reading the count first.
  if (alive) [[likely]] {
    if constexpr (kSoleHold)
      node.in_use = 0;
    else
      node.in_use -= 1;
    return true;
  }
  drop_hold(node);
  return false;
}

}  // namespace orv_reactive
