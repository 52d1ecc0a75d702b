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
// One take in the high half of `EffectRecord::round_takes`.
constexpr std::uint64_t kOneTake = std::uint64_t{1} << 32;
constexpr std::string_view kLogTarget = "orv_reactive";

}  // namespace

FlushWaker Runtime::notify_changed(ReactiveId id, bool changed) {
  ReactiveNode* node = nodes_.get(id);
  if (!node || !changed || !node->has_subscribers()) return nullptr;
  node->changed_at = ++clock_;
  mark_from(*node);
  if (batch_depth_ == 0 && !draining_ && !flush_scheduled_) {
    flush_scheduled_ = true;
    return flush_waker_;
  }
  return nullptr;
}

// Keeps track of whether `pending_` is still in drain order, so that the
// drain needs neither to sort nor to check it. The order keys of a live node
// never change; ids that are gone by the drain are taken up as no-ops, so
// where they stand does not matter.
void Runtime::queue_effect(ReactiveNode& effect) {
  effect.queued = true;
  const std::uint64_t key = effect.drain_key();
  const bool first = pending_.empty();
  pending_in_order_ = (first || pending_in_order_) & (key > (first ? 0 : last_queued_));
  last_queued_ = key;
  pending_.push_back(&effect);
}

// Depth first, so that the direct subscribers are queued in list order,
// which is creation order while the graph is stable: the drain then finds its
// queue already sorted. Marking runs no user code, so node pointers stay
// valid throughout. The direct subscribers of a signal are mostly effects:
// they go straight into room made for all of them, with the order check in
// locals, while memos hand over to `mark_behind`. The direct subscribers
// become dirty, a constant, so that marking an effect stores one without a
// register.
void Runtime::mark_from(ReactiveNode& changed) {
  constexpr NodeState level = NodeState::dirty;
  const LinkList& direct = changed.subscribers;
  bool in_order = pending_.empty() || pending_in_order_;
  std::uint64_t last = pending_.empty() ? 0 : last_queued_;
  ReactiveNode** out = pending_.make_room(direct.size());
  const Link* const end = direct.end();
  // Only a write made while a check walk holds memos finds one held.
  const bool walking = check_depth_ != 0;
  for (const Link* link = direct.begin(); link != end; ++link) {
    ReactiveNode* node = link->node;
    if (node->resting_effect()) [[likely]] {
      node->state = level;
      node->queued = true;
    } else {
      if (node->kind == NodeKind::memo) {
        if (walking && node->in_use != 0) [[unlikely]]
          rescan_written(*node, link->mirror);
        if (node->state >= level) continue;
        node->state = level;
        pending_.keep_until(out);
        pending_in_order_ = in_order;
        last_queued_ = last;
        if (!walking) [[likely]]
          mark_behind<false>(*node);
        else
          mark_behind<true>(*node);
        in_order = pending_.empty() || pending_in_order_;
        last = pending_.empty() ? 0 : last_queued_;
        out = pending_.make_room(end - link - 1);
        continue;
      }
      if (node->state >= level) continue;
      if (running_unread(*link)) continue;
      node->state = level;
      if (node->queued) continue;
      node->queued = true;
    }
    const std::uint64_t key = node->drain_key();
    // Serials are unique, so only keys of 0 fail here without cause; the
    // drain then checks the order.
    if (key <= last) [[unlikely]]
      in_order = false;
    last = key;
    *out++ = node;
  }
  pending_.keep_until(out);
  pending_in_order_ = in_order;
  last_queued_ = last;
}

