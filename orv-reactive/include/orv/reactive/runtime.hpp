#pragma once
// The per-thread reactive runtime: it owns every node (signal, memo, effect)
// of its thread in a paged arena whose nodes never move, every scope in a
// generational arena, and the observer stack through which tracked reads find
// the memo or effect that is running.
//
// The runtime calls code it does not own (bodies, computations, equality
// tests, clean-ups, callbacks, wakers) only between two pieces of
// bookkeeping. A node keeps its address while it runs or stores a value:
// disposing it meanwhile only makes its id stale, and the run releases it at
// its end. Any other node is looked up again by id after user code ran,
// because the callee may create or dispose anything.

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <unordered_map>
#include <vector>

#include "orv/base/gen_arena.hpp"
#include "orv/base/scope_guard.hpp"
#include "orv/reactive/effect_queue.hpp"
#include "orv/reactive/link_list.hpp"
#include "orv/reactive/node_code.hpp"
#include "orv/reactive/node_value.hpp"
#include "orv/reactive/origin_table.hpp"
#include "orv/reactive/paged_arena.hpp"

// The runtime's thread-local slots. Code built position-independent for a
// library would reach them through a call into the dynamic linker; the
// initial-exec model reaches them at a fixed offset, as an executable's own
// code does, which keeps the faster model the compiler picks there.
#if defined(__PIC__) && !defined(__PIE__)
#define ORV_REACTIVE_THREAD_SLOT [[gnu::tls_model("initial-exec")]]
#else
#define ORV_REACTIVE_THREAD_SLOT
#endif

