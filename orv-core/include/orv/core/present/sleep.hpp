#pragma once
// A future that completes a number of milliseconds after its first poll,
// through the delayed poster: even a delay of 0 ends on a later turn of the
// UI loop, never inside the poll that started it.

#include <cstdint>
#include <memory>

#include "orv/async/waker.hpp"
#include "orv/core/shell/task.hpp"

namespace orv_core::present {

class Sleep {
 public:
  explicit Sleep(std::uint32_t delay_ms);
  orv_async::Poll<shell::Done> poll(const orv_async::Waker& waker);

 private:
  struct Shared;  // the waker and the done flag, shared with the posted call
  std::shared_ptr<Shared> shared_;
  std::uint32_t delay_ms_;
  bool started_ = false;
};

inline Sleep sleep_ms(std::uint32_t delay_ms) { return Sleep(delay_ms); }

}  // namespace orv_core::present
