#pragma once
// What the calling thread took from the heap while a scope ran, seen through
// the global operator new and delete that the orv_testing_heap_use library
// puts in a test binary.

#include <cstddef>

namespace orv::testing {

class HeapUse {
 public:
  HeapUse();
  ~HeapUse();
  HeapUse(const HeapUse&) = delete;
  HeapUse& operator=(const HeapUse&) = delete;

  // How many times it allocated: for hot paths that must not allocate at all.
  std::size_t allocations() const;
  // The most in use at once, in bytes above what was in use when the scope
  // began: for readers whose memory stays within a small factor of their
  // input.
  std::size_t peak_bytes() const;
};

}  // namespace orv::testing
