#pragma once
// The one guard at the native boundary: every callback body that native code
// can reach runs inside ffi_guard, so a fault never unwinds into native code.
// A contained fault is logged at error level under "orv_process::ffi_guard"
// as "panic contained at an FFI boundary: <message>", the after-panic hook
// runs (the reactive runtime's turn reset), and native code gets `fallback`.
//
//   bool accepted = orv_process::ffi_guard(false, [&] { return on_drop(payload); });

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace orv_process {

using AfterPanicHook = void (*)();

// Installs the hook run after every contained fault. The first installation
// wins; later calls change nothing.
void set_after_panic_hook(AfterPanicHook hook);

namespace detail {
// Logs the fault behind `error` and runs the after-panic hook.
void contain_fault(std::exception_ptr error) noexcept;
}  // namespace detail

template <class T, class Body>
  requires std::is_convertible_v<std::invoke_result_t<Body&&>, T>
T ffi_guard(T fallback, Body&& body) noexcept {
  try {
    return std::invoke(std::forward<Body>(body));
  } catch (...) {
    detail::contain_fault(std::current_exception());
    return fallback;
  }
}

// For callbacks without a result.
template <class Body>
  requires std::is_void_v<std::invoke_result_t<Body&&>>
void ffi_guard(Body&& body) noexcept {
  try {
    std::invoke(std::forward<Body>(body));
  } catch (...) {
    detail::contain_fault(std::current_exception());
  }
}

}  // namespace orv_process
