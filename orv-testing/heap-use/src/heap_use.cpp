#include "orv/testing/heap_use.hpp"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace {

// Counted on the thread that measures, so other threads' work stays out.
thread_local bool counting = false;
thread_local std::size_t allocation_count = 0;
thread_local std::size_t in_use = 0;
thread_local std::size_t peak = 0;

void* allocate_or_null(std::size_t size) noexcept {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p != nullptr && counting) {
    ++allocation_count;
    in_use += malloc_usable_size(p);
    if (in_use > peak) peak = in_use;
  }
  return p;
}

void* allocate(std::size_t size) {
  void* p = allocate_or_null(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void release(void* p) noexcept {
  if (p == nullptr) return;
  if (counting) {
    const std::size_t size = malloc_usable_size(p);
    in_use = in_use > size ? in_use - size : 0;
  }
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// The forms that answer null instead of throwing (the library's temporary
// buffers use them) must pair with the deletes below as well.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate_or_null(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate_or_null(size); }
// Where this replacement is inlined into library code, g++ 12 pairs the
// free with the operator new call it sees and reports a mismatch that is
// not there: the matching operator new above allocates with malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
#pragma GCC diagnostic pop

namespace orv::testing {

HeapUse::HeapUse() {
  allocation_count = 0;
  in_use = 0;
  peak = 0;
  counting = true;
}

HeapUse::~HeapUse() { counting = false; }

std::size_t HeapUse::allocations() const { return allocation_count; }

std::size_t HeapUse::peak_bytes() const { return peak; }

}  // namespace orv::testing
