// Change propagation: marking the dependants of a changed node, queueing
// effects, and the drain that runs them in rounds.

#include <algorithm>
#include <exception>

#include "orv/base/log.hpp"
#include "orv/base/scope_guard.hpp"
#include "orv/reactive/runtime.hpp"
#include "run_observer.hpp"

namespace orv_reactive {
namespace {

constexpr int kRoundLimit = 8;
constexpr std::uint32_t kRerunCap = 100;
constexpr std::string_view kLogTarget = "orv_reactive";

}  // namespace

FlushWaker Runtime::notify_changed(ReactiveId id, bool changed) {
  ReactiveNode* node = nodes_.get(id);
  if (!node || !changed) return nullptr;
  node->changed_at = clock_++;
  mark_subscribers(id, NodeState::dirty);
  if (batch_depth_ == 0 && !draining_ && !flush_scheduled_) {
    flush_scheduled_ = true;
    return flush_waker_;
  }
  return nullptr;
}

// A work list instead of recursion; a node already at the level was reached
// before, together with everything behind it, so the walk stops there.
void Runtime::mark_subscribers(ReactiveId id, NodeState level) {
  const ReactiveNode* changed = nodes_.get(id);
  if (!changed) return;
  mark_work_.clear();
  // Pushed last first, so that direct subscribers are queued in list order,
  // which is creation order while the graph is stable: the drain then finds
  // its queue already sorted.
  for (auto it = changed->subscribers.rbegin(); it != changed->subscribers.rend(); ++it)
    mark_work_.emplace_back(it->node, level);
  while (!mark_work_.empty()) {
    auto [target, target_level] = mark_work_.back();
    mark_work_.pop_back();
    ReactiveNode* node = nodes_.get(target);
    if (!node || node->state >= target_level) continue;
    node->state = target_level;
    if (node->kind == NodeKind::memo) {
      for (auto it = node->subscribers.rbegin(); it != node->subscribers.rend(); ++it)
        mark_work_.emplace_back(it->node, NodeState::check);
    } else if (node->kind == NodeKind::effect && !node->queued) {
      node->queued = true;
      pending_.push_back(target);
    }
  }
}

ReactiveId Runtime::create_effect(Rc<EffectBody> body, EffectOrder order,
                                  const SourceLocation& location) {
  ReactiveId id = create_node(NodeKind::effect, current_scope_, location);
  ReactiveNode* node = nodes_.get(id);
  node->effect_fn = body;
  node->order = order;
  run_observer(id, *node, [&] { body->fn(); }, [this](ReactiveNode* ran) { stamp_run(ran); });
  return id;
}

void Runtime::run_effect(ReactiveId id) {
  ReactiveNode* node = nodes_.get(id);
  if (!node || !node->effect_fn) return;
  // The extra reference keeps the body alive if it disposes its own effect.
  Rc<EffectBody> body = node->effect_fn;
  node->state = NodeState::clean;
  run_observer(id, *node, [&] { body->fn(); }, [this](ReactiveNode* ran) { stamp_run(ran); });
}

// For an effect in state check: brings its memo sources up to date and tells
// whether any of them changed since the effect last ran.
bool Runtime::effect_sources_changed(ReactiveId id) {
  for (std::size_t i = 0;; ++i) {
    const ReactiveNode* node = nodes_.get(id);
    if (!node || i >= node->sources.size()) return false;
    ReactiveId source = node->sources[i].node;
    std::uint64_t last_run = node->last_run;
    refresh_memo(source);
    const ReactiveNode* refreshed = nodes_.get(source);
    if (refreshed && refreshed->changed_at > last_run) return true;
  }
}

void Runtime::sort_in_drain_order(std::vector<ReactiveId>& ids) {
  auto key_of = [&](std::uint32_t position) {
    const ReactiveNode* node = nodes_.get(ids[position]);
    return node ? OrderKey{false, node->order, node->depth, node->serial, position, ids[position]}
                : OrderKey{true, EffectOrder::late, 0, 0, position, ids[position]};
  };
  // The position breaks every tie, so the sort is stable; gone ids keep
  // their relative order after all live ones.
  auto before = [](const OrderKey& a, const OrderKey& b) {
    if (a.gone != b.gone) return b.gone;
    if (a.gone) return a.position < b.position;
    return std::tie(a.order, a.depth, a.serial, a.position) <
           std::tie(b.order, b.depth, b.serial, b.position);
  };
  // Marking mostly queues in creation order already.
  if (ids.size() < 2) return;
  bool sorted = true;
  OrderKey previous = key_of(0);
  for (std::uint32_t i = 1; sorted && i < ids.size(); ++i) {
    OrderKey key = key_of(i);
    sorted = before(previous, key);
    previous = key;
  }
  if (sorted) return;
  order_keys_.clear();
  for (std::uint32_t i = 0; i < ids.size(); ++i) order_keys_.push_back(key_of(i));
  std::ranges::sort(order_keys_, before);
  for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = order_keys_[i].id;
}

void Runtime::take_up(ReactiveId id, std::uint64_t round) {
  ReactiveNode* node = nodes_.get(id);
  if (!node) return;
  if (node->round_seen != round) {
    node->round_seen = round;
    node->round_takes = 0;
  }
  if (++node->round_takes > kRerunCap) {
    if (node->round_takes == kRerunCap + 1)
      ORV_LOG(orv::log::warn, kLogTarget,
              "orv-reactive: effect created at {} exceeded the re-run cap; skipping it for the rest "
              "of this drain (the next source write re-arms it)",
              format_location(node->created_at));
    node->queued = false;
    set_clean_unrun(*node);
    return;
  }
  node->queued = false;
  switch (node->state) {
    case NodeState::clean:
      return;
    case NodeState::check:
      if (!effect_sources_changed(id)) {
        if (ReactiveNode* unchanged = nodes_.get(id)) unchanged->state = NodeState::clean;
        return;
      }
      break;
    case NodeState::dirty:
      break;
  }
  run_effect(id);
}

void Runtime::run_round(std::uint64_t round) {
  std::vector<ReactiveId> taken;
  for (;;) {
    taken.clear();
    std::swap(taken, pending_);
    if (taken.empty()) return;
    sort_in_drain_order(taken);
    std::size_t next = 0;
    // When a body faults, the ids not yet taken up go back to the front of
    // the queue with their flags, so nothing is lost if the runtime is used
    // again without a reset.
    orv::ScopeExit requeue([&] {
      if (next < taken.size())
        pending_.insert(pending_.begin(), taken.begin() + static_cast<std::ptrdiff_t>(next),
                        taken.end());
    });
    while (next < taken.size()) take_up(taken[next++], round);
  }
}

void Runtime::drain() {
  if (draining_) return;
  draining_ = true;
  // A fault from a body or callback leaves the turn idle, not stuck draining.
  orv::ScopeExit idle([this, faults = std::uncaught_exceptions()] {
    if (std::uncaught_exceptions() > faults) draining_ = flush_scheduled_ = false;
  });
  for (int round = 1; round <= kRoundLimit; ++round) {
    run_round(++drain_rounds_);
    if (pending_.empty()) run_turn_end_hooks();
    std::vector<OneShot> callbacks = take_turn_end_callbacks();
    std::size_t next = 0;
    orv::ScopeExit keep_unrun([&] {
      for (std::size_t i = next; i < callbacks.size(); ++i)
        turn_end_callbacks_.push_back(std::move(callbacks[i]));
    });
    while (next < callbacks.size()) {
      OneShot callback = std::move(callbacks[next++]);
      callback();
    }
    if (pending_.empty()) return;
    draining_ = true;
  }
  draining_ = false;
  ORV_LOG(orv::log::warn, kLogTarget,
          "orv-reactive: turn-end callbacks still scheduling work after {} rounds; deferring the "
          "rest to the next turn",
          kRoundLimit);
}

void Runtime::add_turn_end_hook(std::function<void()> hook) {
  turn_end_hooks_.push_back(std::make_shared<const std::function<void()>>(std::move(hook)));
}

void Runtime::run_turn_end_hooks() {
  // A hook may add hooks; those run from the next drain on.
  const std::vector<FlushWaker> hooks = turn_end_hooks_;
  for (const FlushWaker& hook : hooks) (*hook)();
}

void Runtime::drain_unbatched() {
  orv::Restore<std::uint32_t> unbatched(batch_depth_, 0);
  drain();
}

std::vector<OneShot> Runtime::take_turn_end_callbacks() {
  draining_ = false;
  flush_scheduled_ = false;
  return std::exchange(turn_end_callbacks_, {});
}

void Runtime::finish_batch() {
  if (batch_depth_ == 0 && !draining_ && (!pending_.empty() || !turn_end_callbacks_.empty())) drain();
}

// An effect skipped without running (re-run cap, reset) is set clean so that
// the next write to one of its sources queues it again. A memo between it and
// such a write may still be marked from this turn, and marking stops at nodes
// already marked: those memos are set clean too and flagged stale, so the
// write reaches the effect and their next read still recomputes.
void Runtime::set_clean_unrun(ReactiveNode& effect) {
  effect.state = NodeState::clean;
  mark_work_.clear();
  for (const Link& link : effect.sources) mark_work_.emplace_back(link.node, NodeState::clean);
  while (!mark_work_.empty()) {
    ReactiveNode* memo = nodes_.get(mark_work_.back().first);
    mark_work_.pop_back();
    if (!memo || memo->kind != NodeKind::memo || memo->state == NodeState::clean) continue;
    memo->state = NodeState::clean;
    memo->stale = true;
    for (const Link& link : memo->sources) mark_work_.emplace_back(link.node, NodeState::clean);
  }
}

// Back to rest after a contained fault. Dropped effects lose their queued
// flag and are set clean, so the next write to one of their sources queues
// them again instead of finding them flagged and never running them.
void Runtime::reset_turn_state() {
  draining_ = false;
  flush_scheduled_ = false;
  batch_depth_ = 0;
  std::vector<OneShot> dropped = std::exchange(turn_end_callbacks_, {});
  for (ReactiveId id : pending_) {
    if (ReactiveNode* node = nodes_.get(id)) {
      node->queued = false;
      set_clean_unrun(*node);
    }
  }
  pending_.clear();
  observers_.clear();
  current_scope_ = root_scope_;
}

}  // namespace orv_reactive
