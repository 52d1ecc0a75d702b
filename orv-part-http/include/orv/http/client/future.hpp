#pragma once
// What HttpClient::send returns: a pollable future over a one-result slot.
// Dropping the future before it produced its output cancels the exchange.

#include <chrono>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>

#include "orv/async/waker.hpp"
#include "orv/http/client/error.hpp"
#include "orv/http/client/request.hpp"

namespace orv_part_http::client {

class Exchange;

using ResponseResult = std::expected<HttpResponse, HttpError>;

// Shared by the future and the exchange's side; holds at most one result.
// Wakers are woken after the slot's lock is released.
class ResponseSlot {
 public:
  // Stores the result (replacing any not yet taken) and wakes the poller.
  void complete(ResponseResult result);
  // The producer is gone without a result; a waiting poll sees Cancelled.
  void close();
  // Ready with the result, or Cancelled once closed without one.
  orv_async::Poll<ResponseResult> poll(const orv_async::Waker& waker);

 private:
  std::mutex mutex_;
  std::optional<ResponseResult> result_;
  orv_async::Waker waker_;
  bool closed_ = false;
};

class ResponseFuture {
 public:
  ResponseFuture(std::shared_ptr<Exchange> exchange, std::shared_ptr<ResponseSlot> slot)
      : exchange_(std::move(exchange)), slot_(std::move(slot)) {}
  ResponseFuture(ResponseFuture&& other) noexcept;
  ResponseFuture& operator=(ResponseFuture&& other) noexcept;
  ~ResponseFuture();

  // Pending keeps `waker` (replacing an earlier one) and wakes it once the
  // result is there. Polling again after the result was handed out yields
  // Cancelled.
  orv_async::Poll<ResponseResult> poll(const orv_async::Waker& waker);

  bool done() const { return done_; }

 private:
  void cancel_unfinished();

  std::shared_ptr<Exchange> exchange_;
  std::shared_ptr<ResponseSlot> slot_;
  bool done_ = false;
};

// Blocks the calling thread until the future has its result (the exchange's
// time-outs bound the wait). For tools and background threads, never for a
// thread that drives a user interface.
ResponseResult wait_for_result(ResponseFuture& future);
// The same, giving up with none when no result came within `limit`.
std::optional<ResponseResult> wait_for_result(ResponseFuture& future, std::chrono::milliseconds limit);

}  // namespace orv_part_http::client
