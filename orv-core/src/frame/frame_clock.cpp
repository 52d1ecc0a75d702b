#include "orv/core/frame/frame_clock.hpp"

#include <algorithm>
#include <cmath>

#include "orv/core/shell/core_state.hpp"
#include "orv/spec/monotonic_clock.hpp"
#include "orv/process/ffi_guard.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/runtime.hpp"

namespace orv_core::frame {
namespace {

using Subscriptions = FrameClock::Subscriptions;
using NodeFrame = FrameClock::NodeFrame;

constexpr double kTwoTo64 = 18446744073709551616.0;

FrameClock& clock() { return shell::core_state().frame_clock; }

// The highest generation of a node record the thread's clock dropped. A
// record made anew counts on from it, so that a tick still on its way for
// an earlier record of the same node never matches the new one.
thread_local std::uint64_t t_frame_retired_generation = 0;

// Drops a node's record and hands it back, so that the caller can let it go
// outside the clock's borrow.
NodeFrame retire_node_record(Subscriptions& s, decltype(Subscriptions::nodes)::iterator record) {
  t_frame_retired_generation = std::max(t_frame_retired_generation, record->second.generation);
  NodeFrame frame = std::move(record->second);
  s.nodes.erase(record);
  return frame;
}

bool has_active(const Subscriptions& s, std::uint64_t node) {
  for (const auto& [id, sub] : s.subscriptions)
    if (sub.node == node && sub.active) return true;
  return false;
}

bool has_any(const Subscriptions& s, std::uint64_t node) {
  for (const auto& [id, sub] : s.subscriptions)
    if (sub.node == node) return true;
  return false;
}

struct Claim {
  std::shared_ptr<const FrameHook> hook;
  std::uint64_t generation;
};

std::optional<Claim> arm_node_frame(std::uint64_t node) {
  auto s = clock().state.borrow_mut();
  if (s->paused || !s->hook || !has_active(*s, node)) return std::nullopt;
  NodeFrame& frame = s->nodes.try_emplace(node, NodeFrame{.generation = t_frame_retired_generation}).first->second;
  if (frame.pending || frame.in_tick) return std::nullopt;
  frame.pending = true;
  return Claim{s->hook, ++frame.generation};
}

// The hook faulted, so no frame is on its way: a claim left standing would
// keep the node from ever being asked a frame again.
void disarm_node_frame(std::uint64_t node, std::uint64_t generation) {
  auto s = clock().state.borrow_mut();
  const auto it = s->nodes.find(node);
  if (it == s->nodes.end() || !it->second.pending || it->second.generation != generation) return;
  ++it->second.generation;  // whatever the hook registered before it faulted is stale
  it->second.pending = false;
}

// Ends the subscription and answers its node. The callback goes after the
// state is released: dropping it runs the subscriber's destructors.
std::optional<std::uint64_t> take_subscription(std::uint64_t id) {
  std::shared_ptr<orv::BorrowCell<FrameSubscriber>> callback;
  auto s = clock().state.borrow_mut();
  const auto it = s->subscriptions.find(id);
  if (it == s->subscriptions.end()) return std::nullopt;
  const std::uint64_t node = it->second.node;
  callback = std::move(it->second.callback);
  s->subscriptions.erase(it);
  return node;
}

void store_node_frame_handle(std::uint64_t node, FrameCancelHandle handle) {
  std::optional<FrameCancelHandle> dropped;  // cancelled after the state is released
  auto s = clock().state.borrow_mut();
  const auto it = s->nodes.find(node);
  if (it == s->nodes.end())
    dropped = std::move(handle);
  else
    dropped = std::exchange(it->second.handle, std::move(handle));
}

// The node's outstanding request once nothing needs it any more.
std::optional<FrameCancelHandle> take_idle_frame_handle(std::uint64_t node) {
  auto s = clock().state.borrow_mut();
  if (!s->paused && has_active(*s, node)) return std::nullopt;
  const auto it = s->nodes.find(node);
  if (it == s->nodes.end()) return std::nullopt;
  ++it->second.generation;
  it->second.pending = false;
  std::optional<FrameCancelHandle> handle = std::exchange(it->second.handle, std::nullopt);
  // A node nothing subscribes to any more (most often one removed from the
  // tree) leaves no record behind: pages that come and go would otherwise
  // leave one each.
  if (!it->second.in_tick && !has_any(*s, node)) retire_node_record(*s, it);
  return handle;
}

struct TickEntry {
  std::uint64_t id;
  std::uint64_t epoch;
  std::shared_ptr<orv::BorrowCell<FrameSubscriber>> callback;
};

std::vector<TickEntry> begin_node_tick(std::uint64_t node, std::uint64_t generation, double time) {
  std::optional<FrameCancelHandle> served;
  std::vector<TickEntry> due;
  auto s = clock().state.borrow_mut();
  const auto it = s->nodes.find(node);
  if (it == s->nodes.end() || !it->second.pending || it->second.generation != generation)
    return due;
  it->second.pending = false;
  served = std::exchange(it->second.handle, std::nullopt);
  if (!(time >= 0 && time < kTwoTo64)) return due;  // NaN fails the first test
  it->second.in_tick = true;
  for (const auto& [id, sub] : s->subscriptions)
    if (sub.node == node && sub.active) due.push_back({id, sub.epoch, sub.callback});
  return due;
}

std::optional<FrameTick> frame_tick_info(std::uint64_t id, std::uint64_t epoch,
                                         const FrameInfo& info) {
  auto s = clock().state.borrow_mut();
  if (s->paused) return std::nullopt;
  const auto it = s->subscriptions.find(id);
  if (it == s->subscriptions.end() || !it->second.active || it->second.epoch != epoch)
    return std::nullopt;
  FrameClock::Subscription& sub = it->second;
  // Time never runs backwards for one subscription.
  const double now = sub.last_tick ? std::max(info.time, *sub.last_tick) : info.time;
  FrameTick tick{.now = FrameDuration::from_seconds(now),
                 .delta = FrameDuration::from_seconds(sub.last_tick ? now - *sub.last_tick : 0),
                 .deadline = std::nullopt};
  if (info.target && std::isfinite(*info.target) && *info.target >= 0 && *info.target >= now)
    tick.deadline = FrameDuration::from_seconds(*info.target);
  sub.last_tick = now;
  return tick;
}

void finish_frame_subscription(std::uint64_t id, std::uint64_t epoch) {
  auto s = clock().state.borrow_mut();
  const auto it = s->subscriptions.find(id);
  if (it == s->subscriptions.end() || it->second.epoch != epoch) return;
  it->second.active = false;
  it->second.last_tick.reset();
}

// All subscriptions of one frame run in one reactive batch, so what they
// write is drained once after the last of them.
void run_tick_callbacks(const std::vector<TickEntry>& due, const FrameInfo& info) {
  orv_reactive::batch([&] {
    for (const TickEntry& entry : due) {
      const std::optional<FrameTick> tick = frame_tick_info(entry.id, entry.epoch, info);
      if (!tick) continue;
      // A callback that faults, or that is already running (it re-entered
      // itself), counts as finished.
      const bool finished = orv_process::ffi_guard(true, [&] {
        auto callback = entry.callback->try_borrow_mut();
        return !callback || (**callback)(*tick);
      });
      if (finished) finish_frame_subscription(entry.id, entry.epoch);
    }
  });
}

void end_node_tick(std::uint64_t node) {
  auto s = clock().state.borrow_mut();
  if (const auto it = s->nodes.find(node); it != s->nodes.end()) it->second.in_tick = false;
}

void finish_node_tick(std::uint64_t node) {
  end_node_tick(node);
  take_idle_frame_handle(node);  // dropping the handle cancels the request
  request_node_frame(node);
}

void frame_tick(std::uint64_t node, std::uint64_t generation, const FrameInfo& info) {
  {
    auto s = clock().state.borrow_mut();
    if (!s->first_frame_time) s->first_frame_time = info.time;
    s->latest_frame_time = info.time;
  }
  const std::vector<TickEntry> due = begin_node_tick(node, generation, info.time);
  try {
    run_tick_callbacks(due, info);
    orv_reactive::Runtime::current().drain_unbatched();
  } catch (...) {
    // An effect that faults while the frame's writes drain ends the tick
    // all the same: a node left in its tick is never asked a frame again.
    finish_node_tick(node);
    throw;
  }
  finish_node_tick(node);
}

}  // namespace

FrameDuration FrameDuration::from_seconds(double seconds) {
  if (!(seconds > 0)) return {};
  if (seconds >= kTwoTo64) return {~std::uint64_t{0}, 999'999'999};
  double whole = std::floor(seconds);
  auto nanos = static_cast<std::uint64_t>(std::llround((seconds - whole) * 1e9));
  auto secs = static_cast<std::uint64_t>(whole);
  if (nanos >= 1'000'000'000) {
    ++secs;
    nanos -= 1'000'000'000;
  }
  return {secs, static_cast<std::uint32_t>(nanos)};
}

FrameSubscription::~FrameSubscription() {
  if (id_ != 0) frame_unsubscribe(id_);
}

FrameSubscription frame_subscribe(std::uint64_t node, FrameSubscriber callback) {
  std::uint64_t id;
  {
    auto s = clock().state.borrow_mut();
    id = ++s->next_subscription;
    s->subscriptions.emplace(
        id, FrameClock::Subscription{
                .node = node,
                .callback = std::make_shared<orv::BorrowCell<FrameSubscriber>>(std::move(callback)),
            });
  }
  try {
    request_node_frame(node);
  } catch (...) {
    // The caller never gets the subscription, so nothing could end it.
    take_subscription(id);
    throw;
  }
  return FrameSubscription(id);
}

void frame_unsubscribe(std::uint64_t id) {
  shell::CoreState* state = shell::core_state_ptr();
  if (!state) return;  // the thread is ending; everything goes with it
  const std::optional<std::uint64_t> node = take_subscription(id);
  if (!node) return;
  take_idle_frame_handle(*node);
  request_node_frame(*node);
}

void request_node_frame(std::uint64_t node) {
  std::optional<Claim> claim = arm_node_frame(node);
  if (!claim) return;
  FrameCancelHandle handle;
  try {
    handle = (*claim->hook)(node, [node, generation = claim->generation](const FrameInfo& info) {
      frame_tick(node, generation, info);
    });
  } catch (...) {
    disarm_node_frame(node, claim->generation);
    throw;
  }
  store_node_frame_handle(node, std::move(handle));
}

void remove_node_frames(std::uint64_t node) {
  std::vector<FrameClock::Subscription> removed;
  std::optional<NodeFrame> frame;
  {
    auto s = clock().state.borrow_mut();
    for (auto it = s->subscriptions.begin(); it != s->subscriptions.end();) {
      if (it->second.node == node) {
        removed.push_back(std::move(it->second));
        it = s->subscriptions.erase(it);
      } else {
        ++it;
      }
    }
    if (const auto it = s->nodes.find(node); it != s->nodes.end()) frame = retire_node_record(*s, it);
  }
}

void set_frame_clock_paused(bool paused) {
  std::vector<std::uint64_t> nodes;
  {
    auto s = clock().state.borrow_mut();
    if (s->paused == paused) return;
    s->paused = paused;
    // Ticks scheduled before are stale, and the first tick after the change
    // reports no elapsed time.
    for (auto& [id, sub] : s->subscriptions) {
      ++sub.epoch;
      sub.last_tick.reset();
      nodes.push_back(sub.node);
    }
    for (const auto& [node, frame] : s->nodes) nodes.push_back(node);
  }
  std::ranges::sort(nodes);
  const auto [first, last] = std::ranges::unique(nodes);
  nodes.erase(first, last);
  for (std::uint64_t node : nodes) {
    take_idle_frame_handle(node);
    request_node_frame(node);
  }
}

bool frame_clock_paused() { return clock().state.borrow()->paused; }

void install_frame_hook(FrameHook hook) {
  std::shared_ptr<const FrameHook> replaced;
  auto s = clock().state.borrow_mut();
  replaced = std::exchange(s->hook, std::make_shared<const FrameHook>(std::move(hook)));
}

double frame_clock_now() { return orv_spec::monotonic_seconds(); }

std::optional<std::pair<double, double>> frame_times_seen() {
  auto s = clock().state.borrow();
  if (!s->first_frame_time) return std::nullopt;
  return std::pair{*s->first_frame_time, s->latest_frame_time};
}

std::uint64_t register_frame_callback(FrameInfoCallback callback) {
  FrameInfoCallback replaced;
  auto c = clock().callbacks.borrow_mut();
  const std::uint64_t id = ++c->next_callback;
  FrameInfoCallback& slot = c->waiting[id];
  replaced = std::exchange(slot, std::move(callback));
  return id;
}

void run_frame_callback(std::uint64_t id, const FrameInfo& info) {
  FrameInfoCallback callback;
  {
    auto c = clock().callbacks.borrow_mut();
    const auto it = c->waiting.find(id);
    if (it == c->waiting.end()) return;
    callback = std::move(it->second);
    c->waiting.erase(it);
  }
  orv_process::ffi_guard([&] { callback(info); });
}

void drop_frame_callback(std::uint64_t id) {
  FrameInfoCallback dropped;
  auto c = clock().callbacks.borrow_mut();
  if (const auto it = c->waiting.find(id); it != c->waiting.end()) {
    dropped = std::move(it->second);
    c->waiting.erase(it);
  }
}

}  // namespace orv_core::frame
