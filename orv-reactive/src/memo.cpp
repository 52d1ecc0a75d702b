// Lazy memos: computed on first read, recomputed only when read after a
// source changed, and a recomputed value equal to the old one is no change.

#include <algorithm>

#include "orv/base/scope_guard.hpp"
#include "orv/reactive/faults.hpp"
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

// Stamps the memo after a compute: the clock ticks only for a change, or
// for the first compute after a fault reached its reader.
[[gnu::always_inline]] inline void Runtime::stamp_memo(ReactiveNode& node, bool changed) {
  node.settle_computed();
  std::uint64_t now = clock_;
  if (changed || node.changed_at == ReactiveNode::kFaultedAt) node.changed_at = clock_ = ++now;
  node.last_run = now;
}

// The equality test and the old value's destructor are user code, run with
// what the walk started with observing: the caller's hold keeps the node in
// place across them. The memo is clean before they run, so a read from them
// answers the old value instead of computing again.
void Runtime::store_kept_value(const Surroundings& around, ReactiveNode& node) {
  end_observing(around);
  stamp_memo(node, false);
  if (node.code(MemoStep::store, node.value) != StepResult::changed || node.removed) return;
  node.changed_at = ++clock_;
}

// The walk leaves the memo it computed observing and its owner current
// until the next compute replaces them (no code runs in between), and puts
// back what it started with before any other code runs: the store step of a
// value that is not plain, a release, the end of the walk. The caller holds
// the node in use, and has published the walk's depth (`check_depth_`) for
// the code the compute runs. A memo whose owner is gone computes nothing and
// keeps its state and stamps (its sources are unlinked). A write that reached
// a source the computation had already read, leaving it to refresh again,
// marks the frame (`kRewritten`): set clean with what it read before, the
// memo would answer a value from before the write, and later writes would
// stop at that source and never reach it.
[[gnu::always_inline]] inline Runtime::CheckFrame* Runtime::compute_in_walk(const Surroundings& around,
                                                                           ReactiveNode& node,
                                                                           CheckFrame* frame,
                                                                           std::uint32_t depth) {
  frame->next = kComputing;
  // Frames that moved and a write behind the computation's read both move
  // the count on, as links the computation made or dropped do.
  const std::uint64_t links = link_changes_;
  compute_once(around, node, node.owned);
  if (link_changes_ != links) [[unlikely]] {
    frame = check_stack_.data() + depth - 1;
    if (frame->next == kRewritten) {
      compute_rewritten(around, node, depth - 1);
      frame = check_stack_.data() + depth - 1;
    }
  }
  return frame;
}

[[gnu::always_inline]] inline void Runtime::compute_once(const Surroundings& around, ReactiveNode& node,
                                                         bool owned) {
  StepResult computed = StepResult::unchanged;
  if (!run_observer_within<true>(around, node, owned,
                                [&] { computed = node.code(MemoStep::compute, node.value); }) ||
      !owned) [[unlikely]]
    return;
  if (computed == StepResult::kept) [[unlikely]]
    store_kept_value(around, node);
  else
    stamp_memo(node, computed == StepResult::changed);
}

// Computing again reads the sources afresh, refreshing those the write left
// behind. A memo that would go on computing again past the walk's bound is
// left clean and stale instead: it passes later marking on and computes on
// its next read. A memo disposed meanwhile computes no more.
void Runtime::compute_rewritten(const Surroundings& around, ReactiveNode& node, std::uint32_t at) {
  do {
    if (node.removed) return;
    if (walk_rescans_ >= kWalkRescanCap) {
      node.stale = true;
      return;
    }
    ++walk_rescans_;
    node.state = NodeState::dirty;
    check_stack_[at].next = kComputing;
    compute_once(around, node, node.owned);
  } while (check_stack_[at].next == kRewritten);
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
  ReactiveNode* node = nodes_.get(id);
  if (node && needs_refresh(*node)) refresh_memo(*node);
}

