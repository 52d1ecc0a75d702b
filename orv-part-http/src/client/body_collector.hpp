#pragma once
// The head callback of HttpClient::send, which installs the body collector.

#include <cstdint>
#include <memory>

#include "orv/http/client/exchange.hpp"
#include "orv/http/client/future.hpp"

namespace orv_part_http::client {

class SendHeadCallback {
 public:
  // `head_request`: the request was a HEAD, whose answers carry no body
  // (no redirect turns a HEAD into another method).
  SendHeadCallback(std::shared_ptr<ResponseSlot> slot, std::uint64_t limit, bool head_request)
      : slot_(std::move(slot)), limit_(limit), head_request_(head_request) {}
  SendHeadCallback(SendHeadCallback&& other) noexcept
      : slot_(std::move(other.slot_)),
        limit_(other.limit_),
        head_request_(other.head_request_),
        called_(other.called_) {}
  SendHeadCallback& operator=(SendHeadCallback&&) = delete;
  // Dropped without being called: the exchange ended without an outcome,
  // and the waiting caller sees Cancelled.
  ~SendHeadCallback();

  void operator()(HeadOutcome outcome);

 private:
  std::shared_ptr<ResponseSlot> slot_;
  std::uint64_t limit_;
  bool head_request_;
  bool called_ = false;
};

}  // namespace orv_part_http::client
