// Lazy memos: computed on first read, recomputed only when read after a
// source changed, and a recomputed value equal to the old one is no change.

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

// A memo in state check first refreshes every source, even after a change
// was seen, so that all of them are current when it computes. The walk down a
// chain of memos in check keeps its frames on `check_stack_` instead of the
// call stack: a long chain would otherwise recurse once per memo. Sources
// that are signals or up-to-date memos run no code, so the node pointer stays
// valid across them; after any memo code ran (a nested compute), the frame's
// node and the refreshed source are looked up again. A compute may itself
// refresh memos: those frames go above the ones of this call.
void Runtime::refresh_memo(ReactiveId id) {
  ReactiveNode* node = nodes_.get(id);
  if (!node || !needs_refresh(*node)) return;
  if (node->state != NodeState::check) {
    compute_memo(id, *node);
    return;
  }
  const std::size_t base = check_stack_.size();
  orv::ScopeExit unwind([&] { check_stack_.resize(base); });
  check_stack_.push_back({id, kNullId, node->last_run, 0, false});
  while (check_stack_.size() > base) {
    CheckFrame* frame = &check_stack_.back();
    node = nodes_.get(frame->id);
    if (frame->source != kNullId) {
      // Back from refreshing `frame->source`, which ran memo code.
      if (!node) {
        check_stack_.pop_back();
        continue;
      }
      const ReactiveNode* refreshed = nodes_.get(frame->source);
      if (refreshed && refreshed->changed_at > frame->last_run) frame->changed = true;
      frame->source = kNullId;
      ++frame->next;
    }
    bool descended = false;
    for (; frame->next < node->sources.size(); ++frame->next) {
      ReactiveId source = node->sources[frame->next].node;
      ReactiveNode* refreshed = nodes_.get(source);
      if (!refreshed) continue;
      if (needs_refresh(*refreshed)) {
        frame->source = source;
        descended = true;
        if (refreshed->state == NodeState::check) {
          check_stack_.push_back({source, kNullId, refreshed->last_run, 0, false});
        } else {
          compute_memo(source, *refreshed);  // may grow the stack: `frame` is not used after
        }
        break;
      }
      if (refreshed->changed_at > frame->last_run) frame->changed = true;
    }
    if (descended) continue;
    // Every source is current: this memo is done checking.
    ReactiveId done = frame->id;
    bool changed = frame->changed;
    check_stack_.pop_back();
    if (!changed) {
      node->state = NodeState::clean;
    } else {
      compute_memo(done, *node);
    }
  }
}

// The equality test and the old value's destructor are user code: the
// caller's `InUse` holds the node in place across them. The memo is clean
// before they run, so a read from them answers the old value instead of
// computing again.
[[gnu::always_inline]] inline void Runtime::store_memo_value(ReactiveNode& node) {
  const std::uint64_t now = clock_;
  node.last_run = now;
  node.state = NodeState::clean;
  node.stale = false;
  if (!node.code(MemoStep::store, node.value) || node.removed) return;
  node.changed_at = now;
  ++clock_;
}

void Runtime::compute_memo(ReactiveId id, ReactiveNode& node) {
  if (!node.code) return;
  InUse in_use(*this, id, node);
  bool produced = false;
  if (run_observer(id, node, [&] { produced = node.code(MemoStep::compute, node.value); }) && produced)
    store_memo_value(node);
}

}  // namespace orv_reactive