// Marks what reads `memo` as check. A work list stands in for recursion; a
// node already at the level was reached before, together with everything
// behind it, so the walk stops there. Nodes are marked when reached, so each
// goes on the list at most once. While a check walk holds memos
// (`kWalking`), a memo at the level may be one whose scan found the source
// reached through current before a computation further on wrote: that scan
// goes back to the source.
template <bool kWalking>
void Runtime::mark_behind(ReactiveNode& first) {
  // Marks a node reached through a memo: an effect is queued, a memo is
  // answered to be marked through.
  auto reach = [this](const Link& link) -> ReactiveNode* {
    ReactiveNode& reached = *link.node;
    if (reached.state >= NodeState::check) {
      if (kWalking && reached.in_use != 0) rescan_written(reached, link.mirror);
      return nullptr;
    }
    if (reached.kind == NodeKind::memo) {
      // A memo computing from clean, being stale.
      if (kWalking && reached.in_use != 0) rescan_written(reached, link.mirror);
      reached.state = NodeState::check;
      return &reached;
    }
    reach_effect(link);
    return nullptr;
  };
  mark_work_.clear();
  // Down a chain of memos each read by one memo alone, listed as marking
  // goes, which a read of its last computes in the order marked here (see
  // `marked_chain_`). A memo read by more than one starts no chain.
  MarkedChain& chain = marked_chain_;
  const bool listing = !chain.held && first.subscribers.size() == 1;
  ReactiveNode* memo = &first;
  if (listing && chain.links == link_changes_ && !chain.nodes.empty() && chain.nodes.front() == &first) {
    // Each memo listed is still the one reader of the memo before.
    ReactiveNode* const* next = chain.nodes.data() + 1;
    ReactiveNode* const* const end = chain.nodes.data() + chain.nodes.size();
    // A memo held is passed on to `rescan_written` as `reach` would: one
    // computing from clean, being stale, or one marked before.
    const auto rescan = [this](ReactiveNode* const* at) {
      if (kWalking && (*at)->in_use != 0) rescan_written(**at, at[-1]->subscribers[0].mirror);
    };
    for (; next != end && (*next)->state < NodeState::check; ++next) {
      rescan(next);
      (*next)->state = NodeState::check;
    }
    memo = next[-1];
    if (next != end) {
      // Stopped at a memo marked before, with everything behind it.
      rescan(next);
      chain.last = memo;
      chain.last_at = next - chain.nodes.data() - 1;
      return;
    }
  } else if (listing) {
    chain.nodes.assign(1, &first);
    chain.links = link_changes_;
  }
  while (memo->subscribers.size() == 1) {
    ReactiveNode* next = reach(memo->subscribers[0]);
    if (!next) break;
    if (listing) chain.nodes.push_back(next);
    memo = next;
  }
  if (listing) {
    chain.last = memo;
    chain.last_at = chain.nodes.size() - 1;
  } else {
    chain.last = nullptr;
  }
  if (memo->subscribers.size() == 1) return;
  for (;;) {
    const LinkList& subscribers = memo->subscribers;
    ReactiveNode* next = nullptr;
    if (subscribers.size() == 1) [[likely]] {
      // A memo read by one node, as along a chain of memos.
      next = reach(subscribers[0]);
    } else if (subscribers.size() == 2) {
      // A memo read by two, as where a graph branches: the second waits
      // when both are memos to mark through.
      next = reach(subscribers[0]);
      if (ReactiveNode* second = reach(subscribers[1])) {
        if (next)
          mark_work_.push_back(second);
        else
          next = second;
      }
    } else {
      // Effects are queued in list order. The first memo reached is marked
      // through next; the others wait on the list, reversed so that they
      // come off it in order.
      std::uint32_t waiting = 0;
      for (const Link& link : subscribers) {
        ReactiveNode* reached = reach(link);
        if (!reached) continue;
        if (!next) {
          next = reached;
        } else {
          mark_work_.push_back(reached);
          ++waiting;
        }
      }
      if (waiting > 1) std::reverse(mark_work_.end() - waiting, mark_work_.end());
    }
    if (!next) {
      if (mark_work_.empty()) return;
      next = mark_work_.back();
      mark_work_.pop_back();
    }
    memo = next;
  }
}

void Runtime::reach_effect(const Link& link) {
  if (running_unread(link)) return;
  ReactiveNode& effect = *link.node;
  // A running effect reached here read a memo that may change from now on,
  // and that a later read of the same run may bring up to date: its check
  // compares with this moment rather than with the end of the run.
  if (effect.in_use != 0) effect.last_run = clock_;
  effect.state = NodeState::check;
  if (!effect.queued) queue_effect(effect);
}