namespace orv_reactive {

// Names nothing; the parent of the root scope and of detached scopes.
inline constexpr ReactiveId kNullId{0xFFFFFFFFu, 1};
// Pushed on the observer stack for an untracked region.
inline constexpr ReactiveId kNoObserver{0, 0};

using SourceLocation = std::source_location;
// "file:line:column".
std::string format_location(const SourceLocation& location);

enum class NodeKind : std::uint8_t { signal = 0, memo = 1, effect = 2 };
enum class NodeState : std::uint8_t { clean = 0, check = 1, dirty = 2 };
// Effects of the `normal` class run before `late` ones in every drain.
enum class EffectOrder : std::uint8_t { normal = 0, late = 1 };

using OneShot = std::move_only_function<void()>;

using FlushWaker = std::shared_ptr<const std::function<void()>>;
// Asynchronous work handed to the host's executor: polled with a wake-up
// callback (which it may keep and call from any thread) until it answers
// true. The host answers the call that cancels it.
using SpawnedWork = std::move_only_function<bool(const std::function<void()>& wake)>;
using SpawnHook = std::shared_ptr<const std::function<OneShot(SpawnedWork)>>;

// An effect's creation location, and the count of its takes in the drain
// (an effect's serial is in its drain key, see `ReactiveNode::drain_key`).
struct EffectRecord {
  // The drain round that took the effect up last, as the low 32 bits of its
  // number, and in the high half how often it did: one word, so that a
  // round's first take is one store, and none in the round's first pass
  // (see `Runtime::over_cap`). An effect created during a round holds that
  // round with no take. Only a node untaken for exactly 2^32 rounds could
  // see an old count carried over, and then only towards the re-run cap.
  std::uint64_t round_takes;
  SourceLocation created_at;
};

// Two cache lines: the first holds what marking and reads touch, the
// second what a run of an effect or a memo adds, its sources among them (a
// tracked read confirms a source of the running node, whose second line its
// run has at hand; the check walk reads them beside `last_run`). Where a field
// serves one kind only, a field of the other kinds shares its place, under a
// name of its own: effects hold no value, and signals and memos have no
// drain order.
struct alignas(64) ReactiveNode {
  // The flags fill the node's first word, placed so that each hot test
  // below is one load and compare (runtime.cpp checks the layout): `stale`
  // and `state` tell a current memo and are stored together when a memo
  // computes, so that the read after loads what one store wrote; `state`,
  // `queued`, `in_use` and `owned` tell an effect the drain runs at once
  // (`kDueBits`); `state`, `queued`, `in_use` and `kind` tell a resting
  // effect (`kRestingMask`, `kRestingBits`). Marking sets an effect's flags
  // a byte at a time (a store of two takes as many instructions); the drain
  // holds a due effect with one store over the four it tested.
  static constexpr std::uint32_t kDueBits = 0x0001'0102;
  static constexpr std::uint32_t kHeldBits = 0x0101'0000;
  static constexpr std::uint64_t kRestingMask = 0x00FF'FFFF'FFFF'FFFF;
  static constexpr std::uint64_t kRestingBits = 0x0002'0000'0100'0000;
  // A memo set clean although its value may be out of date (see
  // `set_clean_unrun`): it computes on its next read like a dirty one.
  // Never set on an effect.
  bool stale = false;
  NodeState state = NodeState::clean;
  // Never set on a memo.
  bool queued = false;
  // Whether the owner scope was alive at creation. Disposing a scope removes
  // the nodes it lists, so while the node lives this tells whether its owner
  // does.
  bool owned = false;
  // Holds on the node (its runs, value stores, check frames) in progress;
  // only a node re-entered through its own code nests them.
  std::uint8_t in_use = 0;
  // Disposed while in use or queued; the last user releases the slot. A
  // removed node is clean, so that no test for a node to run or compute
  // passes.
  bool removed = false;
  NodeKind kind = NodeKind::signal;
  EffectOrder order = EffectOrder::late;
  // The node's slot and its version there, kept by the arena; in the order
  // of `ReactiveId`'s fields, so that comparing a node with an id is one
  // comparison.
  std::uint32_t index = 0;
  std::uint32_t version = 0;
  // Whether the node is clean and not stale: `stale` and `state` in one test.
  bool current() const { return flag_bits<std::uint16_t, 0>() == 0; }
  // A queued effect that the drain runs without further ado, the usual one:
  // dirty and queued (and not stale, as no effect is, nor removed, as no
  // dirty node is), not in use, its owner alive at creation, in one test.
  bool due() const { return flag_bits<std::uint32_t, 1>() == kDueBits; }
  // An effect in state clean, not queued and not running, the usual
  // subscriber of a signal that changed: `state`, `queued`, `in_use` and
  // `kind` in one test, which also sees `stale` and `removed` clear (as they
  // are on every effect that a link reaches) and `owned` set.
  bool resting_effect() const { return (flag_bits<std::uint64_t, 0>() & kRestingMask) == kRestingBits; }
  // A memo in `state`, its owner alive at creation and nothing holding it:
  // one that a marked chain computes or passes without further tests (see
  // `Runtime::refresh_marked_chain`). `state`, `queued`, `owned` and `in_use`
  // in one test, as for `due`.
  bool chain_ready(NodeState state) const {
    return flag_bits<std::uint32_t, 1>() == (kOwnedBits | static_cast<std::uint32_t>(state));
  }
  static constexpr std::uint32_t kOwnedBits = 0x0001'0000;
  // Sets a due effect clean, no longer queued and held for its run, the only
  // hold on it, in one store over the flags `due` tested (`owned` stays set).
  void hold_due() { set_flag_bits<std::uint32_t, 1>(kHeldBits); }
  // Sets a memo whose computation ran clean and not stale, in one store: it
  // is owned, as its computation ran, and not queued, as it is a memo.
  void settle_computed() { set_flag_bits<std::uint32_t, 0>(1u << 24); }
  template <class Bits, std::size_t kOffset>
  Bits flag_bits() const {
    Bits bits;
    std::memcpy(&bits, reinterpret_cast<const unsigned char*>(this) + kOffset, sizeof bits);
    return bits;
  }
  template <class Bits, std::size_t kOffset>
  void set_flag_bits(Bits bits) {
    std::memcpy(reinterpret_cast<unsigned char*>(this) + kOffset, &bits, sizeof bits);
  }
  // An effect's drain order (class, depth, creation serial) packed into one
  // word, so that marking compares one key per effect: class in the top bit,
  // a mark bit that keeps every key apart from the types of values, depth in
  // the next 22 bits, serial in the low 40. An effect whose depth or serial
  // does not fit has key 0, which never counts as queued in order, and the
  // runtime keeps its serial.
  std::uint64_t drain_key() const { return value.drain_key(); }
  // Whether the node is a signal or memo holding a value.
  bool holds_value() const { return kind != NodeKind::effect && value.has_value(); }
  // `index` and `version` as the bits of the id naming the node.
  std::uint64_t key_bits() const {
    std::uint64_t bits;
    std::memcpy(&bits, &index, sizeof bits);
    return bits;
  }
  union {
    // Effects: the depth of the owner scope at creation (0 when it was gone).
    std::uint32_t depth = 0;
    // Signals and memos: the `with` closures in flight over a value kept in
    // the node (a value in a cell counts its readers there).
    std::uint32_t reads;
  };
  // Sources confirmed so far by the run in progress (the count of the last
  // run once it is over); the rest of `sources` are those of the last run
  // not read again yet. A removed node, which has no sources, has
  // `kRemovedTracked`: no read confirms a source past its list.
  static constexpr std::uint32_t kRemovedTracked = 0xFFFF'FFFF;
  std::uint32_t tracked = 0;
  // A signal's or memo's value; in an effect, its drain key (see
  // `drain_key`).
  NodeValue value;
  // The tick of the value's last change. A memo whose read met a fault in
  // its refresh holds `kFaultedAt` until it next computes: its reader saw the
  // fault instead of the value, so to its readers that compute is a change,
  // whatever it answers.
  static constexpr std::uint64_t kFaultedAt = ~std::uint64_t{0};
  std::uint64_t changed_at = 0;
  // Whether the node's kind has the list (see below).
  bool has_subscribers() const { return kind != NodeKind::effect; }
  bool has_sources() const { return kind != NodeKind::signal; }
  // Each kind lacks one of the two lists (a signal reads nothing, nothing
  // reads an effect) and keeps its creation record in that list's place; a
  // memo, which has both, keeps it in the runtime (see `Runtime::created_at`).
  union {
    LinkList subscribers;  // signals, memos: the memos and effects reading it
    EffectRecord record;   // effects
  };
  union {
    LinkList sources;  // memos, effects: read in the last run
    Origin origin;     // signals
  };
  std::uint64_t last_run = 0;
  ReactiveId owner;
  NodeCode code;

