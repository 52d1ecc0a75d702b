#pragma once
// The process-wide blocking-job pool, "orv-blocking": work too slow for the
// UI thread runs on a pool thread, and its result comes back through a
// BlockingHandle that the submitting task polls with its waker. Threads
// start on demand, up to max(4, min(32, logical processors)), and end after
// two seconds without work.
//
//   auto handle = orv_async::spawn_blocking([bytes] { return decode(bytes); });
//   ... later, in the task's poll:
//   auto poll = handle.poll(waker);
//   if (poll.is_ready()) use(std::move(poll.value()));   // value or BlockingError

#include <atomic>
#include <cstdint>
#include <exception>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "orv/async/waker.hpp"
#include "orv/base/contained.hpp"

namespace orv_async {

struct BlockingError {
  enum class Kind : std::uint8_t { Panicked = 0, NeverRan = 1 };
  Kind kind;

  // "the blocking job panicked" / "the blocking job never ran: no pool thread could start"
  std::string_view message() const;
  friend bool operator==(const BlockingError&, const BlockingError&) = default;
};

template <class T>
using BlockingOutcome = std::expected<T, BlockingError>;

// A job owns its work until a pool thread runs it; a job released without
// running still reports to its handle (see CompletionSlot).
using BlockingJob = std::move_only_function<void()>;

// Queues `job` and starts a pool thread when every started thread is busy.
// A job that no thread can ever run is released without running. Any thread.
void blocking_submit(BlockingJob job);

namespace detail {

// Shared between a job and its handle. The waker is always woken after the
// slot's lock is released, so it may poll again at once.
template <class T>
class CompletionSlot {
 public:
  void complete(std::optional<BlockingOutcome<T>> outcome) {
    Waker waker;
    {
      std::lock_guard lock(mutex_);
      outcome_ = std::move(outcome);
      completed_ = true;
      waker = std::exchange(waker_, Waker{});
    }
    waker.wake();
  }

  Poll<BlockingOutcome<T>> poll(const Waker& waker) {
    std::lock_guard lock(mutex_);
    if (outcome_) {
      BlockingOutcome<T> outcome = std::move(*outcome_);
      outcome_.reset();
      return outcome;
    }
    if (!completed_) {
      waker_ = waker;
      return pending;
    }
    return BlockingOutcome<T>(std::unexpect, BlockingError{BlockingError::Kind::NeverRan});
  }

 private:
  std::mutex mutex_;
  std::optional<BlockingOutcome<T>> outcome_;
  bool completed_ = false;
  Waker waker_;
};

// Tells a slot that its job went without an outcome, unless the job took
// the slot to report one: the handle then sees NeverRan. It runs in a
// destructor, where a waker's fault would end the process, so the fault is
// contained, as on a pool thread.
template <class T>
struct UnrunNotice {
  std::shared_ptr<CompletionSlot<T>> slot;

  explicit UnrunNotice(std::shared_ptr<CompletionSlot<T>> s) : slot(std::move(s)) {}
  UnrunNotice(UnrunNotice&&) noexcept = default;
  ~UnrunNotice() {
    if (slot)
      orv::run_contained("orv_async", "the waker of a blocking job released without running",
                         [this] { slot->complete(std::nullopt); });
  }
};

template <class T, class F>
class WorkJob {
 public:
  WorkJob(F work, std::shared_ptr<CompletionSlot<T>> slot,
          std::shared_ptr<std::atomic<bool>> cancelled)
      : unrun_(std::move(slot)), work_(std::move(work)), cancelled_(std::move(cancelled)) {}
  WorkJob(WorkJob&&) noexcept = default;
  WorkJob& operator=(WorkJob&&) = delete;

  void operator()() {
    std::shared_ptr<CompletionSlot<T>> slot = std::move(unrun_.slot);
    if (cancelled_->load(std::memory_order_acquire)) {
      work_.reset();
      slot->complete(std::nullopt);
      return;
    }
    std::optional<BlockingOutcome<T>> outcome;
    try {
      if constexpr (std::is_void_v<T>) {
        std::invoke(std::move(*work_));
        outcome.emplace();
      } else {
        outcome.emplace(std::invoke(std::move(*work_)));
      }
    } catch (...) {
      outcome.emplace(std::unexpect, BlockingError{BlockingError::Kind::Panicked});
    }
    work_.reset();
    slot->complete(std::move(outcome));
  }

 private:
  // Released without having run (queue abandoned, no thread could start,
  // or the handle was dropped first), the job lets go of its work before
  // its handle hears of it, as when it runs: members go in reverse order.
  UnrunNotice<T> unrun_;
  std::optional<F> work_;
  std::shared_ptr<std::atomic<bool>> cancelled_;
};

}  // namespace detail

// The submitter's side of one piece of work. Dropping it before a pool
// thread takes the job means the work is never called; dropping it later
// does not stop the work, whose result is then discarded.
template <class T>
class BlockingHandle {
 public:
  BlockingHandle(std::shared_ptr<detail::CompletionSlot<T>> slot,
                 std::shared_ptr<std::atomic<bool>> cancelled)
      : slot_(std::move(slot)), cancelled_(std::move(cancelled)) {}
  BlockingHandle(BlockingHandle&&) noexcept = default;
  BlockingHandle& operator=(BlockingHandle&& other) noexcept {
    if (this != &other) {
      cancel();
      slot_ = std::move(other.slot_);
      cancelled_ = std::move(other.cancelled_);
    }
    return *this;
  }
  ~BlockingHandle() { cancel(); }

  // Ready with the work's value or the reason there is none; pending keeps
  // a copy of `waker` (replacing the one of an earlier poll). The outcome is
  // handed out once; a later poll reports NeverRan.
  Poll<BlockingOutcome<T>> poll(const Waker& waker) { return slot_->poll(waker); }

 private:
  void cancel() {
    if (cancelled_) cancelled_->store(true, std::memory_order_release);
  }
  std::shared_ptr<detail::CompletionSlot<T>> slot_;
  std::shared_ptr<std::atomic<bool>> cancelled_;
};

// Wraps `work` into a job for a pool and the handle for its outcome, without
// submitting it (spawn_blocking submits to the process-wide pool).
template <class F, class T = std::invoke_result_t<F&&>>
std::pair<BlockingJob, BlockingHandle<T>> make_blocking_job(F work) {
  auto slot = std::make_shared<detail::CompletionSlot<T>>();
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  BlockingJob job = detail::WorkJob<T, F>(std::move(work), slot, cancelled);
  return {std::move(job), BlockingHandle<T>(std::move(slot), std::move(cancelled))};
}

template <class F, class T = std::invoke_result_t<F&&>>
BlockingHandle<T> spawn_blocking(F work) {
  auto [job, handle] = make_blocking_job(std::move(work));
  blocking_submit(std::move(job));
  return std::move(handle);
}

}  // namespace orv_async
