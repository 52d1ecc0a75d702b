#pragma once
// The most heap memory that was in use at once while a scope ran, counted
// through the global operator new of the test binary. Tests use it to show
// that a reader's memory stays within a small factor of its input.

#include <cstddef>

class PeakHeap {
 public:
  PeakHeap();
  ~PeakHeap();
  PeakHeap(const PeakHeap&) = delete;
  PeakHeap& operator=(const PeakHeap&) = delete;

  // Bytes above what was in use when the scope began.
  std::size_t peak_bytes() const;
};