  // Starts as a signal without links.
  constexpr ReactiveNode() : subscribers(), sources() {}
  // Moved only once unlinked (see `LinkList`), by the arena and disposal.
  ReactiveNode(ReactiveNode&&) = default;
  ReactiveNode& operator=(ReactiveNode&&) = default;
  ~ReactiveNode() {
    if (has_subscribers()) subscribers.clear();
    if (has_sources()) sources.clear();
  }
};

inline ReactiveId Link::id() const { return {node->index, node->version}; }

namespace detail {
// What reads of a node that is gone find: a node without value. Never
// written.
inline constinit ReactiveNode no_node;
// What a thread without runtime (none yet, or torn down) observes: having
// no sources, it sends every tracked read to the slow path, which creates
// the runtime or faults. Never written.
inline constinit ReactiveNode no_runtime_observer;
// The observer of the calling thread's runtime (see `Runtime`). It lives
// beside the runtime rather than in it, so that a tracked read reaches it
// with one load and without asking whether the runtime exists yet.
ORV_REACTIVE_THREAD_SLOT inline constinit thread_local ReactiveNode* t_observer = &no_runtime_observer;
}  // namespace detail

// A node named by its address and the version it had, for code that keeps
// a node across user code: gone once its slot's version moved on. Nodes
// never move and their pages live with the runtime.
struct NodeRef {
  ReactiveNode* node;
  std::uint32_t version;
  ReactiveNode* get() const { return node->version == version ? node : nullptr; }
};

struct ContextEntry {
  TypeId type;
  std::shared_ptr<void> value;
};

struct ScopeData {
  std::vector<ReactiveId> children;
  std::vector<ReactiveId> nodes;  // in creation order
  std::vector<OneShot> cleanups;  // in registration order
  ReactiveId parent = kNullId;
  std::vector<ContextEntry> contexts;  // at most one per type
  std::uint32_t depth = 0;
};

class Runtime {
 public:
  // The calling thread's runtime, created on first use. Faults once the
  // thread's runtime has been torn down.
  static Runtime& current();

  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // --- nodes and tracking ---
  ReactiveId create_node(NodeKind kind, ReactiveId owner, const SourceLocation& location);
  const ReactiveNode* node(ReactiveId id) const { return nodes_.get(id); }
  bool is_alive(ReactiveId id) const { return nodes_.contains(id); }
  std::size_t node_count() const { return nodes_.size(); }
  // The node's creation serial and location.
  std::uint64_t serial_of(const ReactiveNode& node) const;
  SourceLocation created_at(const ReactiveNode& node) const;