// The refresh runs code, which may dispose the memo or unlink it from the
// observer: the read that follows finds it again. An effect whose read
// faults still subscribes to the memo, so that a body that goes on after
// the fault hears of the memo's next change. A memo does not: the fault
// may be that of a loop back to the memo reading, which the link would
// keep closed for every later walk.
ReactiveNode& Runtime::look_up_and_read_memo(ReactiveId id, ReactiveNode* expected) {
  auto track = [id](ReactiveNode* found) -> ReactiveNode& {
    if (!found) return look_up_and_read(id);
    ++detail::t_observer->tracked;
    return *found;
  };
  Runtime& runtime = current();
  ReactiveNode* node = expected ? expected : runtime.nodes_.get(id);
  if (node && needs_refresh(*node)) {
    try {
      runtime.refresh_memo(*node);
    } catch (...) {
      if (detail::t_observer->kind == NodeKind::effect) track(expected_source(*detail::t_observer, id));
      throw;
    }
    expected = expected_source(*detail::t_observer, id);
  }
  return track(expected);
}

void Runtime::refresh_memo(ReactiveNode& node) {
  if (node.in_use != 0) [[unlikely]]
    fault_if_cycle(node, check_depth_);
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
    CheckFrame* top = push_check_frame(*memo, depth, check_stack_.data() + depth);
    if (memo == marked_chain_.last && marked_chain_.links == link_changes_ &&
        memo->state == NodeState::check) {
      refresh_marked_chain(around, *memo, depth);
      top = check_stack_.data() + depth - 1;
    }
    std::uint32_t next = 0;
    bool changed = false;
    for (;;) {
      // A memo stays in state check while its frame scans. A compute below
      // that writes one of its signals marks it dirty, and then it computes
      // at once, as a dirty memo does.
      if (memo->state == NodeState::check) {
        // No code runs during the scan, and a removed memo has no sources
        // left. The memo's last run lies in its second cache line, which a
        // scan that goes down at once never needs: it is read only beside a
        // source that is current.
        const LinkList& sources = memo->sources;
        ReactiveNode* unchecked = nullptr;
        for (const std::uint32_t size = sources.size(); next < size;) {
          ReactiveNode& source = *sources[next++].node;
          if (source_needs_refresh(source)) {
            if (source.in_use != 0) [[unlikely]]
              fault_if_cycle(source, depth);
            unchecked = &source;
            break;
          }
          changed |= source.changed_at > memo->last_run;
        }
        if (unchecked) {
          top->next = next;
          top->changed = changed;
          top = push_check_frame(*unchecked, depth, top + 1);
          memo = unchecked;
          // Down a chain: a memo in check whose one source is a memo that
          // needs refreshing goes down to that source at once, without a
          // scan. The loop above takes over where this stops.
          while (memo->sources.size() == 1 && memo->state == NodeState::check) {
            ReactiveNode& first = *memo->sources[0].node;
            if (!source_needs_refresh(first) || first.in_use != 0) break;
            top->next = 1;
            top->changed = false;
            top = push_check_frame(first, depth, top + 1);
            memo = &first;
          }
          next = 0;
          changed = false;
          continue;
        }
      } else {
        changed = true;
      }
      // Every source is current: compute if one changed.
      ReactiveNode& done = *memo;
      if (!done.removed) {
        if (changed) {
          check_depth_ = depth;
          top = compute_in_walk(around, done, top, depth);
        } else {
          done.state = NodeState::clean;
        }
      }
      if (--depth == base) {
        if (base == 0) walk_rescans_ = 0;
        check_depth_ = base;
        end_observing(around);
        drop_hold(done);
        return;
      }
      --top;
      next = top->next;
      if (!done.removed) [[likely]] {
        memo = top->node;
        changed = top->changed | (done.changed_at > memo->last_run);
        --done.in_use;
      } else {
        changed = top->changed;
        if (--done.in_use == 0) {
          check_depth_ = depth;
          end_observing(around);
          release_removed(done);
          // The release may have rewound this frame's scan.
          top = check_stack_.data() + depth - 1;
          next = top->next;
        }
        // Read after the release, so that no pointer is kept across it.
        memo = top->node;
      }
    }
  } catch (...) {
    if (base == 0) walk_rescans_ = 0;
    end_observing(around);
    check_depth_ = depth;
    set_walk_stale(base);
    // Of the walk's readers only the first memo's met the fault: the others
    // are memos of the walk, which compute on their next read, being stale.
    // That reader may catch the fault and go on; it hears of the first memo's
    // next compute as a change, whatever the value.
    if (depth > base && !check_stack_[base].node->removed)
      check_stack_[base].node->changed_at = ReactiveNode::kFaultedAt;
    drop_check_frames(base);
    throw;
  }
}

