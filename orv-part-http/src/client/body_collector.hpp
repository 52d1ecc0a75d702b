#pragma once
// The head callback of HttpClient::send, which installs the body collector.

#include <cstdint>
#include <memory>

#include "orv/http/client/exchange.hpp"
#include "orv/http/client/future.hpp"

namespace orv_part_http::client {

class SendHeadCallback {
 public:
  SendHeadCallback(std::shared_ptr<ResponseSlot> slot, std::uint64_t limit)
      : slot_(std::move(slot)), limit_(limit) {}
  SendHeadCallback(SendHeadCallback&& other) noexcept
      : slot_(std::move(other.slot_)), limit_(other.limit_), called_(other.called_) {}
  SendHeadCallback& operator=(SendHeadCallback&&) = delete;
  // Dropped without being called: the exchange ended without an outcome,
  // and the waiting caller sees Cancelled.
  ~SendHeadCallback();

  void operator()(HeadOutcome outcome);

 private:
  std::shared_ptr<ResponseSlot> slot_;
  std::uint64_t limit_;
  bool called_ = false;
};

}  // namespace orv_part_http::client
