// Lazy memos: computed on first read, recomputed only when read after a
// source changed, and a recomputed value equal to the old one is no change.

#include <algorithm>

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
// caller's hold keeps the node in place across them. The memo is clean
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
// computes once per memo it finds changed. A memo whose owner is gone
// computes nothing and keeps its state and stamps (its sources are unlinked).
[[gnu::always_inline]] inline void Runtime::compute_memo(const Surroundings& around, ReactiveNode& node) {
  if (!node.code) return;
  StepResult computed = StepResult::unchanged;
  const bool ran = node.owned;
  if (run_observer_within<false>(around, node, [&] { computed = node.code(MemoStep::compute, node.value); }) && ran)
    store_memo_value(node, computed);
}

// A memo in state check first refreshes every source, even after a change
// was seen, so that all of them are current when it computes. The walk down a
// chain of memos keeps its frames on `check_stack_` instead of the call
// stack: a long chain would otherwise recurse once per memo. Each frame holds
// its memo in place, so the walk keeps pointers across the computes it sets
// off, and a memo computes while its frame still holds it; a memo disposed
// meanwhile is only skipped. A finished frame tells its parent whether it
// changed. A compute may itself refresh memos: those frames go above the ones
// of this call and are gone again when it returns.
void Runtime::refresh_memo(ReactiveId id) {
  if (ReactiveNode* node = nodes_.get(id)) refresh_memo(*node);
}

// The refresh runs code, which may dispose the memo: the read that follows
// looks it up again.
ValueCell* Runtime::look_up_and_read_memo(ReactiveId id) {
  if (ReactiveNode* node = nodes_.get(id); node && needs_refresh(*node)) refresh_memo(*node);
  return look_up_and_read(id);
}

void Runtime::refresh_memo(ReactiveNode& node) {
  if (!needs_refresh(node)) return;
  // This call's frames are `check_stack_[base..]`; the top one's scan
  // position and finding are kept in locals and stored only when the walk
  // goes down from it. The depth is stored at every change, so that code run
  // by a compute or a release finds it current; the top frame is found again
  // after such code, which may have moved the frames.
  const std::uint32_t base = check_depth_;
  std::uint32_t depth = base;
  // Every compute of the walk puts back what the walk started with.
  const Surroundings around = surroundings();
  try {
    ReactiveNode* memo = &node;
    CheckFrame* top = push_check_frame(*memo, depth);
    std::uint32_t next = memo->state == NodeState::check ? 0 : kComputeAtOnce;
    bool changed = next == kComputeAtOnce;
    for (;;) {
      // No code runs during the scan, and a removed memo has no sources left.
      const LinkList& sources = memo->sources;
      const std::uint64_t last_run = memo->last_run;
      ReactiveNode* unchecked = nullptr;
      for (const std::uint32_t size = sources.size(); next < size;) {
        ReactiveNode& source = *sources[next++].node;
        if (needs_refresh(source)) {
          unchecked = &source;
          break;
        }
        changed |= source.changed_at > last_run;
      }
      if (unchecked) {
        top->next = next;
        top->changed = changed;
        top = push_check_frame(*unchecked, depth);
        memo = unchecked;
        next = memo->state == NodeState::check ? 0 : kComputeAtOnce;
        changed = next == kComputeAtOnce;
        continue;
      }
      // Every source is current: compute if one changed.
      if (!memo->removed) {
        if (changed) {
          compute_memo(around, *memo);
          top = check_stack_.data() + depth - 1;
        } else {
          memo->state = NodeState::clean;
        }
      }
      ReactiveNode& done = *memo;
      check_depth_ = --depth;
      if (depth == base) {
        drop_hold(done);
        return;
      }
      const bool done_changed = !done.removed && done.changed_at > top[-1].node->last_run;
      if (--done.in_use == 0 && done.removed) [[unlikely]] {
        release_removed(done);
        top = check_stack_.data() + depth;
      }
      --top;
      memo = top->node;
      next = top->next;
      changed = top->changed || done_changed;
    }
  } catch (...) {
    drop_check_frames(base);
    throw;
  }
}

void Runtime::grow_check_stack() {
  check_stack_.resize(std::max<std::size_t>(1, check_stack_.size() * 2));
  check_room_ = static_cast<std::uint32_t>(check_stack_.size());
}

void Runtime::drop_check_frames(std::uint32_t base) {
  while (check_depth_ > base) drop_hold(*check_stack_[--check_depth_].node);
}

}  // namespace orv_reactive