// The first memo of the chain was marked dirty, the others in check, and
// while no link has changed since, each memo listed is still the one reader
// of the memo before: each computes when the one before changed, after it,
// as the walk would have them. Anything else that the computes lead to (a memo
// brought up to date meanwhile, marked again, disposed or linked anew) or a
// memo whose owner was gone at creation stops this, and the walk goes on
// from `last` as usual.
void Runtime::refresh_marked_chain(const Surroundings& around, const ReactiveNode& last,
                                   std::uint32_t depth) {
  MarkedChain& chain = marked_chain_;
  ReactiveNode* const* reader = chain.nodes.data();
  ReactiveNode* memo = *reader;
  if (memo == &last || !memo->chain_ready(NodeState::dirty)) return;
  ReactiveNode* const* const stop = reader + chain.last_at;
  // The next memo listed that computes: those before it whose source did not
  // change are set clean. Null where the list ends or is no longer as marking
  // left it.
  const auto next_to_compute = [&reader, stop](const ReactiveNode* source) -> ReactiveNode* {
    for (;;) {
      if (++reader == stop) [[unlikely]]
        return nullptr;
      ReactiveNode* const next = *reader;
      if (!next->chain_ready(NodeState::check) || next->sources.size() != 1) [[unlikely]]
        return nullptr;
      if (source->changed_at > next->last_run) [[likely]]
        return next;
      next->state = NodeState::clean;
      source = next;
    }
  };
  // The list stays as it is while held.
  const orv::Restore<bool> held(chain.held, true);
  // Each memo computes with its frame at `depth`, and the depth stays above
  // it in between: no code runs there. The room for that frame is made
  // once: code the computes run may move the frames, but never takes room
  // away, and moving them moves the count of links on, which ends the loop.
  if (depth == check_room_) [[unlikely]]
    grow_check_stack(depth);
  // Taken after the room grew, which keeps the list.
  const std::uint64_t links = chain.links;
  check_depth_ = depth + 1;
  // The frame's memo is computing whenever code runs (`compute_in_walk`).
  CheckFrame* const frame = check_stack_.data() + depth;
  frame->next = kComputing;
  try {
    do {
      ++memo->in_use;
      frame->node = memo;
      compute_once(around, *memo, true);
      // A removal, as any change of links, moves the count on, and so does
      // a write behind the compute's read (`rescan_written`).
      if (link_changes_ != links) [[unlikely]] {
        if (check_stack_[depth].next == kRewritten) compute_rewritten(around, *memo, depth);
        --memo->in_use;
        if (memo->in_use == 0 && memo->removed) {
          check_depth_ = depth;
          end_observing(around);
          release_removed(*memo);
          return;
        }
        break;
      }
      --memo->in_use;
    } while ((memo = next_to_compute(memo)));
    check_depth_ = depth;
  } catch (...) {
    // The memo that faulted holds the frame at `depth`, if it got one, and
    // the memos above it none; the walk's catch sees to `last`.
    end_observing(around);
    set_walk_stale(depth);
    drop_check_frames(depth);
    set_stale_above(last);
    throw;
  }
}

