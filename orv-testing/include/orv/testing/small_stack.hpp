#pragma once
// Running a test's body on a thread with the stack a thread gets by default
// on Windows, 1 MiB, so a walk over deep input that would overflow there
// fails here too. Sanitizer builds spend several times as much stack on the
// same frames and get 16 MiB.

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <functional>

namespace orv::testing {

inline void run_on_small_stack(std::function<void()> body) {
#if defined(__SANITIZE_ADDRESS__)
  constexpr std::size_t kStack = std::size_t{16} << 20;
#else
  constexpr std::size_t kStack = std::size_t{1} << 20;
#endif
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kStack);
  pthread_t thread;
  const auto run = [](void* p) -> void* {
    (*static_cast<std::function<void()>*>(p))();
    return nullptr;
  };
  const int started = pthread_create(&thread, &attr, run, &body);
  pthread_attr_destroy(&attr);
  ASSERT_EQ(started, 0);
  pthread_join(thread, nullptr);
}

}  // namespace orv::testing
