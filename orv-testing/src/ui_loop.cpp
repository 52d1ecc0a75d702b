/*
 * Posts from any thread go, under one mutex, into a queue of ready tasks or a heap of delayed
 * ones. The owner's run calls move delayed tasks that fell due into the queue and take one task
 * out at a time. The task runs after the mutex is released, so it can post to the loop itself.
 */
#include "orv/testing/ui_loop.hpp"

#include <algorithm>
#include <stdexcept>
#include <tuple>

namespace orv::testing {
namespace {

// The standard heap functions keep the greatest element in front, so comparing by "later" puts the
// earliest there: of (due 5, order 0), (5, 1) and (3, 2), the last comes out first, then (5, 0).
struct LaterFirst {
  template <class D>
  bool operator()(const D& a, const D& b) const {
    return std::tie(a.due, a.order) > std::tie(b.due, b.order);
  }
};

}  // namespace

UiLoop::UiLoop() : owner_(std::this_thread::get_id()) {}

UiLoop::~UiLoop() = default;

void UiLoop::post(Task task) {
  {
    std::lock_guard lock(mutex_);
    ready_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void UiLoop::post_delayed(std::chrono::milliseconds delay, Task task) {
  {
    std::lock_guard lock(mutex_);
    delayed_.push_back({Clock::now() + delay, next_order_++, std::move(task)});
    std::ranges::push_heap(delayed_, LaterFirst{});
  }
  wake_.notify_one();
}

std::size_t UiLoop::queued() const {
  std::lock_guard lock(mutex_);
  return ready_.size() + delayed_.size();
}

void UiLoop::check_owner() const {
  if (std::this_thread::get_id() != owner_)
    throw std::logic_error("UiLoop: run from a thread other than its owner");
}

// Due delayed tasks join the ready queue in due order, so a delayed task and
// a plain post made after it fell due run in the order they became ready.
UiLoop::Task UiLoop::take_ready(std::unique_lock<std::mutex>&) {
  Clock::time_point now = Clock::now();
  while (!delayed_.empty() && delayed_.front().due <= now) {
    // Moves the earliest entry to the back, where its task can be moved out and the entry dropped.
    std::ranges::pop_heap(delayed_, LaterFirst{});
    ready_.push_back(std::move(delayed_.back().task));
    delayed_.pop_back();
  }
  if (ready_.empty()) return Task();
  Task task = std::move(ready_.front());
  ready_.pop_front();
  return task;
}

std::size_t UiLoop::run_until_idle() {
  check_owner();
  std::size_t ran = 0;
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      task = take_ready(lock);
    }
    if (!task) return ran;
    task();
    ++ran;
  }
}

bool UiLoop::run_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  check_owner();
  Clock::time_point give_up = Clock::now() + timeout;
  while (!done()) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      for (;;) {
        task = take_ready(lock);
        if (task) break;
        Clock::time_point now = Clock::now();
        // Reached only with nothing ready, so tasks already queued still run past the timeout.
        if (now >= give_up) return done();
        Clock::time_point until = give_up;
        // With 100 ms left and a delayed task due in 30, the wait lasts 30 at most.
        if (!delayed_.empty()) until = std::min(until, delayed_.front().due);
        // Gives up the mutex while it sleeps, so posts can get in; after any wake the loop looks
        // again.
        wake_.wait_until(lock, until);
      }
    }
    task();
  }
  return true;
}

}  // namespace orv::testing
