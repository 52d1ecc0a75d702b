#pragma once
// The backend's per-thread records: each built on first use on its thread,
// torn down once when the thread ends, and never rebuilt after that.

#include <string_view>

#include "orv/core/shell/thread_record.hpp"

namespace orv_toolkit_winui {

inline constexpr std::string_view kBackendStateGone =
    "orv-toolkit-winui: per-thread state was accessed during or after its destruction";

template <class T>
T& thread_state() {
  return orv_core::shell::thread_record<T>(kBackendStateGone);
}

// The record when this thread has built it and not torn it down.
template <class T>
T* thread_state_if_built() {
  return orv_core::shell::thread_record_if_alive<T>();
}

}  // namespace orv_toolkit_winui
