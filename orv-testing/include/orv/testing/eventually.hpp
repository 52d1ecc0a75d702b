#pragma once
// Waiting in a test for what another thread or process brings about: the
// condition is polled against a deadline in real time, so that a loaded
// machine, which stretches every pause, shortens nothing, and a fault shows
// as a failed check instead of a hung suite.

#include <chrono>
#include <thread>

namespace orv::testing {

// Polls `condition` until it holds (true) or `bound` has passed (false).
template <class F>
bool eventually(F&& condition, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace orv::testing
