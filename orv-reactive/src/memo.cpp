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

// The caller holds the node in use. Forced inline into the check walk, which
// computes once per memo it finds changed.
[[gnu::always_inline]] inline void Runtime::compute_memo(ReactiveNode& node) {
  if (!node.code) return;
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
// sets off, and a memo computes while its frame still holds it; a memo
// disposed meanwhile is only skipped. A finished frame tells its parent
// whether it changed. A compute may itself refresh memos: those frames go
// above the ones of this call and are gone again when it returns.
void Runtime::refresh_memo(ReactiveId id) {
  if (ReactiveNode* node = nodes_.get(id)) refresh_memo(*node);
}

void Runtime::refresh_memo(ReactiveNode& node) {
  if (!needs_refresh(node)) return;
  if (node.state != NodeState::check) {
    InUse in_use(*this, node);
    compute_memo(node);
    return;
  }
  // This call's frames are `check_stack_[base..top]`.
  const std::size_t base = check_stack_.size();
  orv::ScopeExit unwind([&] { drop_check_frames(base); });
  push_check_frame(node);
  for (std::size_t top = base;;) {
    CheckFrame* frame = &check_stack_[top];
    ReactiveNode& memo = *frame->node;
    const LinkList& sources = memo.sources;
    ReactiveNode* unchecked = nullptr;
    while (!memo.removed && frame->next < sources.size()) {
      ReactiveNode& source = *sources[frame->next++].node;
      if (needs_refresh(source)) {
        if (source.state == NodeState::check) {
          unchecked = &source;
          break;
        }
        InUse hold(*this, source);
        compute_memo(source);
        // Computes may grow the stack and move its frames.
        frame = &check_stack_[top];
        if (source.removed) continue;
      }
      if (source.changed_at > memo.last_run) frame->changed = true;
    }
    if (unchecked) {
      push_check_frame(*unchecked);
      ++top;
      continue;
    }
    // Every source is current: this memo is done checking.
    if (!memo.removed) {
      if (frame->changed)
        compute_memo(memo);
      else
        memo.state = NodeState::clean;
    }
    check_stack_.pop_back();
    const bool last = top == base;
    if (!last && !memo.removed && memo.changed_at > check_stack_[top - 1].node->last_run)
      check_stack_[top - 1].changed = true;
    drop_hold(memo);
    if (last) return;
    --top;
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
