// The timer service against a plain model under random turns: schedules
// (some never due), cancels of pending, run and unknown ids, callbacks whose
// release cancels another timer, and clock moves. After each turn a zero-delay
// marker, which runs after every due timer, tells when the thread has caught
// up; the ids that ran by then must be the model's, in the model's order.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "orv/testing/model_seeds.hpp"
#include "sync_helpers.hpp"
#include "timer_service.hpp"

namespace orv_async {
namespace {

using namespace std::chrono_literals;
using test::Notification;

constexpr int kSeeds = 40;
constexpr int kTurns = 80;

struct Shared {
  std::mutex mutex;
  std::vector<TimerId> ran;
  std::atomic<TimerClock::rep> ticks{1'000'000'000};
  std::atomic<TimerService*> service{nullptr};  // none while it is destroyed
};

// Cancels `target` (0: nothing) when the callback holding it is released,
// whether it ran or was cancelled.
struct CancelOnRelease {
  std::shared_ptr<Shared> shared;
  TimerId target = 0;
  CancelOnRelease(std::shared_ptr<Shared> s, TimerId t) : shared(std::move(s)), target(t) {}
  CancelOnRelease(CancelOnRelease&& other) noexcept
      : shared(std::move(other.shared)), target(std::exchange(other.target, 0)) {}
  ~CancelOnRelease() {
    if (TimerService* service = shared ? shared->service.load() : nullptr; service && target != 0)
      service->cancel(target);
  }
};

// The timers due, without threads: pending timers by (deadline, id).
class Model {
 public:
  void schedule(TimerId id, std::int64_t deadline, TimerId release_cancels) {
    pending_[{deadline, id}] = release_cancels;
    deadline_of_[id] = deadline;
  }
  void cancel(TimerId id) {
    const auto at = deadline_of_.find(id);
    if (at == deadline_of_.end()) return;
    const auto entry = pending_.find({at->second, id});
    const TimerId next = entry->second;
    pending_.erase(entry);
    deadline_of_.erase(at);
    if (next != 0) cancel(next);  // the released callback cancels its target
  }
  // Runs every timer due at `now`, earliest first, and answers their ids.
  std::vector<TimerId> run_due(std::int64_t now) {
    std::vector<TimerId> ran;
    while (!pending_.empty() && pending_.begin()->first.first <= now) {
      const auto [key, next] = *pending_.begin();
      pending_.erase(pending_.begin());
      deadline_of_.erase(key.second);
      ran.push_back(key.second);
      if (next != 0) cancel(next);
    }
    return ran;
  }
  std::vector<TimerId> pending_ids() const {
    std::vector<TimerId> ids;
    for (const auto& [id, deadline] : deadline_of_) ids.push_back(id);
    return ids;
  }

 private:
  std::map<std::pair<std::int64_t, TimerId>, TimerId> pending_;
  std::map<TimerId, std::int64_t> deadline_of_;
};

TEST(TimerModel, RandomTurnsRunWhatAPlainModelRuns) {
  orv::testing::for_each_model_seed(1, kSeeds, [&](std::uint64_t seed) {
    std::mt19937 random(static_cast<unsigned>(seed));
    auto shared = std::make_shared<Shared>();
    TimerService service(TimerOptions{
        .now = [shared] { return TimerClock::time_point(TimerClock::duration(shared->ticks.load())); }});
    shared->service = &service;
    // Unhooked before the service goes, on every way out of this seed:
    // what is still pending is released with it.
    const std::unique_ptr<Shared, void (*)(Shared*)> unhook(
        shared.get(), [](Shared* s) { s->service = nullptr; });
    Model model;
    std::vector<TimerId> expected;
    TimerId last = 0;

    for (int turn = 0; turn < kTurns; ++turn) {
      const std::int64_t now = shared->ticks.load();
      const std::vector<TimerId> pending = model.pending_ids();
      const auto pick_pending = [&]() -> TimerId {
        return pending.empty() ? 0 : pending[random() % pending.size()];
      };
      switch (random() % 6) {
        case 0:
        case 1:
        case 2: {
          const int kind = static_cast<int>(random() % 8);
          const std::int64_t delay = kind == 0   ? std::numeric_limits<std::int64_t>::max()
                                     : kind == 1 ? 0
                                                 : std::int64_t(random() % 20) * 1'000'000;
          const TimerId target = random() % 3 == 0 ? pick_pending() : 0;
          const TimerId id = ++last;
          const TimerId given = service.schedule(
              std::chrono::nanoseconds(delay),
              [shared, id, hold = CancelOnRelease(shared, target)] {
                std::lock_guard lock(shared->mutex);
                shared->ran.push_back(id);
              });
          ASSERT_EQ(given, id);
          const std::int64_t room = std::numeric_limits<std::int64_t>::max() - now;
          model.schedule(id, delay >= room ? std::numeric_limits<std::int64_t>::max() : now + delay,
                         target);
          break;
        }
        case 3: {
          // Pending, or one that ran, or one never handed out.
          const TimerId id = random() % 4 == 0 ? TimerId(random() % (last + 3)) : pick_pending();
          service.cancel(id);
          model.cancel(id);
          break;
        }
        default:
          shared->ticks += std::int64_t(random() % 25) * 1'000'000;
      }

      // The marker comes due now, after every timer already due.
      auto caught_up = std::make_shared<Notification>();
      const TimerId marker = ++last;
      ASSERT_EQ(service.schedule(0ns,
                                 [shared, marker, caught_up] {
                                   {
                                     std::lock_guard lock(shared->mutex);
                                     shared->ran.push_back(marker);
                                   }
                                   caught_up->notify();
                                 }),
                marker);
      model.schedule(marker, shared->ticks.load(), 0);
      ASSERT_TRUE(caught_up->wait()) << "turn " << turn;
      const std::vector<TimerId> due = model.run_due(shared->ticks.load());
      expected.insert(expected.end(), due.begin(), due.end());
      std::lock_guard lock(shared->mutex);
      ASSERT_EQ(shared->ran, expected) << "turn " << turn;
    }
  });
}

}  // namespace
}  // namespace orv_async