  void track_read(ReactiveId id);
  void push_observer(ReactiveId id) {
    observers_.push_back({id, detail::t_observer});
    ++pushed_;
    detail::t_observer = id.version == 0 ? &no_observer_ : &id_observer_;
  }
  // Ends the innermost region pushed above; nothing when there is none.
  void pop_observer() {
    if (observers_.empty()) return;
    detail::t_observer = observers_.back().below;
    observers_.pop_back();
    --pushed_;
  }
  // The regions pushed from outside (runs of memos and effects not counted).
  std::size_t observer_depth() const { return pushed_; }
  // Whether a memo's computation or an effect's body is running on the
  // thread, also outside a drain (an effect's first run, a memo read from
  // plain code) and inside regions pushed within it. Not for hot paths.
  bool running_code() const;
  // Tracks the read, then answers the node's value as a cell: its own cell,
  // or a new one holding a copy of a value kept in the node; null when the
  // node is gone, holds no value or a value being written in the node.
  Rc<ValueCell> read_value_cell(ReactiveId id) { return shared_value(thread_read_node(id)); }
  // A tracked read of the node on the calling thread's runtime, without
  // looking the runtime up (the read finds the observer directly, see
  // `detail::t_observer`); `detail::no_node` when it is gone. Its value may
  // change or go as soon as code runs that can write or dispose the node.
  static ReactiveNode& thread_read_node(ReactiveId id) {
    ReactiveNode& observer = *detail::t_observer;
    if (ReactiveNode* source = expected_source(observer, id)) [[likely]] {
      ++observer.tracked;
      return *source;
    }
    return look_up_and_read(id);
  }
  // The cell a write of a value in a cell replaces or mutates; null when the
  // node is gone or holds none (values kept in the node are written through
  // `node_for_write`).
  Rc<ValueCell> cell_for_write(ReactiveId id) const;
  // The signal or memo a write of its value goes to; null when it is gone or
  // holds no value. Faults while a read closure or a write of its value is
  // in flight.
  ReactiveNode* node_for_write(ReactiveId id);
  // The value of a signal or memo, for its first store; null when the node
  // is gone or an effect.
  NodeValue* value_of(ReactiveId id) {
    ReactiveNode* node = nodes_.get(id);
    return node && node->kind != NodeKind::effect ? &node->value : nullptr;
  }
  // Stores the cell's value in the node (see `NodeValue::store_cell`);
  // nothing for an effect.
  void set_cell(ReactiveId id, Rc<ValueCell> cell);
  void clear_sources(ReactiveId id);
  // A run of a memo or effect re-reads its sources: those read again keep
  // their links, and `end_tracking` unlinks the ones the run did not read.
  void begin_tracking(ReactiveId id);
  // Answers the node, or null when it is gone.
  ReactiveNode* end_tracking(ReactiveId id);
  // As above, for a node in use.
  void end_tracking(ReactiveNode& observer) {
    if (observer.has_sources() && observer.sources.size() > observer.tracked)
      unlink_unread(observer);
  }
  void set_flush_waker(std::function<void()> waker);
  // Replaces the host's executor for asynchronous work.
  void set_spawn_hook(std::function<OneShot(SpawnedWork)> hook);
  // Hands `work` to the spawn hook and answers its cancel call; none (and
  // `work` dropped) when no hook is installed.
  std::optional<OneShot> spawn(SpawnedWork work);
  // Adds a hook run, in the order added, at the end of every drain once its
  // effects have settled (before the one-shot turn-end callbacks). Hooks
  // stay for the life of the thread.
  void add_turn_end_hook(std::function<void()> hook);

  // --- propagation and the drain ---
  FlushWaker notify_changed(ReactiveId id, bool changed);
  ReactiveId create_effect(NodeCode body, EffectOrder order,
                           const SourceLocation& location);
  void drain();
  void drain_unbatched();
  std::vector<OneShot> take_turn_end_callbacks();
  void reset_turn_state();
  bool in_turn() const { return draining_ || batch_depth_ > 0; }
  void queue_turn_end(OneShot callback) { turn_end_callbacks_.push_back(std::move(callback)); }
  void begin_batch() { ++batch_depth_; }
  // Lowers the depth, never below 0.
  void end_batch() {
    if (batch_depth_ > 0) --batch_depth_;
  }
  // Drains when the outermost batch has ended and work is waiting.
  void finish_batch();
  std::uint32_t batch_depth() const { return batch_depth_; }
  bool draining() const { return draining_; }
  bool flush_scheduled() const { return flush_scheduled_; }
  // The queued effects that are still alive, in queue order.
  std::vector<ReactiveId> pending() const;
  std::uint64_t clock() const { return clock_; }

  // --- memos ---
  ReactiveId create_memo(NodeCode computation, const SourceLocation& location);
  void refresh_memo(ReactiveId id);
  // Refreshes the memo, then tracks the read and answers its value as a
  // cell: `refresh_memo` and `read_value_cell` in one.
  Rc<ValueCell> read_memo_cell(ReactiveId id) { return shared_value(thread_read_memo_node(id)); }
  // `thread_read_node` after `refresh_memo`. A computation mostly reads the
  // memos it read last time, in the same order, and the check walk has just
  // brought them up to date: the running observer's next source then names
  // the memo (see `expected_source`).
  static ReactiveNode& thread_read_memo_node(ReactiveId id) {
    ReactiveNode& observer = *detail::t_observer;
    ReactiveNode* source = expected_source(observer, id);
    // Whatever kind of node that is, a clean one needs no refresh.
    if (source && source->current()) [[likely]] {
      ++observer.tracked;
      return *source;
    }
    return look_up_and_read_memo(id, source);
  }

