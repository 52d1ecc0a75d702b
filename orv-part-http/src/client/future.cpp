#include "orv/http/client/future.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "orv/http/client/exchange.hpp"

namespace orv_part_http::client {

void ResponseSlot::complete(ResponseResult result) {
  orv_async::Waker waker;
  std::optional<ResponseResult> replaced;
  {
    std::lock_guard lock(mutex_);
    replaced = std::exchange(result_, std::move(result));
    closed_ = true;
    waker = std::exchange(waker_, orv_async::Waker{});
  }
  waker.wake();
}

void ResponseSlot::close() {
  orv_async::Waker waker;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    waker = std::exchange(waker_, orv_async::Waker{});
  }
  waker.wake();
}

orv_async::Poll<ResponseResult> ResponseSlot::poll(const orv_async::Waker& waker) {
  orv_async::Waker replaced;
  std::lock_guard lock(mutex_);
  if (result_) {
    ResponseResult result = std::move(*result_);
    result_.reset();
    return result;
  }
  if (closed_) return ResponseResult(std::unexpect, HttpError::cancelled());
  replaced = std::exchange(waker_, waker);
  return orv_async::pending;
}

ResponseFuture::ResponseFuture(ResponseFuture&& other) noexcept
    : exchange_(std::move(other.exchange_)),
      slot_(std::move(other.slot_)),
      done_(std::exchange(other.done_, true)) {}

ResponseFuture& ResponseFuture::operator=(ResponseFuture&& other) noexcept {
  if (this != &other) {
    cancel_unfinished();
    exchange_ = std::move(other.exchange_);
    slot_ = std::move(other.slot_);
    done_ = std::exchange(other.done_, true);
  }
  return *this;
}

ResponseFuture::~ResponseFuture() { cancel_unfinished(); }

void ResponseFuture::cancel_unfinished() {
  if (!done_ && exchange_) exchange_->cancel();
}

orv_async::Poll<ResponseResult> ResponseFuture::poll(const orv_async::Waker& waker) {
  if (!slot_) return ResponseResult(std::unexpect, HttpError::cancelled());
  auto result = slot_->poll(waker);
  if (result.is_ready()) done_ = true;
  return result;
}

namespace {

using WaitClock = std::chrono::steady_clock;

// When a wait of `limit` from now ends: none when there is no limit or it
// reaches past the clock's range (milliseconds::max() must not wrap round
// to an instant already gone), now for a limit of none or less.
std::optional<WaitClock::time_point> deadline_after(std::optional<std::chrono::milliseconds> limit) {
  if (!limit) return std::nullopt;
  const WaitClock::time_point now = WaitClock::now();
  if (*limit <= std::chrono::milliseconds::zero()) return now;
  if (*limit >= std::chrono::duration_cast<std::chrono::milliseconds>(WaitClock::time_point::max() - now))
    return std::nullopt;
  return now + *limit;
}

// Polls until the future is ready, sleeping between wake-ups; none when
// `limit` passes first.
std::optional<ResponseResult> wait_until_ready(ResponseFuture& future,
                                               std::optional<std::chrono::milliseconds> limit) {
  struct Signal {
    std::mutex mutex;
    std::condition_variable woken;
    bool wake = false;
  };
  auto signal = std::make_shared<Signal>();
  orv_async::Waker waker([signal] {
    std::lock_guard lock(signal->mutex);
    signal->wake = true;
    signal->woken.notify_all();
  });
  const std::optional<WaitClock::time_point> deadline = deadline_after(limit);
  for (;;) {
    auto poll = future.poll(waker);
    if (poll.is_ready()) return std::move(poll.value());
    std::unique_lock lock(signal->mutex);
    if (!deadline)
      signal->woken.wait(lock, [&] { return signal->wake; });
    else if (!signal->woken.wait_until(lock, *deadline, [&] { return signal->wake; }))
      return std::nullopt;
    signal->wake = false;
  }
}

}  // namespace

ResponseResult wait_for_result(ResponseFuture& future) { return *wait_until_ready(future, std::nullopt); }

std::optional<ResponseResult> wait_for_result(ResponseFuture& future, std::chrono::milliseconds limit) {
  return wait_until_ready(future, limit);
}

}  // namespace orv_part_http::client