ReactiveId Runtime::create_effect(NodeCode body, EffectOrder order, const SourceLocation& location) {
  ReactiveId id = create_node(NodeKind::effect, current_scope_, location);
  ReactiveNode& node = nodes_.at(id.index);
  node.code = std::move(body);
  node.order = order;
  set_drain_key(node, serial_of(node));
  // Not taken up yet in the round in progress, if any, though it runs now.
  node.record.round_takes = static_cast<std::uint32_t>(drain_rounds_);
  // Created clean; held for its first run, which drops the hold.
  ++node.in_use;
  run_effect<false, true>(surroundings(), node, node.owned);
  return id;
}

template <bool kLeave, bool kSoleHold>
[[gnu::always_inline]] inline void Runtime::run_effect(const Surroundings& around, ReactiveNode& node,
                                                       bool owned) {
  // The body stays in the node while it runs, also if it disposes its own
  // effect. The run takes no tick of the clock: changes do (see `clock_`).
  // An effect marked check during its run keeps the stamp of that marking
  // (see `reach_effect`).
  if (run_held<kLeave, kSoleHold>(around, node, owned, [&] { node.code.run(); }) &&
      node.state != NodeState::check)
    node.last_run = clock_;
}

// For an effect in state check: brings its memo sources up to date and tells
// whether any of them changed since the effect last ran.
bool Runtime::effect_sources_changed(NodeRef effect) {
  const ReactiveNode* node = effect.node;
  const std::uint64_t last_run = node->last_run;
  for (std::size_t i = 0; i < node->sources.size();) {
    ReactiveNode* source = node->sources[i].node;
    // Only a memo that needs refreshing runs code; then both nodes are
    // checked again, and a list that code reordered is scanned again from
    // its start (the sources before are current and unchanged).
    if (source_needs_refresh(*source)) {
      const NodeRef refreshed{source, source->version};
      const std::uint64_t moves = source_moves_;
      refresh_memo(*source);
      if (!effect.get()) return false;
      if (source_moves_ != moves) {
        i = 0;
        continue;
      }
      source = refreshed.get();
      if (!source) continue;
    }
    if (source->changed_at > last_run) return true;
    ++i;
  }
  return false;
}