  // --- scopes ---
  ReactiveId root_scope() const { return root_scope_; }
  ReactiveId current_scope() const { return current_scope_; }
  ReactiveId& current_scope_slot() { return current_scope_; }
  const ScopeData* scope(ReactiveId id) const { return scopes_.get(id); }
  ScopeData* scope(ReactiveId id) { return scopes_.get(id); }
  // A child of `parent` (depth 1 and listed nowhere when the parent is gone).
  ReactiveId create_child_scope(ReactiveId parent);
  // A scope without parent at depth 0, listed by no other scope.
  ReactiveId create_detached_scope();
  void dispose_scope(ReactiveId id);
  void add_cleanup(ReactiveId scope, OneShot cleanup);
  void provide_context(ReactiveId scope, TypeId type, std::shared_ptr<void> value);
  // Nearest context of the type, walking up from `scope`; null when none.
  const ContextEntry* find_context(ReactiveId scope, TypeId type) const;

 private:
  // What a run of a memo or effect replaces and puts back when it ends: the
  // observer, the regions pushed from outside, the current scope.
  struct Surroundings {
    ReactiveNode* observer;
    std::size_t pushed;
    ReactiveId scope;
  };
  void unlink_source(ReactiveNode& observer, std::size_t index);
  void unlink_subscriber(ReactiveNode& source, std::size_t index);
  void swap_sources(ReactiveNode& observer, std::size_t a, std::size_t b);
  void clear_sources(ReactiveNode& observer);
  // Subscribes the running observer to `source`. Re-runs mostly read what
  // they read last time, in the same order: that case only moves the
  // observer's count of confirmed sources on. It needs no other test: a node
  // is never its own source, and a removed one has no sources left.
  void track_read_of(ReactiveNode& source) {
    ReactiveNode* observer = detail::t_observer;
    const std::uint32_t next = observer->tracked;
    if (next < observer->sources.size() && observer->sources[next].node == &source) [[likely]] {
      observer->tracked = next + 1;
      return;
    }
    link_read(source, *observer);
  }
  // A run mostly reads what its last run read, in the same order, and a
  // link only ever joins live nodes: when the node `id` names is the running
  // observer's next source, it is found through that link, without an arena
  // lookup. Null otherwise. Confirming it (`++observer.tracked`) tracks the
  // read, as `track_read_of` would.
  static ReactiveNode* expected_source(const ReactiveNode& observer, ReactiveId id) {
    const std::uint32_t next = observer.tracked;
    if (next >= observer.sources.size()) return nullptr;
    ReactiveNode* source = observer.sources.node_at(next);
    return source->key_bits() == std::bit_cast<std::uint64_t>(id) ? source : nullptr;
  }
  static Rc<ValueCell> shared_value(const ReactiveNode& node) {
    return node.kind != NodeKind::effect ? node.value.share_cell() : nullptr;
  }
  // `thread_read_node` of any other read.
  [[gnu::noinline]] static ReactiveNode& look_up_and_read(ReactiveId id);
  // A read that is not the observer's next source of its last run (also
  // every read under an observer pushed by id).
  [[gnu::noinline]] void link_read(ReactiveNode& source, ReactiveNode& observer);
  // Unlinks the sources of the last run that this run did not read.
  void unlink_unread(ReactiveNode& observer);
  // A memo that would compute or check its sources when read.
  static bool needs_refresh(const ReactiveNode& node) {
    return node.kind == NodeKind::memo && !node.current();
  }
  // The same for a node read as a source: only memos ever leave clean (no
  // marking reaches a signal, and nothing reads an effect), so the flags
  // alone tell.
  static bool source_needs_refresh(const ReactiveNode& source) {
    return !source.current();
  }
  static Runtime& create_for_thread();
  // Brings a memo that needs refreshing (the caller has found so) up to date.
  void refresh_memo(ReactiveNode& node);
  // `thread_read_memo_node` of a memo that is not the observer's next source
  // (`expected` is null) or needs refreshing; kept out of line so that the
  // common read stays small.
  [[gnu::noinline]] static ReactiveNode& look_up_and_read_memo(ReactiveId id, ReactiveNode* expected);
  // With `kLeave` and `owned`, see `run_observer_within`. The caller has set
  // the effect clean and holds it in use (with `kSoleHold`, as the only
  // one); the run drops that hold.
  template <bool kLeave, bool kSoleHold>
  void run_effect(const Surroundings& around, ReactiveNode& node, bool owned);
  struct CheckFrame;
  // Runs the memo's computation and stores the result, for the check walk
  // whose top frame, `frame` at `depth - 1`, holds the memo; answers where
  // that frame is afterwards.
  CheckFrame* compute_in_walk(const Surroundings& around, ReactiveNode& node, CheckFrame* frame,
                              std::uint32_t depth);
  // `compute_in_walk` without the frame: one compute and its stamps. `owned`
  // is `node.owned`, which a caller that tested it already passes on as a
  // constant.
  void compute_once(const Surroundings& around, ReactiveNode& node, bool owned);
  // A write reached a source the computation that just ended had read: the
  // memo computes again while that goes on.
  [[gnu::noinline]] void compute_rewritten(const Surroundings& around, ReactiveNode& node,
                                           std::uint32_t at);
  // Ends the regions that a run left pushed above `depth`. None are left
  // after a reset, or after a run that popped more than it pushed.
  [[gnu::noinline]] void drop_observers_above(std::size_t depth) {
    if (pushed_ > depth) {
      observers_.resize(depth);
      pushed_ = depth;
    }
  }
  Surroundings surroundings() const { return {detail::t_observer, pushed_, current_scope_}; }
  void end_observing(const Surroundings& around) {
    if (pushed_ != around.pushed) [[unlikely]]
      drop_observers_above(around.pushed);
    detail::t_observer = around.observer;
    current_scope_ = around.scope;
  }
  // Runs `body` with `node` observing and its owner scope current, within
  // `around`; true when the node is still alive afterwards. The caller holds
  // the node in use.
  template <bool kLeave, class F>
  bool run_observer_within(const Surroundings& around, ReactiveNode& node, bool owned, F&& body);
  // `run_observer_within` of a node the caller holds in use, dropping that
  // hold at its end; with `kSoleHold`, no other hold on it was in place.
  template <bool kLeave, bool kSoleHold, class F>
  bool run_held(const Surroundings& around, ReactiveNode& node, bool owned, F&& body);
  // A hold (`in_use`) keeps a node in place; ends one hold of `node`, and the
  // last hold of a removed node releases it.
  void drop_hold(ReactiveNode& node) {
    if (--node.in_use == 0 && node.removed) release_removed(node);
  }
  // Drops what a removed node held (its value, code and lists); its slot
  // is freed too unless the queue still names it.
  void release_removed(ReactiveNode& node);
  // Frees the slot of a removed node that the queue let go of, unless it is
  // still held.
  void dequeue_removed(ReactiveNode& node);
  // Stamps a memo that computed; an equal value is no change.
  void stamp_memo(ReactiveNode& node, bool changed);
  // Stores the value the memo's computation kept and stamps the memo. The
  // caller holds the node in use.
  [[gnu::noinline]] void store_kept_value(const Surroundings& around, ReactiveNode& node);
  // Marks what reads the node, which has subscribers, as after a change of
  // its value: its direct subscribers dirty, the nodes behind them in
  // check, effects queued.
  void mark_from(ReactiveNode& node);
  // Whether the link is to an effect whose run is in progress from a source
  // that run has not read again: a run starts from no sources, so a write
  // there does not reach it.
  static bool running_unread(const Link& link) {
    return link.node->in_use != 0 && link.mirror >= link.node->tracked;
  }
  template <bool kWalking>
  void mark_behind(ReactiveNode& memo);
  // Computes the memos of `marked_chain_` below its last one, `last`, from
  // the first up, for as long as the chain is as marking found it; the walk
  // that holds `last` at `depth - 1` does what is left.
  void refresh_marked_chain(const Surroundings& around, const ReactiveNode& last,
                            std::uint32_t depth);
  // After a fault in a walk: sets the memos in check that `memo` reads,
  // directly or not, clean and stale (see `set_walk_stale`).
  void set_stale_above(const ReactiveNode& memo);
  // `mark_behind` reaching an effect not marked yet; kept out of line, so
  // that the walk through memos stays small.
  [[gnu::noinline]] void reach_effect(const Link& link);
  void queue_effect(ReactiveNode& effect);
  bool effect_sources_changed(NodeRef effect);
  void set_clean_unrun(ReactiveNode& effect);
  void run_round(std::uint64_t round);
  // `first_take` is the round's `EffectRecord::round_takes` after an
  // effect's first take in it; `kFirstPass` tells the round's first pass
  // over the queue (see `over_cap`).
  template <bool kFirstPass>
  void take_up(const Surroundings& around, ReactiveNode& effect, std::uint64_t first_take);
  // `take_up` of an effect that is not due (see `ReactiveNode::due`).
  [[gnu::noinline]] void take_up_other(const Surroundings& around, ReactiveNode& effect,
                                       std::uint64_t first_take);
  // Counts a take of the effect in this round, its `queued` flag cleared; true
  // when it is over the re-run cap, which then skips it.
  bool over_cap(const Surroundings& around, ReactiveNode& effect, std::uint64_t first_take);
  // `over_cap` of a take after the first in the round; out of line, so that
  // the first take compares and stores the word alone.
  [[gnu::noinline]] bool over_cap_again(const Surroundings& around, ReactiveNode& effect);
  // An effect taken up more often in this round than the re-run cap allows.
  [[gnu::noinline]] void skip_over_cap(ReactiveNode& effect);
  void sort_in_drain_order(EffectQueue& effects);
  void run_turn_end_hooks();
  void remove_node(ReactiveId id, std::vector<ReactiveNode>& graveyard);