// The memos of a marked chain above the one that faulted hold no frames:
// they are found through the links, as every memo in check that `memo`
// reads.
void Runtime::set_stale_above(const ReactiveNode& memo) {
  mark_work_.clear();
  for (const ReactiveNode* reader = &memo;;) {
    for (const Link& link : reader->sources) {
      ReactiveNode& source = *link.node;
      if (source.state != NodeState::check) continue;
      source.state = NodeState::clean;
      source.stale = true;
      mark_work_.push_back(&source);
    }
    if (mark_work_.empty()) return;
    reader = mark_work_.back();
    mark_work_.pop_back();
  }
}

// A memo held by a frame of a walk that is still to bring it up to date is
// computing, or waiting on a source that leads back to it: computing it
// again would recurse without end. A frame below the drain in progress
// belongs to a computation that started the drain (a batch it ended), whose
// effects may read it: that memo computes again, nested, as any read of a
// memo in need of it does.
void Runtime::fault_if_cycle(const ReactiveNode& memo, std::uint32_t top) const {
  for (std::uint32_t i = drain_floor_; i < top; ++i)
    if (check_stack_[i].node == &memo) detail::fault_memo_cycle(created_at(memo));
}

// A fault in a computation or an equality test leaves the memos of the walk
// unsettled. Left dirty or in check they would stop every later marking
// there, and their readers would never hear of a change again; a memo that
// faulted while storing would count as up to date with its old value. Clean
// and stale, they pass marking on and compute on their next read.
void Runtime::set_walk_stale(std::uint32_t base) {
  for (std::uint32_t i = base; i < check_depth_; ++i) {
    ReactiveNode& memo = *check_stack_[i].node;
    if (memo.removed) continue;
    memo.state = NodeState::clean;
    memo.stale = true;
  }
}

// The frames move: a walk whose compute set this off finds its own again
// (see `link_changes_`). No link changes, so a chain listed at the count
// stays listed at the next.
Runtime::CheckFrame* Runtime::grow_check_stack(std::uint32_t depth) {
  check_stack_.resize(std::max<std::size_t>(1, check_stack_.size() * 2));
  check_room_ = static_cast<std::uint32_t>(check_stack_.size());
  if (marked_chain_.links == link_changes_) ++marked_chain_.links;
  ++link_changes_;
  return check_stack_.data() + depth;
}

// A frame that scanned past `index` would miss the source moved there, or a
// source there that a write has left to refresh again; the sources after it
// that were scanned are current, so scanning them again finds them so at once
// and counts no change twice. A frame whose memo computes scans nothing.
bool Runtime::rewind_scans_of(const ReactiveNode& observer, std::uint32_t index) {
  bool rewound = false;
  for (std::uint32_t i = 0; i < check_depth_; ++i) {
    CheckFrame& frame = check_stack_[i];
    if (frame.node != &observer || frame.next <= index || frame.next >= kComputing) continue;
    frame.next = index;
    rewound = true;
  }
  return rewound;
}

// A computation marks its frame whatever the bound: computing again counts
// towards it (`compute_rewritten`). The mark also counts as a change of
// links, which a marked chain's computes test for anyway.
void Runtime::rescan_written(const ReactiveNode& memo, std::uint32_t index) {
  if (index < memo.tracked)
    for (std::uint32_t i = 0; i < check_depth_; ++i)
      if (CheckFrame& frame = check_stack_[i]; frame.node == &memo && frame.next == kComputing) {
        frame.next = kRewritten;
        ++link_changes_;
      }
  if (walk_rescans_ < kWalkRescanCap && rewind_scans_of(memo, index)) ++walk_rescans_;
}

void Runtime::drop_check_frames(std::uint32_t base) {
  while (check_depth_ > base) drop_hold(*check_stack_[--check_depth_].node);
}

}  // namespace orv_reactive
