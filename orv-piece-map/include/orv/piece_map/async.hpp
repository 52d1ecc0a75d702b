#pragma once
// Lazily started coroutines that are polled like any other future of the
// system (HTTP responses, pool jobs, image decodes). Nothing runs before the
// first poll; each poll resumes the body until it waits on a future that is
// still pending, whose waker is then the poller's. Dropping an unfinished
// Async destroys its frame, and with it every future it was waiting on, so
// dropping a task cancels its requests and jobs.
//
//   Async<int> twice(Async<int> inner) { co_return 2 * co_await std::move(inner); }
//
// Inside a body, `co_await f` takes anything with `poll(const Waker&)`
// answering a Poll (another Async, a ResponseFuture, a BlockingHandle),
// moved into the body's frame.

#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include "orv/async/waker.hpp"

namespace orv_piece_map {

template <class T>
class Async;

namespace detail {

// What a suspended body waits on: polled by Async::poll before the body is
// resumed, so a still-pending wait costs no resumption.
struct BlockedOn {
  void* awaiter = nullptr;
  bool (*ready)(void* awaiter, const orv_async::Waker& waker) = nullptr;
};

struct PromiseBase {
  const orv_async::Waker* waker = nullptr;
  BlockedOn blocked;
  std::exception_ptr fault;

  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void unhandled_exception() { fault = std::current_exception(); }

  // Every `co_await` of a body goes through here; futures are taken by
  // value, so awaiting one moves it into the body's frame.
  template <class F>
    requires requires(F& f, const orv_async::Waker& w) { f.poll(w).is_pending(); }
  auto await_transform(F future);
};

template <class T>
struct Promise : PromiseBase {
  std::optional<T> value;
  Async<T> get_return_object();
  template <class U>
  void return_value(U&& v) {
    value.emplace(std::forward<U>(v));
  }
};

template <class F>
using PollValue = std::remove_cvref_t<decltype(std::declval<F&>().poll(std::declval<const orv_async::Waker&>()).value())>;

// Polls the future first with the body's waker; suspends only while pending.
template <class F>
struct PollAwaiter {
  F future;
  std::optional<PollValue<F>> result;

  bool try_poll(const orv_async::Waker& waker) {
    auto poll = future.poll(waker);
    if (poll.is_pending()) return false;
    result.emplace(std::move(poll.value()));
    return true;
  }
  bool await_ready() const noexcept { return false; }
  template <class P>
  bool await_suspend(std::coroutine_handle<P> handle) {
    PromiseBase& promise = handle.promise();
    if (try_poll(*promise.waker)) return false;
    promise.blocked = {this, [](void* self, const orv_async::Waker& waker) {
                         return static_cast<PollAwaiter*>(self)->try_poll(waker);
                       }};
    return true;
  }
  PollValue<F> await_resume() { return std::move(*result); }
};

template <class F>
  requires requires(F& f, const orv_async::Waker& w) { f.poll(w).is_pending(); }
auto PromiseBase::await_transform(F future) {
  return PollAwaiter<F>{std::move(future), std::nullopt};
}

}  // namespace detail

template <class T>
class [[nodiscard]] Async {
 public:
  using promise_type = detail::Promise<T>;

  Async(Async&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Async& operator=(Async&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Async() { reset(); }

  // Runs the body as far as it can go. A fault thrown by the body is thrown
  // from here. Polling after the value was handed out is a programming error.
  orv_async::Poll<T> poll(const orv_async::Waker& waker) {
    promise_type& promise = handle_.promise();
    if (promise.blocked.ready && !promise.blocked.ready(promise.blocked.awaiter, waker))
      return orv_async::pending;
    promise.blocked = {};
    promise.waker = &waker;
    handle_.resume();
    promise.waker = nullptr;
    if (promise.fault) std::rethrow_exception(std::exchange(promise.fault, nullptr));
    if (!handle_.done()) return orv_async::pending;
    return std::move(*promise.value);
  }

  bool done() const { return handle_ && handle_.done(); }

  // A body that needs no suspension: `co_await` of an already known value.
  static Async ready(T value) { co_return std::move(value); }

 private:
  friend struct detail::Promise<T>;
  explicit Async(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
  void reset() {
    if (handle_) std::exchange(handle_, {}).destroy();
  }
  std::coroutine_handle<promise_type> handle_;
};

template <class T>
Async<T> detail::Promise<T>::get_return_object() {
  return Async<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}

// Polls a future once with a waker that wakes nobody: its value when it
// completed without waiting (a local file's ranges, a test's answers).
template <class T>
std::optional<T> poll_now(Async<T> future) {
  auto poll = future.poll(orv_async::Waker{});
  if (poll.is_pending()) return std::nullopt;
  return std::move(poll.value());
}

}  // namespace orv_piece_map
