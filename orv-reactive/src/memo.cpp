// Lazy memos: computed on first read, recomputed only when read after a
// source changed, and a recomputed value equal to the old one is no change.

#include "orv/base/scope_guard.hpp"
#include "orv/reactive/runtime.hpp"

namespace orv_reactive {

ReactiveId Runtime::create_memo(std::shared_ptr<MemoComputation> computation,
                                const SourceLocation& location) {
  ReactiveId id = create_node(NodeKind::memo, current_scope_, location);
  ReactiveNode* node = nodes_.get(id);
  node->memo = std::move(computation);
  node->state = NodeState::dirty;
  return id;
}

void Runtime::refresh_memo(ReactiveId id) {
  ReactiveNode* node = nodes_.get(id);
  if (!node || node->kind != NodeKind::memo || node->state == NodeState::clean) return;
  if (node->state == NodeState::check) {
    // Every source is refreshed, even after a change was seen, so that all
    // of them are current when this memo computes.
    std::uint64_t last_run = node->last_run;
    bool changed = false;
    for (std::size_t i = 0;; ++i) {
      const ReactiveNode* memo = nodes_.get(id);
      if (!memo || i >= memo->sources.size()) break;
      ReactiveId source = memo->sources[i].node;
      refresh_memo(source);
      const ReactiveNode* refreshed = nodes_.get(source);
      if (refreshed && refreshed->changed_at > last_run) changed = true;
    }
    node = nodes_.get(id);
    if (!node) return;
    if (!changed) {
      node->state = NodeState::clean;
      return;
    }
  }
  std::shared_ptr<MemoComputation> computation = node->memo;
  if (!computation) return;
  ReactiveId owner = node->owner;
  clear_sources(id);
  if (!scopes_.contains(owner)) return;
  std::shared_ptr<ValueCell> value;
  {
    orv::Restore<ReactiveId> scope(current_scope_, owner);
    ObserverGuard observer(*this, id);
    value = computation->compute();
  }
  if (value) store_memo_value(id, std::move(value));
}

void Runtime::store_memo_value(ReactiveId id, std::shared_ptr<ValueCell> value) {
  ReactiveNode* node = nodes_.get(id);
  if (!node) return;
  std::uint64_t now = clock_;
  bool equal = false;
  if (node->value && node->memo) {
    std::shared_ptr<ValueCell> old = node->value;
    std::shared_ptr<MemoComputation> computation = node->memo;
    {
      CellRead read(*old);
      equal = computation->equal(*old, *value);
    }
    node = nodes_.get(id);  // the equality test is user code
    if (!node) return;
  }
  node->last_run = now;
  node->state = NodeState::clean;
  if (equal) return;
  // Readers holding the old cell keep the old value.
  std::swap(node->value, value);
  node->changed_at = now;
  ++clock_;
}

}  // namespace orv_reactive
