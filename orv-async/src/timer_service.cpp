#include "timer_service.hpp"

#include <algorithm>

#include "orv/base/contained.hpp"

namespace orv_async {
namespace {

// The heap keeps the earliest deadline at the front; equal deadlines come
// out in id order, which is scheduling order.
bool later(const auto& a, const auto& b) {
  return a.deadline != b.deadline ? a.deadline > b.deadline : a.id > b.id;
}

// Re-checks the clock at least this often, so a far deadline never needs a
// wait longer than the platform handles.
constexpr std::chrono::hours kLongestWait{1};

TimerClock::time_point saturating_deadline(TimerClock::time_point now,
                                           std::chrono::nanoseconds delay) {
  delay = std::max(delay, std::chrono::nanoseconds::zero());
  const auto room = TimerClock::time_point::max() - now;
  if (delay >= room) return TimerClock::time_point::max();
  return now + std::chrono::duration_cast<TimerClock::duration>(delay);
}

}  // namespace

TimerService::TimerService(TimerOptions options) : options_(std::move(options)) {}

TimerService::~TimerService() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  wake_.notify_all();
  if (started_) stopped_.wait(lock, [this] { return thread_done_; });
}

TimerService& TimerService::process() {
  // Never destroyed: detached callbacks may still be running at exit.
  static TimerService* service = new TimerService();
  return *service;
}

TimerId TimerService::schedule(std::chrono::nanoseconds delay, TimerCallback callback) {
  TimerCallback replaced;  // released after the lock, should the id repeat
  std::lock_guard lock(mutex_);
  const TimerId id = ++last_id_;
  heap_.push_back({saturating_deadline(options_.now(), delay), id});
  std::push_heap(heap_.begin(), heap_.end(), later<Entry, Entry>);
  auto [slot, inserted] = callbacks_.try_emplace(id);
  if (!inserted) replaced = std::move(slot->second);
  slot->second = std::move(callback);
  // The new thread first waits for this lock, so it sees the new entry.
  if (!started_) started_ = options_.start_thread("orv-timers", [this] { run(); });
  wake_.notify_one();
  return id;
}

void TimerService::cancel(TimerId id) {
  // Destroyed after the lock is released: a callback's captured values may
  // themselves schedule or cancel timers.
  decltype(callbacks_)::node_type forgotten;
  std::lock_guard lock(mutex_);
  forgotten = callbacks_.extract(id);
  // A cancelled entry leaves the heap only once it comes due, and one whose
  // delay saturated never does: once they outnumber the live ones, drop them
  // all. The order is total, so the rebuilt heap runs timers in the same order.
  if (forgotten && heap_.size() - callbacks_.size() > callbacks_.size()) {
    std::erase_if(heap_, [this](const Entry& e) { return !callbacks_.contains(e.id); });
    std::make_heap(heap_.begin(), heap_.end(), later<Entry, Entry>);
  }
}

std::size_t TimerService::queued_entries() {
  std::lock_guard lock(mutex_);
  return heap_.size();
}

void TimerService::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (heap_.empty()) {
      wake_.wait(lock);
      continue;
    }
    const auto now = options_.now();
    const Entry earliest = heap_.front();
    if (now < earliest.deadline) {
      const auto remaining = earliest.deadline - now;
      wake_.wait_for(lock, std::min<TimerClock::duration>(remaining, kLongestWait));
      continue;
    }
    std::pop_heap(heap_.begin(), heap_.end(), later<Entry, Entry>);
    heap_.pop_back();
    auto due = callbacks_.extract(earliest.id);
    if (!due) continue;  // cancelled
    lock.unlock();
    orv::run_contained("orv_async", "a timer callback", due.mapped());
    due = {};
    lock.lock();
  }
  thread_done_ = true;
  stopped_.notify_all();
}

TimerId schedule_async_timer(std::chrono::nanoseconds delay, TimerCallback callback) {
  return TimerService::process().schedule(delay, std::move(callback));
}

void cancel_async_timer(TimerId id) { TimerService::process().cancel(id); }

}  // namespace orv_async
