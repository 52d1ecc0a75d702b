#pragma once
// Shell state is per thread: running a test body on a thread of its own
// gives it a fresh CoreState and reactive runtime, with counters from 1.

#include <thread>
#include <utility>

namespace orv_core::testing {

template <class F>
void on_fresh_thread(F body) {
  std::thread thread(std::move(body));
  thread.join();
}

}  // namespace orv_core::testing
