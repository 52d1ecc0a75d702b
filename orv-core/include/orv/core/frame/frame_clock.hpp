#pragma once
// Per-node frame subscriptions. A subscriber registers a callback on a node;
// the clock asks the backend for one frame of that node's native view at a
// time, runs every active subscription of the node when it arrives, and asks
// again while any of them wants more frames. Pausing cancels every request
// and restarts every subscription's timing.
//
// All of it lives in the UI thread's CoreState. Callbacks always run with the
// clock's state released, so they may subscribe, unsubscribe or ask for
// frames themselves.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "orv/base/borrow_cell.hpp"

namespace orv_core::frame {

// What the backend delivers with each frame, in seconds.
struct FrameInfo {
  std::optional<double> target = std::nullopt;  // when the frame is to be shown; absent here
  double time = 0;
};

// A non-negative duration in whole seconds and nanoseconds.
struct FrameDuration {
  std::uint64_t seconds = 0;
  std::uint32_t nanos = 0;
  static FrameDuration from_seconds(double seconds);
  double as_seconds() const { return static_cast<double>(seconds) + nanos * 1e-9; }
  friend bool operator==(const FrameDuration&, const FrameDuration&) = default;
};

// What a subscription's callback receives on each frame.
struct FrameTick {
  FrameDuration now;    // never earlier than the subscription's previous tick
  FrameDuration delta;  // since the previous tick; zero at the first one
  std::optional<FrameDuration> deadline;
};

// Answers true when finished: no more frames for this subscription.
using FrameSubscriber = std::move_only_function<bool(const FrameTick&)>;
// A one-shot native frame callback.
using FrameInfoCallback = std::move_only_function<void(const FrameInfo&)>;

// An outstanding native frame request; dropping it cancels the request.
class FrameCancelHandle {
 public:
  FrameCancelHandle() = default;
  explicit FrameCancelHandle(std::move_only_function<void()> cancel) : cancel_(std::move(cancel)) {}
  FrameCancelHandle(FrameCancelHandle&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
  FrameCancelHandle& operator=(FrameCancelHandle&& other) noexcept {
    if (this != &other) {
      cancel();
      cancel_ = std::exchange(other.cancel_, nullptr);
    }
    return *this;
  }
  ~FrameCancelHandle() { cancel(); }

 private:
  void cancel() {
    if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
  }
  std::move_only_function<void()> cancel_;
};

// Asks the backend for the next frame of a node's native view.
using FrameHook = std::function<FrameCancelHandle(std::uint64_t node, FrameInfoCallback)>;

// The clock's per-thread record (a member of CoreState).
struct FrameClock {
  struct Subscription {
    std::uint64_t node = 0;
    std::shared_ptr<orv::BorrowCell<FrameSubscriber>> callback;
    std::uint64_t epoch = 0;
    bool active = true;
    std::optional<double> last_tick = std::nullopt;
  };
  // A node's request state. `generation` grows with every request and every
  // cancellation, so a frame answering an older request is recognised.
  struct NodeFrame {
    std::optional<FrameCancelHandle> handle;
    std::uint64_t generation = 0;
    bool pending = false;
    bool in_tick = false;
  };
  struct Subscriptions {
    std::map<std::uint64_t, Subscription> subscriptions;  // ordered: ticks run by id
    std::unordered_map<std::uint64_t, NodeFrame> nodes;
    std::shared_ptr<const FrameHook> hook;
    std::uint64_t next_subscription = 0;
    bool paused = false;
    std::optional<double> first_frame_time;
    double latest_frame_time = 0;
  };
  struct Callbacks {
    std::unordered_map<std::uint64_t, FrameInfoCallback> waiting;
    std::uint64_t next_callback = 0;
  };

  orv::BorrowCell<Subscriptions> state;
  orv::BorrowCell<Callbacks> callbacks;
};

// Unsubscribes when dropped.
class FrameSubscription {
 public:
  explicit FrameSubscription(std::uint64_t id) : id_(id) {}
  FrameSubscription(FrameSubscription&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  FrameSubscription& operator=(FrameSubscription&&) = delete;
  ~FrameSubscription();
  std::uint64_t id() const { return id_; }

 private:
  std::uint64_t id_;
};

// --- the calling thread's clock ---

FrameSubscription frame_subscribe(std::uint64_t node, FrameSubscriber callback);
void frame_unsubscribe(std::uint64_t id);
// Makes sure a frame is requested for the node when one of its
// subscriptions is active and the clock runs.
void request_node_frame(std::uint64_t node);
// Drops every subscription and the request of one node (not its children).
void remove_node_frames(std::uint64_t node);
void set_frame_clock_paused(bool paused);
bool frame_clock_paused();
void install_frame_hook(FrameHook hook);
// Seconds since the process-wide start instant.
double frame_clock_now();
// The frame times the clock has seen, if any.
std::optional<std::pair<double, double>> frame_times_seen();

// --- the backend's registry of one-shot native frame callbacks ---

std::uint64_t register_frame_callback(FrameInfoCallback callback);
// Runs and forgets the callback; an unknown id (already run or cancelled)
// does nothing.
void run_frame_callback(std::uint64_t id, const FrameInfo& info);
void drop_frame_callback(std::uint64_t id);

}  // namespace orv_core::frame
