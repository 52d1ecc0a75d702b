#pragma once
// Runs code the caller does not own where an escaping fault would end the
// process (a worker thread, a noexcept path) or skip the caller's own next
// step: a fault is logged as a warning under `target` and the caller
// carries on.

#include <exception>
#include <string_view>

#include "orv/base/log.hpp"
#include "orv/base/panic.hpp"

namespace orv {

// False when `body` faulted; the warning reads "<what> panicked and was
// contained: <message>".
template <class Body>
bool run_contained(std::string_view target, std::string_view what, Body&& body) noexcept {
  try {
    body();
    return true;
  } catch (...) {
    try {
      ORV_LOG(log::warn, target, "{} panicked and was contained: {}", what,
              describe_exception(std::current_exception(), "unknown panic"));
    } catch (...) {
      // A failing logger must not carry the fault on.
    }
    return false;
  }
}

}  // namespace orv