void Runtime::sort_in_drain_order(EffectQueue& ids) {
  auto key_of = [&](std::uint32_t position) {
    ReactiveNode* node = ids[position];
    return !node->removed ? OrderKey{false, node->order, node->depth, serial_of(*node), position, node}
                          : OrderKey{true, EffectOrder::late, 0, 0, position, node};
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
  for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = order_keys_[i].effect;
}

// A round's first pass over the queue takes every effect in it once, and a
// due effect taken there runs: its take is told by its run (`last_run` at or
// past the round's start) rather than by a stamp. Any other take is stamped.
[[gnu::always_inline]] inline bool Runtime::over_cap(const Surroundings& around, ReactiveNode& node,
                                                     std::uint64_t first_take) {
  const std::uint64_t takes = node.record.round_takes;
  if (static_cast<std::uint32_t>(takes) == static_cast<std::uint32_t>(first_take)) [[unlikely]]
    return over_cap_again(around, node);
  node.record.round_takes = node.last_run >= round_clock_ ? first_take + kOneTake : first_take;
  return false;
}

bool Runtime::over_cap_again(const Surroundings& around, ReactiveNode& node) {
  node.record.round_takes += kOneTake;
  if (node.record.round_takes >> 32 <= kRerunCap) return false;
  end_observing(around);
  skip_over_cap(node);
  return true;
}

template <bool kFirstPass>
[[gnu::always_inline]] inline void Runtime::take_up(const Surroundings& around, ReactiveNode& node,
                                                    std::uint64_t first_take) {
  // The usual effect is told by its flag word alone; the others (removed,
  // clean, in check, without owner, in use) take the long way. Taking it
  // up sets it clean, also when the cap skips it.
  if (node.due()) [[likely]] {
    node.hold_due();
    if (!kFirstPass && over_cap(around, node, first_take)) [[unlikely]] {
      drop_hold(node);
      return;
    }
    run_effect<true, true>(around, node, true);
    return;
  }
  take_up_other(around, node, first_take);
}

void Runtime::take_up_other(const Surroundings& around, ReactiveNode& node, std::uint64_t first_take) {
  if (node.removed) {
    dequeue_removed(node);
    return;
  }
  node.queued = false;
  if (over_cap(around, node, first_take)) return;
  if (node.state != NodeState::dirty) {
    if (node.state == NodeState::clean) return;
    // The memos refreshed here compute within the round's surroundings, and
    // may dispose the effect.
    end_observing(around);
    const NodeRef effect{&node, node.version};
    // Clean while its sources are checked: a write the check itself causes
    // (a memo's computation may write) marks and queues it like any other.
    node.state = NodeState::clean;
    if (!effect_sources_changed(effect) || !effect.get()) return;
  }
  // Clean as its run starts, which covers what a write during the check
  // marked: the queue's later entry for it is then skipped.
  node.state = NodeState::clean;
  ++node.in_use;
  run_effect<true, false>(around, node, node.owned);
}

void Runtime::skip_over_cap(ReactiveNode& effect) {
  if (effect.record.round_takes >> 32 == kRerunCap + 1)
    ORV_LOG(orv::log::warn, kLogTarget,
            "orv-reactive: effect created at {} exceeded the re-run cap; skipping it for the rest "
            "of this drain (the next source write re-arms it)",
            format_location(effect.record.created_at));
  set_clean_unrun(effect);
}

// Starts on a cache line, so that the loop inside that takes every effect
// up keeps its place against the lines whatever the length of the code
// before it: moved by 32 bytes, it made a drain of 1,000 effects 4 % slower.
[[gnu::aligned(64)]] void Runtime::run_round(std::uint64_t round) {
  // Both lists keep their buffers from drain to drain; a nested drain (from a
  // turn-end callback) finds no spare and uses a list of its own.
  EffectQueue taken = std::exchange(spare_taken_, {});
  // Every run of the round puts back what the round started with.
  const Surroundings around = surroundings();
  const std::uint64_t first_take = kOneTake | static_cast<std::uint32_t>(round);
  round_clock_ = ++clock_;
  bool first_pass = true;
  orv::ScopeExit keep_buffer([&] {
    taken.clear();
    spare_taken_ = std::move(taken);
  });
  for (;;) {
    taken.clear();
    taken.swap(pending_);
    if (taken.empty()) return;
    if (!std::exchange(pending_in_order_, true)) sort_in_drain_order(taken);
    // Only this loop touches `taken` until the round ends.
    ReactiveNode* const* next = taken.begin();
    ReactiveNode* const* const end = taken.end();
    // When a body faults, the effects not yet taken up go back to the front
    // of the queue with their flags, so nothing is lost if the runtime is
    // used again without a reset.
    orv::ScopeExit requeue([&] {
      if (next < end) {
        pending_.insert_front(next, end);
        pending_in_order_ = false;
      }
    });
    // Each run leaves its observer and scope for the next to replace; a
    // body that faults puts them back itself.
    if (std::exchange(first_pass, false))
      while (next < end) take_up<true>(around, **next++, first_take);
    else
      while (next < end) take_up<false>(around, **next++, first_take);
    end_observing(around);
  }
}

void Runtime::drain() {
  if (draining_) return;
  draining_ = true;
  const orv::Restore<std::uint32_t> floor(drain_floor_, check_depth_);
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

std::vector<ReactiveId> Runtime::pending() const {
  std::vector<ReactiveId> ids;
  ids.reserve(pending_.size());
  for (const ReactiveNode* effect : pending_)
    if (!effect->removed) ids.push_back({effect->index, effect->version});
  return ids;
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
  // Links are packed: each address is copied out, as binding a reference to
  // it would bind one to a misaligned field.
  for (const Link& link : effect.sources) mark_work_.push_back(static_cast<ReactiveNode*>(link.node));
  while (!mark_work_.empty()) {
    ReactiveNode* memo = mark_work_.back();
    mark_work_.pop_back();
    if (memo->kind != NodeKind::memo || memo->state == NodeState::clean) continue;
    memo->state = NodeState::clean;
    memo->stale = true;
    for (const Link& link : memo->sources) mark_work_.push_back(static_cast<ReactiveNode*>(link.node));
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
  for (ReactiveNode* effect : pending_) {
    if (effect->removed) {
      dequeue_removed(*effect);
    } else {
      effect->queued = false;
      set_clean_unrun(*effect);
    }
  }
  pending_.clear();
  observers_.clear();
  pushed_ = 0;
  detail::t_observer = &no_observer_;
  current_scope_ = root_scope_;
}

}  // namespace orv_reactive
