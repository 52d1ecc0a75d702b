#include "orv/reactive/runtime.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>

#include <fmt/format.h>

#include "orv/base/panic.hpp"
#include "orv/reactive/faults.hpp"

namespace orv_reactive {

static_assert(sizeof(ReactiveNode) == 128, "a node is two cache lines");
static_assert(offsetof(ReactiveNode, subscribers) + sizeof(LinkList) <= 64 &&
                  offsetof(ReactiveNode, record) == offsetof(ReactiveNode, subscribers) &&
                  offsetof(ReactiveNode, origin) == offsetof(ReactiveNode, sources),
              "marking finds the subscribers in the node's first cache line");
static_assert(sizeof(NodeValue) == 16 && offsetof(ReactiveNode, value) + sizeof(NodeValue) <= 64,
              "a read finds the value in the node's first cache line");
static_assert(offsetof(ReactiveNode, version) == offsetof(ReactiveNode, index) + 4 &&
                  std::bit_cast<std::uint64_t>(ReactiveId{1, 2}) == (std::uint64_t{2} << 32 | 1),
              "a node's index and version lie as an id's fields do");
static_assert(std::endian::native == std::endian::little && offsetof(ReactiveNode, stale) == 0 &&
                  offsetof(ReactiveNode, state) == 1 && offsetof(ReactiveNode, queued) == 2 &&
                  offsetof(ReactiveNode, owned) == 3 && offsetof(ReactiveNode, in_use) == 4 &&
                  offsetof(ReactiveNode, removed) == 5 && offsetof(ReactiveNode, kind) == 6,
              "the flags lie in the first word where its masks say");
static_assert(static_cast<int>(NodeState::clean) == 0 && static_cast<int>(NodeState::dirty) == 2 &&
                  static_cast<int>(NodeKind::effect) == 2,
              "the states and the kind the masks' bits stand for");

namespace {

enum class SlotState : std::uint8_t { not_created, alive, torn_down };

using detail::t_runtime;
thread_local SlotState t_state = SlotState::not_created;

// Drops the thread's runtime at thread exit. The slot is marked torn down
// first, so destructors of values that reach for the runtime meet a fault
// instead of a half-destroyed graph.
struct SlotOwner {
  ~SlotOwner() {
    t_state = SlotState::torn_down;
    delete std::exchange(t_runtime, nullptr);
  }
};

thread_local SlotOwner t_owner;

}  // namespace

std::string format_location(const SourceLocation& location) {
  return fmt::format("{}:{}:{}", location.file_name(), location.line(), location.column());
}

Runtime& Runtime::create_for_thread() {
  if (t_state == SlotState::torn_down)
    orv::panic("orv-reactive: the thread's reactive runtime was used after the thread tore it down");
  (void)&t_owner;  // registers the thread-exit action
  t_runtime = new Runtime();
  t_state = SlotState::alive;
  return *t_runtime;
}

// Runtimes in creation order take turns through the top byte: the first
// starts at 1, and a slot would have to be reused millions of times before
// its version reached one that the next runtime starts at.
std::uint32_t Runtime::first_node_version() {
  static std::atomic<std::uint32_t> created{0};
  return (created.fetch_add(1, std::memory_order_relaxed) % 256) << 24 | 1;
}

Runtime::Runtime() {
  root_scope_ = create_detached_scope();
  current_scope_ = root_scope_;
  detail::t_observer = &no_observer_;
}

// What the members' destructors read finds no runtime.
Runtime::~Runtime() { detail::t_observer = &detail::no_runtime_observer; }

bool Runtime::running_code() const {
  // Every other observer is a memo or effect whose code runs; a region
  // pushed within a run keeps that run below it on the stack.
  auto is_run = [this](const ReactiveNode* observer) {
    return observer != &no_observer_ && observer != &id_observer_;
  };
  return check_depth_ > 0 || is_run(detail::t_observer) ||
         std::ranges::any_of(observers_, [&](const Observer& region) { return is_run(region.below); });
}

ReactiveId Runtime::create_node(NodeKind kind, ReactiveId owner, const SourceLocation& location) {
  ScopeData* owner_scope = scopes_.get(owner);
  ReactiveId id = nodes_.insert();
  ReactiveNode& node = nodes_.at(id.index);
  node.owner = owner;
  node.kind = kind;
  node.owned = owner_scope != nullptr;
  const std::uint64_t serial = next_serial_++;
  switch (kind) {
    case NodeKind::signal:
      node.origin = {location, serial};
      break;
    case NodeKind::memo:
      // A slot reused from an earlier memo replaces its record.
      memo_origins_.assign(id.index, {location, serial});
      break;
    case NodeKind::effect:
      node.record = {0, location};
      node.depth = owner_scope ? owner_scope->depth : 0;
      set_drain_key(node, serial);
      break;
  }
  if (owner_scope) owner_scope->nodes.push_back(id);
  return id;
}

// The key takes the place of a value's type in the node. No type's identity,
// the address of a static, lies at or above 2^62, which every packed key does
// through its mark bit; so no typed access takes an effect for a value.
void Runtime::set_drain_key(ReactiveNode& node, std::uint64_t serial) {
  constexpr std::uint64_t kMark = std::uint64_t{1} << 62;
  constexpr std::uint64_t kDepthLimit = std::uint64_t{1} << 22, kSerialLimit = std::uint64_t{1} << 40;
  if (node.depth < kDepthLimit && serial < kSerialLimit) [[likely]] {
    node.value.set_drain_key(std::uint64_t{static_cast<std::uint8_t>(node.order)} << 63 | kMark |
                             std::uint64_t{node.depth} << 40 | serial);
  } else {
    node.value.set_drain_key(0);
    unpacked_serials_[node.index] = serial;
  }
}

std::uint64_t Runtime::serial_of(const ReactiveNode& node) const {
  constexpr std::uint64_t kSerialMask = (std::uint64_t{1} << 40) - 1;
  switch (node.kind) {
    case NodeKind::signal:
      return node.origin.serial;
    case NodeKind::memo: {
      const Origin* origin = memo_origins_.find(node.index);
      return origin ? origin->serial : 0;
    }
    case NodeKind::effect:
      break;
  }
  if (node.drain_key() != 0) return node.drain_key() & kSerialMask;
  auto unpacked = unpacked_serials_.find(node.index);
  return unpacked != unpacked_serials_.end() ? unpacked->second : 0;
}

SourceLocation Runtime::created_at(const ReactiveNode& node) const {
  switch (node.kind) {
    case NodeKind::signal:
      return node.origin.created_at;
    case NodeKind::memo: {
      const Origin* origin = memo_origins_.find(node.index);
      return origin ? origin->created_at : SourceLocation{};
    }
    case NodeKind::effect:
      return node.record.created_at;
  }
  return {};
}

ReactiveNode& Runtime::look_up_and_read(ReactiveId id) {
  Runtime& runtime = current();
  ReactiveNode* node = runtime.nodes_.get(id);
  if (!node) return detail::no_node;
  runtime.track_read_of(*node);
  return *node;
}

void Runtime::track_read(ReactiveId id) {
  if (ReactiveNode* node = nodes_.get(id)) track_read_of(*node);
}

void Runtime::link_read(ReactiveNode& source, ReactiveNode& reader) {
  if (&reader == &no_observer_) return;
  ReactiveNode* found_observer = &reader;
  if (found_observer == &id_observer_) {
    // A reset may have emptied the stack under a run that then went on.
    if (observers_.empty()) return;
    found_observer = nodes_.get(observers_.back().id);
    if (!found_observer) return;
  }
  ReactiveNode& observer = *found_observer;
  // A node is never its own source, and a removed one has no sources left.
  // Only memos and effects read, and only signals and memos are read (an
  // effect's id may reach a read through a handle of another kind).
  if (observer.removed || &observer == &source || !observer.has_sources() || !source.has_subscribers())
    return;
  LinkList& sources = observer.sources;
  std::uint32_t next = observer.tracked;
  for (std::uint32_t i = 0; i < next; ++i)
    if (sources[i].node == &source) return;  // read before in this run
  std::uint32_t found = next;
  while (found < sources.size() && sources[found].node != &source) ++found;
  if (found == sources.size()) {
    sources.push_back({&source, source.subscribers.size()});
    source.subscribers.push_back({&observer, found});
    ++link_changes_;
  }
  if (found != next) swap_sources(observer, next, found);
  observer.tracked = next + 1;
}

void Runtime::swap_sources(ReactiveNode& observer, std::size_t a, std::size_t b) {
  std::swap(observer.sources[a], observer.sources[b]);
  for (std::size_t i : {a, b}) {
    const Link& link = observer.sources[i];
    link.node->subscribers[link.mirror].mirror = static_cast<std::uint32_t>(i);
  }
}

void Runtime::begin_tracking(ReactiveId id) {
  if (ReactiveNode* node = nodes_.get(id)) node->tracked = 0;
}

ReactiveNode* Runtime::end_tracking(ReactiveId id) {
  ReactiveNode* observer = nodes_.get(id);
  if (observer) end_tracking(*observer);
  return observer;
}

void Runtime::unlink_unread(ReactiveNode& observer) {
  while (observer.sources.size() > observer.tracked) {
    const Link& link = observer.sources.back();
    unlink_subscriber(*link.node, link.mirror);
    observer.sources.pop_back();
  }
}

Rc<ValueCell> Runtime::cell_for_write(ReactiveId id) const {
  const ReactiveNode* node = nodes_.get(id);
  return node && node->kind != NodeKind::effect ? Rc<ValueCell>(node->value.cell()) : nullptr;
}

ReactiveNode* Runtime::node_for_write(ReactiveId id) {
  ReactiveNode* node = nodes_.get(id);
  if (!node || !node->holds_value()) return nullptr;
  const ValueCell* cell = node->value.cell();
  if (node->reads != 0 || node->value.held_for_writing() || (cell && cell->read_count() != 0))
    detail::fault_write_during_read();
  return node;
}

void Runtime::set_cell(ReactiveId id, Rc<ValueCell> cell) {
  ReactiveNode* node = nodes_.get(id);
  if (!node || node->kind == NodeKind::effect) return;
  // The replaced value is released at return, after the bookkeeping.
  NodeValue replaced = node->value.store_cell(std::move(cell));
}

// Removes source.subscribers[index], moving the last entry into its place and
// telling that entry's observer where its mirror now is.
void Runtime::unlink_subscriber(ReactiveNode& source, std::size_t index) {
  ++link_changes_;
  Link moved = source.subscribers.back();
  source.subscribers.pop_back();
  if (index == source.subscribers.size()) return;
  source.subscribers[index] = moved;
  moved.node->sources[moved.mirror].mirror = static_cast<std::uint32_t>(index);
}

// The sources a run has confirmed stay in front of those it has not read
// again: a confirmed one that goes leaves its gap at the end of them first,
// so that the last source, perhaps unread, never fills a confirmed place.
void Runtime::unlink_source(ReactiveNode& observer, std::size_t index) {
  std::size_t gap = index;
  if (index < observer.tracked) {
    gap = --observer.tracked;
    if (gap != index) swap_sources(observer, index, gap);
  }
  Link moved = observer.sources.back();
  observer.sources.pop_back();
  if (gap != observer.sources.size()) {
    observer.sources[gap] = moved;
    moved.node->subscribers[moved.mirror].mirror = static_cast<std::uint32_t>(gap);
  } else if (gap == index) {
    return;
  }
  ++source_moves_;
  if (observer.in_use > 0) rewind_scans_of(observer, static_cast<std::uint32_t>(index));
}

void Runtime::clear_sources(ReactiveId id) {
  if (ReactiveNode* observer = nodes_.get(id)) clear_sources(*observer);
}

void Runtime::clear_sources(ReactiveNode& observer) {
  if (!observer.has_sources()) return;
  for (const Link& link : observer.sources) unlink_subscriber(*link.node, link.mirror);
  observer.sources.clear();
  observer.tracked = 0;
}

void Runtime::set_flush_waker(std::function<void()> waker) {
  FlushWaker previous = std::exchange(
      flush_waker_, std::make_shared<const std::function<void()>>(std::move(waker)));
}

void Runtime::set_spawn_hook(std::function<OneShot(SpawnedWork)> hook) {
  SpawnHook previous = std::exchange(
      spawn_hook_, std::make_shared<const std::function<OneShot(SpawnedWork)>>(std::move(hook)));
}

std::optional<OneShot> Runtime::spawn(SpawnedWork work) {
  // A copy: the hook may replace itself while it runs.
  const SpawnHook hook = spawn_hook_;
  if (!hook || !*hook) return std::nullopt;
  return (*hook)(std::move(work));
}

}  // namespace orv_reactive
