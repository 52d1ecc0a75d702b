#pragma once
// Shared by the exchange's source files; not part of the public interface.

#include <functional>
#include <vector>

#include "orv/http/client/exchange.hpp"

namespace orv_part_http::client {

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
