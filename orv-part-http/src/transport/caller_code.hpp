#pragma once
// Events and completions reach the caller's code on WinHTTP's worker
// threads, where an escaping fault ends the process and would also skip the
// transport's own next step (closing the handle, the next send or receive).
// A faulting caller is logged and the transport carries on.

#include <exception>
#include <string_view>

#include "orv/base/log.hpp"
#include "orv/base/panic.hpp"

namespace orv_part_http::transport {

// False when `body` faulted.
template <class Body>
bool run_caller_code(std::string_view what, Body&& body) noexcept {
  try {
    body();
    return true;
  } catch (...) {
    try {
      ORV_LOG(orv::log::warn, "orv_part_http::transport", "a {} panicked and was contained: {}", what,
              orv::describe_exception(std::current_exception(), "unknown panic"));
    } catch (...) {
      // A failing logger must not carry the fault on.
    }
    return false;
  }
}

}  // namespace orv_part_http::transport
