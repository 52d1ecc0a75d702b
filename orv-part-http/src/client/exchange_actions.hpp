#pragma once
// Shared by the exchange's source files; not part of the public interface.

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "orv/base/contained.hpp"
#include "orv/http/client/exchange.hpp"

namespace orv_part_http::client {

// Runs one of the application's handlers (`handler` names it, "the redirect
// hook"). Actions run on whatever thread drives the exchange, WinHTTP's
// worker threads included, where an escaping fault ends the process, and a
// fault would also drop the actions after it. A faulting handler is logged
// and counts as one that has not answered: its decision, if any, takes the
// default answer when the decision time-out ends. False when `body` faulted.
template <class Body>
bool run_application_handler(std::string_view handler, Body&& body) noexcept {
  return orv::run_contained("orv_part_http::client", handler, std::forward<Body>(body));
}

// Calls collected under the exchange lock, run in order after unlocking.
class Exchange::Actions {
 public:
  Actions() = default;
  Actions(const Actions&) = delete;
  ~Actions() { run(); }

  void add(std::move_only_function<void()> action) { list_.push_back(std::move(action)); }
  void run() {
    // An action may add none of its own; take the list so that running it
    // twice (explicitly, then from the destructor) runs nothing twice.
    auto list = std::move(list_);
    list_.clear();
    for (auto& action : list) action();
  }

 private:
  std::vector<std::move_only_function<void()>> list_;
};

}  // namespace orv_part_http::client
