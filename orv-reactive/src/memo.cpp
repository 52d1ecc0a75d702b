// Lazy memos: computed on first read, recomputed only when read after a
// source changed, and a recomputed value equal to the old one is no change.

#include <optional>

#include "orv/base/scope_guard.hpp"
#include "orv/reactive/runtime.hpp"
#include "run_observer.hpp"

namespace orv_reactive {

ReactiveId Runtime::create_memo(NodeCode computation,
                                const SourceLocation& location) {
  ReactiveId id = create_node(NodeKind::memo, current_scope_, location);
  ReactiveNode& node = nodes_.at(id.index);
  node.code = std::move(computation);
  node.state = NodeState::dirty;
  return id;
}

// The equality test and the old value's destructor are user code: the
// caller's `InUse` holds the node in place across them. The memo is clean
// before they run, so a read from them answers the old value instead of
// computing again. A plain value was stored by the compute step already.
[[gnu::always_inline]] inline void Runtime::store_memo_value(ReactiveNode& node, StepResult computed) {
  const std::uint64_t now = clock_;
  node.last_run = now;
  node.state = NodeState::clean;
  node.stale = false;
  if (computed == StepResult::kept) {
    computed = node.code(MemoStep::store, node.value);
    if (node.removed) return;
  }
  if (computed != StepResult::changed) return;
  node.changed_at = now;
  ++clock_;
}

void Runtime::compute_memo(ReactiveNode& node) {
  if (!node.code) return;
  InUse in_use(*this, node);
  // None when the computation did not run (its owner is gone).
  std::optional<StepResult> computed;
  if (run_observer(node, [&] { computed = node.code(MemoStep::compute, node.value); }) && computed)
    store_memo_value(node, *computed);
}

// A memo in state check first refreshes every source, even after a change
// was seen, so that all of them are current when it computes. The walk down a
// chain of memos in check keeps its frames on `check_stack_` instead of the
// call stack: a long chain would otherwise recurse once per memo. Each frame
// holds its memo in place, so the walk keeps pointers across the computes it
// sets off; a memo disposed meanwhile is only skipped. A finished frame tells
// its parent whether it changed. A compute may itself refresh memos: those
// frames go above the ones of this call.
void Runtime::refresh_memo(ReactiveId id) {
  if (ReactiveNode* node = nodes_.get(id)) refresh_memo(*node);
}

void Runtime::refresh_memo(ReactiveNode& node) {
  if (!needs_refresh(node)) return;
  if (node.state != NodeState::check) {
    compute_memo(node);
    return;
  }
  const std::size_t base = check_stack_.size();
  orv::ScopeExit unwind([&] { drop_check_frames(base); });
  push_check_frame(node);
  while (check_stack_.size() > base) {
    // An index, not a reference: computes may grow the stack.
    const std::size_t top = check_stack_.size() - 1;
    ReactiveNode& memo = *check_stack_[top].node;
    bool descended = false;
    while (!memo.removed && check_stack_[top].next < memo.sources.size()) {
      ReactiveNode* source = memo.sources[check_stack_[top].next++].node;
      if (needs_refresh(*source)) {
        if (source->state == NodeState::check) {
          push_check_frame(*source);
          descended = true;
          break;
        }
        InUse hold(*this, *source);
        compute_memo(*source);
        if (source->removed) continue;
      }
      if (source->changed_at > memo.last_run) check_stack_[top].changed = true;
    }
    if (descended) continue;
    // Every source is current: this memo is done checking.
    const CheckFrame done = check_stack_.back();
    check_stack_.pop_back();
    if (!memo.removed) {
      if (done.changed)
        compute_memo(memo);
      else
        memo.state = NodeState::clean;
      if (check_stack_.size() > base && !memo.removed) {
        CheckFrame& parent = check_stack_.back();
        if (memo.changed_at > parent.node->last_run) parent.changed = true;
      }
    }
    drop_hold(memo);
  }
}

void Runtime::drop_check_frames(std::size_t base) {
  while (check_stack_.size() > base) {
    const CheckFrame frame = check_stack_.back();
    check_stack_.pop_back();
    drop_hold(*frame.node);
  }
}

}  // namespace orv_reactive
