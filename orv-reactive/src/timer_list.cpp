/*
 * Keeps pending callbacks in one mutex-guarded list and runs them on the thread that invokes a
 * handle. set_timeout stores the callback with its deadline and creating thread; the returned
 * handle carries id and deadline back to fire_due. That takes out one entry at a time and runs it
 * with the mutex released, so a callback may itself set timers.
 */
#include "timer_list.hpp"

#include <algorithm>
#include <atomic>
#include <limits>
#include <tuple>

#include "orv/base/panic.hpp"

namespace orv_reactive {

std::uint64_t TimerList::add(OneShot callback, TimePoint deadline, std::thread::id owner) {
  std::lock_guard lock(mutex_);
  std::uint64_t id = next_id_++;
  entries_.push_back({std::move(callback), id, owner, deadline});
  return id;
}

std::optional<OneShot> TimerList::take_next(std::uint64_t id, TimePoint reference,
                                            std::thread::id caller) {
  std::lock_guard lock(mutex_);
  auto chosen = entries_.end();
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    // The handle's own entry is eligible whatever its owner and deadline.
    bool eligible = it->id == id || (it->owner == caller && it->deadline <= reference);
    if (!eligible) continue;
    // Equal deadlines fall back to the id, which grows with each add: of ids 4 and 7 due at the
    // same instant, 4 runs first.
    if (chosen == entries_.end() ||
        std::tie(it->deadline, it->id) < std::tie(chosen->deadline, chosen->id))
      chosen = it;
  }
  if (chosen == entries_.end()) return std::nullopt;
  OneShot callback = std::move(chosen->callback);
  *chosen = std::move(entries_.back());
  entries_.pop_back();
  return callback;
}

void TimerList::fire_due(std::uint64_t id, TimePoint deadline, TimePoint now, std::thread::id caller) {
  // Fixed for the whole loop. With now at 95 and a deadline of 100, this thread's entry due at 98
  // still runs before the handle's own.
  TimePoint reference = std::max(now, deadline);
  while (std::optional<OneShot> callback = take_next(id, reference, caller)) (*callback)();
}

std::size_t TimerList::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

namespace {

std::atomic<TimerNowFn> g_timer_now{nullptr};

TimerClock::time_point timer_now() {
  // Loaded once, so the test and the call see the same pointer even if another thread replaces it.
  const TimerNowFn now = g_timer_now.load();
  return now ? now() : TimerClock::now();
}

}  // namespace

void set_timer_clock(TimerNowFn now) { g_timer_now.store(now); }

TimerList& process_timers() {
  static TimerList timers;
  return timers;
}

TimerHandle set_timeout(std::uint32_t delay_ms, OneShot callback) {
  TimerClock::time_point now = timer_now();
  auto delay = std::chrono::duration_cast<TimerClock::duration>(std::chrono::milliseconds(delay_ms));
  // Subtracts from the maximum because now + delay could itself overflow.
  if (now > TimerClock::time_point::max() - delay)
    orv::panic("orv-reactive: timer deadline is past the end of the monotonic clock");
  TimerClock::time_point deadline = now + delay;
  std::uint64_t id = process_timers().add(std::move(callback), deadline, std::this_thread::get_id());
  return TimerHandle(id, deadline);
}

void fire_due_timers(std::uint64_t id, TimerClock::time_point deadline) {
  process_timers().fire_due(id, deadline, timer_now(), std::this_thread::get_id());
}

void TimerHandle::operator()() const { fire_due_timers(id_, deadline_); }

}  // namespace orv_reactive
