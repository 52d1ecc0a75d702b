#pragma once
// The backend's per-thread records: each built on first use on its thread,
// torn down once when the thread ends, and never rebuilt after that.

#include <memory>

#include "orv/base/panic.hpp"

namespace orv_toolkit_winui {

namespace detail {
enum class RecordState : unsigned char { absent, alive, destroyed };

// Trivially destructible, so it can still be read while the thread's other
// storage is torn down.
template <class T>
inline thread_local RecordState record_state = RecordState::absent;

template <class T>
struct RecordHolder {
  std::unique_ptr<T> record;
  ~RecordHolder() {
    // Marked first, so that a teardown asking for the record faults instead
    // of reading a half-destroyed one.
    record_state<T> = RecordState::destroyed;
    record.reset();
  }
};

template <class T>
RecordHolder<T>& record_holder() {
  thread_local RecordHolder<T> holder;
  return holder;
}
}  // namespace detail

template <class T>
T& thread_state() {
  using detail::RecordState;
  if (detail::record_state<T> == RecordState::alive) [[likely]]
    return *detail::record_holder<T>().record;
  if (detail::record_state<T> == RecordState::destroyed)
    orv::panic("orv-toolkit-winui: per-thread state was accessed during or after its destruction");
  auto& holder = detail::record_holder<T>();
  holder.record = std::make_unique<T>();
  detail::record_state<T> = RecordState::alive;
  return *holder.record;
}

// The record when this thread has built it and not torn it down.
template <class T>
T* thread_state_if_built() {
  return detail::record_state<T> == detail::RecordState::alive
             ? detail::record_holder<T>().record.get()
             : nullptr;
}

}  // namespace orv_toolkit_winui
