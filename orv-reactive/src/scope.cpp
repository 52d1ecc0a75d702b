// Scopes own nodes, child scopes, clean-ups and context values, and are
// disposed as a whole: children first, then the scope's nodes, then its
// clean-ups.

#include <algorithm>
#include <exception>
#include <utility>

#include "orv/reactive/runtime.hpp"

namespace orv_reactive {

ReactiveId Runtime::create_child_scope(ReactiveId parent) {
  ScopeData data;
  data.parent = parent;
  const ScopeData* parent_data = scopes_.get(parent);
  data.depth = parent_data ? parent_data->depth + 1 : 1;
  ReactiveId id = scopes_.insert(std::move(data));
  if (ScopeData* alive_parent = scopes_.get(parent)) alive_parent->children.push_back(id);
  return id;
}

ReactiveId Runtime::create_detached_scope() { return scopes_.insert(ScopeData{}); }

// A node in use (running, or storing a value) is only unlinked and made
// stale here; its last user releases it. Other nodes go to the graveyard
// with their values, computations and bodies, and their slots are freed
// unless the queue still names them.
void Runtime::remove_node(ReactiveId id, std::vector<ReactiveNode>& graveyard) {
  ReactiveNode* node = nodes_.get(id);
  if (!node) return;
  ++link_changes_;
  clear_sources(*node);
  if (node->has_subscribers()) {
    for (const Link& link : node->subscribers) unlink_source(*link.node, link.mirror);
    node->subscribers.clear();
  }
  if (node->kind == NodeKind::memo) memo_origins_.erase(id.index);
  if (node->kind == NodeKind::effect && node->drain_key() == 0) unpacked_serials_.erase(id.index);
  nodes_.retire(id);
  node->removed = true;
  node->state = NodeState::clean;
  node->tracked = ReactiveNode::kRemovedTracked;
  if (node->in_use > 0) return;
  graveyard.push_back(std::move(*node));
  if (!node->queued) nodes_.release(id.index);
}

void Runtime::release_removed(ReactiveNode& node) {
  // Released once the arena is consistent again: destructors may use the
  // runtime.
  ReactiveNode gone = std::move(node);
  if (!node.queued) nodes_.release(node.index);
}

void Runtime::dequeue_removed(ReactiveNode& node) {
  node.queued = false;
  if (node.in_use == 0) nodes_.release(node.index);
}

// A clean-up that faults stops neither the disposal nor the clean-ups after
// it: they release what the scope's code holds (handlers, timers, native
// objects), and a scope left half disposed would keep its effects running.
// The first fault passes to the caller once everything is done.
void Runtime::dispose_scope(ReactiveId id) {
  const ScopeData* scope = scopes_.get(id);
  if (!scope) return;
  std::exception_ptr fault;
  auto contain = [&fault](auto&& step) {
    try {
      step();
    } catch (...) {
      if (!fault) fault = std::current_exception();
    }
  };
  std::vector<ReactiveId> children = scope->children;
  for (ReactiveId child : children) contain([&] { dispose_scope(child); });
  // A child's clean-up may already have disposed this scope.
  std::optional<ScopeData> data = scopes_.remove(id);
  if (!data) {
    if (fault) std::rethrow_exception(fault);
    return;
  }
  if (ScopeData* parent = scopes_.get(data->parent)) {
    auto& siblings = parent->children;
    if (auto it = std::ranges::find(siblings, id); it != siblings.end()) {
      *it = siblings.back();
      siblings.pop_back();
    }
  }
  // The children disposed above left the list; any still in it were made
  // by their clean-ups meanwhile and go with this scope too. The scope is
  // gone now, so what their own clean-ups make here is listed nowhere.
  for (ReactiveId late_child : std::exchange(data->children, {}))
    contain([&] { dispose_scope(late_child); });
  {
    // Values, computations and bodies are released once the arenas are
    // consistent again: their destructors may use the runtime.
    std::vector<ReactiveNode> graveyard;
    for (ReactiveId node : data->nodes) remove_node(node, graveyard);
    std::vector<ContextEntry> contexts = std::move(data->contexts);
  }
  std::vector<OneShot> cleanups = std::move(data->cleanups);
  for (OneShot& cleanup : cleanups) {
    OneShot once = std::move(cleanup);
    contain(once);
  }
  if (fault) std::rethrow_exception(fault);
}

void Runtime::add_cleanup(ReactiveId scope, OneShot cleanup) {
  if (ScopeData* data = scopes_.get(scope)) data->cleanups.push_back(std::move(cleanup));
}

void Runtime::provide_context(ReactiveId scope, TypeId type, std::shared_ptr<void> value) {
  ScopeData* data = scopes_.get(scope);
  if (!data) return;
  for (ContextEntry& entry : data->contexts) {
    if (entry.type == type) {
      std::swap(entry.value, value);  // the replaced value goes at return
      return;
    }
  }
  data->contexts.push_back({type, std::move(value)});
}

const ContextEntry* Runtime::find_context(ReactiveId scope, TypeId type) const {
  for (const ScopeData* data = scopes_.get(scope); data; data = scopes_.get(data->parent))
    for (const ContextEntry& entry : data->contexts)
      if (entry.type == type) return &entry;
  return nullptr;
}

}  // namespace orv_reactive
