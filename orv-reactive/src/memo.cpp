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

// The walk leaves the memo it computed observing and its owner current
// until the next compute replaces them (no code runs in between), and puts
// back what it started with before any other code runs: the store step of a
// value that is not plain, a release, the end of the walk. The caller holds
// the node in use; `depth` is the walk's depth, published for the code the
// compute runs. A memo whose owner is gone computes nothing and keeps its
// state and stamps (its sources are unlinked).
[[gnu::always_inline]] inline void Runtime::compute_in_walk(const Surroundings& around, ReactiveNode& node,
                                                             std::uint32_t depth) {
  if (!node.code) [[unlikely]]
    return;
  check_depth_ = depth;
  node.tracked = 0;
  if (!node.owned) [[unlikely]] {
    end_tracking(node);
    return;
  }
  current_scope_ = node.owner;
  observer_ = &node;
  StepResult computed;
  try {
    computed = node.code(MemoStep::compute, node.value);
  } catch (...) {
    end_observing(around);
    if (!node.removed) end_tracking(node);
    throw;
  }
  if (pushed_ != around.pushed) [[unlikely]]
    drop_observers_above(around.pushed);
  if (node.removed) [[unlikely]]
    return;
  end_tracking(node);
  if (computed == StepResult::kept) end_observing(around);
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
  // This call's frames are `check_stack_[base..depth)`; the top one's scan
  // position and finding are kept in locals and stored only when the walk
  // goes down from it. `check_depth_` is only brought up to `depth` before
  // code runs (a compute or a release), which may refresh memos of its own
  // above it and may move the frames: the top frame is found again after.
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
          compute_in_walk(around, *memo, depth);
          top = check_stack_.data() + depth - 1;
        } else {
          memo->state = NodeState::clean;
        }
      }
      ReactiveNode& done = *memo;
      --depth;
      if (depth == base) {
        check_depth_ = base;
        end_observing(around);
        drop_hold(done);
        return;
      }
      --top;
      const bool done_changed = !done.removed && done.changed_at > top->node->last_run;
      if (--done.in_use == 0 && done.removed) [[unlikely]] {
        check_depth_ = depth;
        end_observing(around);
        release_removed(done);
        top = check_stack_.data() + depth - 1;
      }
      memo = top->node;
      next = top->next;
      changed = top->changed || done_changed;
    }
  } catch (...) {
    end_observing(around);
    check_depth_ = depth;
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
