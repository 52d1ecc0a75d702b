#pragma once
// The small poll/waker vocabulary shared by everything that hands results
// across threads (pool jobs, HTTP responses, map tiles). A task polls a
// future with its waker; a pending future keeps a copy of the waker and wakes
// it once the result is there, from whatever thread produced it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace orv_async {

// A cheap, copyable handle that asks for its task to be polled again.
// Copies share one callable; waking may happen on any thread, any number of
// times, and an empty waker wakes nobody.
class Waker {
 public:
  // Wakes what one word names (a task id): made and copied without
  // allocating, for executors that hand out a waker on every poll.
  using WordWake = void (*)(std::uint64_t);

  Waker() = default;
  explicit Waker(std::function<void()> wake)
      : wake_(std::make_shared<const std::function<void()>>(std::move(wake))) {}
  Waker(WordWake wake, std::uint64_t word) : word_wake_(wake), word_(word) {}

  void wake() const {
    if (word_wake_) word_wake_(word_);
    else if (wake_ && *wake_) (*wake_)();
  }
  // True when both wake the same thing: copies of one callable, or the same
  // word with the same function.
  bool same_as(const Waker& other) const {
    return wake_ == other.wake_ && word_wake_ == other.word_wake_ && word_ == other.word_;
  }

 private:
  std::shared_ptr<const std::function<void()>> wake_;
  WordWake word_wake_ = nullptr;
  std::uint64_t word_ = 0;
};

struct Pending {};
inline constexpr Pending pending{};

// The answer of one poll: pending, or ready with a value.
template <class T>
class Poll {
 public:
  Poll(Pending) {}
  Poll(T value) : value_(std::move(value)) {}

  bool is_ready() const { return value_.has_value(); }
  bool is_pending() const { return !value_.has_value(); }
  // Requires is_ready().
  T& value() { return *value_; }
  const T& value() const { return *value_; }

 private:
  std::optional<T> value_;
};

}  // namespace orv_async
