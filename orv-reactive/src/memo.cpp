// Lazy memos: computed on first read, recomputed only when read after a
// source changed, and a recomputed value equal to the old one is no change.

#include "orv/base/scope_guard.hpp"
#include "orv/reactive/runtime.hpp"
#include "run_observer.hpp"

namespace orv_reactive {

ReactiveId Runtime::create_memo(Rc<MemoComputation> computation,
                                const SourceLocation& location) {
  ReactiveId id = create_node(NodeKind::memo, current_scope_, location);
  ReactiveNode* node = nodes_.get(id);
  node->memo = std::move(computation);
  node->state = NodeState::dirty;
  return id;
}

void Runtime::refresh_memo(ReactiveId id) {
  ReactiveNode* node = nodes_.get(id);
  if (!node || !needs_refresh(*node)) return;
  if (node->state == NodeState::check) {
    // Every source is refreshed, even after a change was seen, so that all
    // of them are current when this memo computes. Sources that are signals
    // or up-to-date memos run no code, so the pointers stay valid across
    // them; after a nested refresh both nodes are looked up again.
    std::uint64_t last_run = node->last_run;
    bool changed = false;
    for (std::size_t i = 0; i < node->sources.size(); ++i) {
      ReactiveId source = node->sources[i].node;
      const ReactiveNode* refreshed = nodes_.get(source);
      if (refreshed && needs_refresh(*refreshed)) {
        refresh_memo(source);
        node = nodes_.get(id);
        if (!node) return;
        refreshed = nodes_.get(source);
      }
      if (refreshed && refreshed->changed_at > last_run) changed = true;
    }
    if (!changed) {
      node->state = NodeState::clean;
      return;
    }
  }
  Rc<MemoComputation> computation = node->memo;
  if (!computation) return;
  bool produced = false;
  run_observer(id, *node, [&] { produced = computation->compute(); }, [](ReactiveNode*) {});
  if (produced) store_memo_value(id, *computation);
}

Rc<ValueCell> Runtime::read_memo_cell(ReactiveId id) {
  ReactiveNode* node = nodes_.get(id);
  if (node && needs_refresh(*node)) {
    refresh_memo(id);
    node = nodes_.get(id);
  }
  node = track_read_of(id, node);
  return node ? node->value : nullptr;
}

void Runtime::store_memo_value(ReactiveId id, MemoComputation& computation) {
  // The kept value goes when this returns, whatever happened to it.
  orv::ScopeExit drop_kept([&] { computation.discard(); });
  ReactiveNode* node = nodes_.get(id);
  if (!node) return;
  std::uint64_t now = clock_;
  bool equal = false;
  if (node->value) {
    Rc<ValueCell> old = node->value;
    {
      CellRead read(*old);
      equal = computation.kept_equals(*old);
    }
    node = nodes_.get(id);  // the equality test is user code
    if (!node) return;
  }
  node->last_run = now;
  node->state = NodeState::clean;
  node->stale = false;
  if (equal) return;
  node->changed_at = now;
  ++clock_;
  // Storing may drop the old value, whose destructor is user code: the node
  // is looked up again afterwards.
  Rc<ValueCell> stored = computation.store(std::move(node->value));
  if ((node = nodes_.get(id))) node->value = std::move(stored);
}

}  // namespace orv_reactive
