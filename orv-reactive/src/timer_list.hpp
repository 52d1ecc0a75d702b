#pragma once
// The timer list behind set_timeout and fire_due_timers, with the instants
// and thread identities passed in so that its choice of entries can be
// tested without waiting.

#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "orv/reactive/timer.hpp"

namespace orv_reactive {

class TimerList {
 public:
  using TimePoint = TimerClock::time_point;

  // Appends an entry and answers its id.
  std::uint64_t add(OneShot callback, TimePoint deadline, std::thread::id owner);

  // Runs the entries `fire_due_timers` chooses, with `reference` the later of
  // `now` and `deadline`. A callback's fault passes to the caller; the list
  // is not locked then and stays usable.
  void fire_due(std::uint64_t id, TimePoint deadline, TimePoint now, std::thread::id caller);

  std::size_t size() const;

 private:
  struct Entry {
    OneShot callback;
    std::uint64_t id;
    std::thread::id owner;
    TimePoint deadline;
  };

  std::optional<OneShot> take_next(std::uint64_t id, TimePoint reference, std::thread::id caller);

  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  std::uint64_t next_id_ = 0;
};

// The process-wide list.
TimerList& process_timers();

}  // namespace orv_reactive
