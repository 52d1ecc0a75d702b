#pragma once
// Events and completions reach the caller's code on WinHTTP's worker
// threads, where an escaping fault ends the process and would also skip the
// transport's own next step (closing the handle, the next send or receive).
// A faulting caller is logged and the transport carries on.

#include <string_view>
#include <utility>

#include "orv/base/contained.hpp"

namespace orv_part_http::transport {

// False when `body` faulted; `what` names the caller's code ("a request
// event sink").
template <class Body>
bool run_caller_code(std::string_view what, Body&& body) noexcept {
  return orv::run_contained("orv_part_http::transport", what, std::forward<Body>(body));
}

}  // namespace orv_part_http::transport
