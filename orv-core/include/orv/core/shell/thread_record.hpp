#pragma once
// A per-thread record of one shell module, created on first use, that can be
// asked safely whether it still exists while the thread's storage is being
// torn down (the process-exit hook runs after the main thread's records are
// gone).

#include <memory>
#include <string>
#include <string_view>

#include "orv/base/panic.hpp"
#include "orv/core/shell/core_state.hpp"

namespace orv_core::shell {

namespace detail {
// Trivially destructible, so it stays readable after the holder is gone.
template <class T>
inline thread_local SlotState thread_record_state = SlotState::not_created;

template <class T>
struct ThreadRecordHolder {
  std::unique_ptr<T> record;
  ~ThreadRecordHolder() {
    thread_record_state<T> = SlotState::destroyed;
    record.reset();
  }
};
// A function-local thread_local: its destructor is registered when it is
// first reached (an inline thread_local variable template's may never be).
template <class T>
ThreadRecordHolder<T>& thread_record_holder() {
  thread_local ThreadRecordHolder<T> holder;
  return holder;
}
}  // namespace detail

inline constexpr std::string_view kThreadStateGone =
    "orv: the thread's shell state was used after the thread ended";

// This thread's T, created on first use; faults with `fault` once the
// thread has ended.
template <class T>
T& thread_record(std::string_view fault = kThreadStateGone) {
  if (detail::thread_record_state<T> == SlotState::alive) [[likely]]
    return *detail::thread_record_holder<T>().record;
  if (detail::thread_record_state<T> == SlotState::destroyed)
    orv::panic(std::string(fault));
  detail::thread_record_holder<T>().record = std::make_unique<T>();
  detail::thread_record_state<T> = SlotState::alive;
  return *detail::thread_record_holder<T>().record;
}

// This thread's T when it exists, without creating it.
template <class T>
T* thread_record_if_alive() {
  return detail::thread_record_state<T> == SlotState::alive
             ? detail::thread_record_holder<T>().record.get()
             : nullptr;
}

template <class T>
SlotState thread_record_slot() {
  return detail::thread_record_state<T>;
}

}  // namespace orv_core::shell
