#pragma once
// How many times the calling thread allocated while a scope ran, counted
// through the global operator new of the test binary. For hot paths that
// must not allocate at all.

#include <cstddef>

namespace orv_core::testing {

class AllocationCount {
 public:
  AllocationCount();
  ~AllocationCount();
  AllocationCount(const AllocationCount&) = delete;
  AllocationCount& operator=(const AllocationCount&) = delete;

  std::size_t count() const;
};

}  // namespace orv_core::testing