  // Each runtime's node slots start at a version of their own, so that a
  // handle carried to another thread names no node there rather than an
  // unrelated one in the same slot.
  static std::uint32_t first_node_version();
  PagedArena<ReactiveNode> nodes_{first_node_version()};
  orv::GenArena<ScopeData> scopes_;
  // The observer stack. Its top is `detail::t_observer`: the running memo
  // or effect, `id_observer_` for an id pushed from outside (looked up on
  // use), or `no_observer_` for the empty observer and an empty stack. A run
  // keeps the observer it replaces on the call stack; a region pushed from
  // outside keeps it here.
  struct Observer {
    ReactiveId id;
    ReactiveNode* below;
  };
  std::vector<Observer> observers_;
  // `observers_.size()`, kept apart: every run compares it.
  std::size_t pushed_ = 0;
  // Never linked: their empty source lists send every read to `link_read`,
  // so that a tracked read needs no test for the case without observer.
  ReactiveNode id_observer_;
  ReactiveNode no_observer_;
  // Effects flagged `queued`. A queued effect that is disposed loses its
  // value and body as any other node, but keeps its slot, flagged removed,
  // until the drain takes it up or a reset drops it: the queue names it by
  // address alone.
  EffectQueue pending_;
  std::vector<OneShot> turn_end_callbacks_;
  ReactiveId root_scope_;
  ReactiveId current_scope_;
  // The stamp of the latest change (`changed_at`): each change takes the
  // next tick, and a run (`last_run`) is stamped with the clock as it ends,
  // so that a change came after a run exactly when its stamp is the later.
  std::uint64_t clock_ = 1;
  std::uint64_t next_serial_ = 0;
  FlushWaker flush_waker_;
  SpawnHook spawn_hook_;
  std::vector<FlushWaker> turn_end_hooks_;
  std::uint32_t batch_depth_ = 0;
  bool draining_ = false;
  bool flush_scheduled_ = false;
  std::uint64_t drain_rounds_ = 0;  // rounds ever started; stamps run counts
  // A tick taken as the round in progress began: its runs are stamped at or
  // past it, every earlier run before it.
  std::uint64_t round_clock_ = 0;
  // Moves on whenever a link is made or goes and whenever a node is removed,
  // so that what was found about the links at one count still holds at it;
  // also when a write reaches a source a computation in progress has read,
  // and when the check walk's frames move (`grow_check_stack`): a walk whose
  // compute left the count as it was finds its frame where it was, unmarked.
  std::uint64_t link_changes_ = 0;
  // The run of memos a marking went down first, listed as it went: from the
  // first, each memo is the one reader of the memo before, as found at
  // `links`. While no link has changed since, marking from the same first
  // memo goes along the list instead of from each memo to the next, and a
  // read of `last`, the memo the latest marking reached last (`nodes[last_at]`),
  // computes the memos up to it in that order, without going down to the
  // first memo first. While such a read goes along the list (`held`),
  // markings leave it alone and set `last` to none.
  struct MarkedChain {
    std::vector<ReactiveNode*> nodes;
    ReactiveNode* last = nullptr;
    std::size_t last_at = 0;
    std::uint64_t links = 0;
    bool held = false;
  };
  MarkedChain marked_chain_;
  // Scratch lists reused so that marking and sorting allocate nothing.
  std::vector<ReactiveNode*> mark_work_;
  struct OrderKey {
    bool gone;
    EffectOrder order;
    std::uint32_t depth;
    std::uint64_t serial;
    std::uint32_t position;
    ReactiveNode* effect;
  };
  std::vector<OrderKey> order_keys_;
  // Drain-order key of the effect queued last, and whether every effect in
  // `pending_` was queued in drain order (then strictly rising keys).
  std::uint64_t last_queued_ = 0;
  // Packs the node's class, depth and `serial` into its drain key.
  void set_drain_key(ReactiveNode& node, std::uint64_t serial);
  // The serials of the nodes whose key could not hold them, by slot.
  std::unordered_map<std::uint32_t, std::uint64_t> unpacked_serials_;
  // The creation records of the live memos: a memo uses both of its lists,
  // and no hot path reads the record.
  OriginTable memo_origins_;
  bool pending_in_order_ = true;
  EffectQueue spare_taken_;
  // A memo in `refresh_memo`'s check walk, held in use while its frame is
  // on the stack. A memo in state check scans its sources (`next` indexes
  // those still to check, `changed` tells whether one checked so far
  // changed); any other computes at once. The top frame's two fields are
  // only written when the walk goes down from it, and as its memo computes:
  // `next` is then `kComputing`, and `kRewritten` once a write reached a
  // source that computation had read.
  struct CheckFrame {
    ReactiveNode* node;
    std::uint32_t next;
    bool changed;
  };
  static constexpr std::uint32_t kComputing = UINT32_MAX - 1;
  static constexpr std::uint32_t kRewritten = UINT32_MAX;
  // The walk's frames are `check_stack_[0..check_depth_)`; the vector only
  // provides the room (`check_room_` frames), so that a push is a store and a
  // count.
  std::vector<CheckFrame> check_stack_;
  std::uint32_t check_depth_ = 0;
  std::uint32_t check_room_ = 0;
  // Pushes a frame at `depth`, which it moves on, and answers it. `frame`
  // is where the frame goes unless the room must grow first.
  CheckFrame* push_check_frame(ReactiveNode& node, std::uint32_t& depth, CheckFrame* frame) {
    if (depth == check_room_) [[unlikely]]
      frame = grow_check_stack(depth);
    ++depth;
    ++node.in_use;
    frame->node = &node;
    return frame;
  }
  // Answers where the frame at `depth` goes after growing.
  [[gnu::noinline]] CheckFrame* grow_check_stack(std::uint32_t depth);
  // The check depth when the drain in progress began: frames below it are
  // those of computations that started the drain.
  std::uint32_t drain_floor_ = 0;
  // Faults when `memo`, held and in need of bringing up to date, has a frame
  // in `check_stack_[drain_floor_..top)`: the walk has come back to it.
  [[gnu::noinline]] void fault_if_cycle(const ReactiveNode& memo, std::uint32_t top) const;
  // Pops the frames above `base`, dropping their holds.
  void drop_check_frames(std::uint32_t base);
  // Sets the memos of the frames above `base` clean and stale, after a fault.
  void set_walk_stale(std::uint32_t base);
  // Unlinks that moved a source to another place in its observer's list (a
  // removal swaps the last source into the gap). A loop over an effect's
  // sources that lets code run between its steps, which may dispose nodes,
  // starts over when this changed meanwhile; the check walk's frames are
  // rewound instead (`rewind_scans_of`).
  std::uint64_t source_moves_ = 0;
  // Check frames of `observer` that scanned past `index`, where a source was
  // moved, scan again from there; true when one did.
  [[gnu::noinline]] bool rewind_scans_of(const ReactiveNode& observer, std::uint32_t index);
  // Marking reached `memo`, held, through its source at `index`: a write
  // from a computation left that source to refresh again. A scan past it goes
  // back; a computation that has read it computes again (`kRewritten`).
  [[gnu::noinline]] void rescan_written(const ReactiveNode& memo, std::uint32_t index);
  // The scans that writes have sent back since the outermost walk began. A
  // computation that writes again each time it computes, with a value that
  // sends a scan back to a memo that writes in turn, would have the walk go
  // round for ever; past `kWalkRescanCap` the walk goes on without going
  // back, as it does without writes.
  static constexpr std::uint32_t kWalkRescanCap = 100;
  std::uint32_t walk_rescans_ = 0;
};

namespace detail {
ORV_REACTIVE_THREAD_SLOT inline thread_local Runtime* t_runtime = nullptr;
}  // namespace detail

inline Runtime& Runtime::current() {
  if (Runtime* runtime = detail::t_runtime) [[likely]]
    return *runtime;
  return create_for_thread();
}

// Observes as `id` (or as nobody, for kNoObserver) until the guard ends.
class ObserverGuard {
 public:
  ObserverGuard(Runtime& runtime, ReactiveId id) : runtime_(runtime) { runtime_.push_observer(id); }
  ObserverGuard(const ObserverGuard&) = delete;
  ObserverGuard& operator=(const ObserverGuard&) = delete;
  ~ObserverGuard() { runtime_.pop_observer(); }

 private:
  Runtime& runtime_;
};

// Runs `f` with no observer: reads inside subscribe nothing.
template <class F>
decltype(auto) untrack(F&& f) {
  ObserverGuard guard(Runtime::current(), kNoObserver);
  return std::forward<F>(f)();
}

}  // namespace orv_reactive
