#pragma once
// Counts the allocations the benchmarks make (the operator new of the
// benchmark program is replaced in alloc_counter.cpp).

#include <cstddef>

namespace bench {

std::size_t allocations();

}  // namespace bench
