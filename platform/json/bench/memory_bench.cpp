// Memory a parse needs, per value read: the peak of heap bytes in use while
// reading (the result included) and the bytes the result keeps, for a large
// array and a large object, against nlohmann-json in the same run. Every
// allocation of the process goes through the counting malloc below, so
// containers, strings and nodes are all seen; sizes are the usable sizes the
// allocator hands out.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "documents.hpp"
#include "orv/json/parse.hpp"

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {

// Only the thread under measurement allocates while counting; the other
// benchmarks of this program run with counting off.
bool counting = false;
std::int64_t in_use = 0;
std::int64_t peak = 0;

void gained(void* p) {
  if (!p || !counting) return;
  in_use += static_cast<std::int64_t>(malloc_usable_size(p));
  peak = std::max(peak, in_use);
}
void lost(void* p) {
  if (p && counting) in_use -= static_cast<std::int64_t>(malloc_usable_size(p));
}

}  // namespace

extern "C" {
void* malloc(std::size_t size) {
  void* p = __libc_malloc(size);
  gained(p);
  return p;
}
void* calloc(std::size_t n, std::size_t size) {
  void* p = __libc_calloc(n, size);
  gained(p);
  return p;
}
void* realloc(void* old, std::size_t size) {
  lost(old);
  void* p = __libc_realloc(old, size);
  gained(p ? p : (size ? old : nullptr));
  return p;
}
void* memalign(std::size_t alignment, std::size_t size) {
  void* p = __libc_memalign(alignment, size);
  gained(p);
  return p;
}
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
// noexcept as the C library declares it, here and in the headers that
// declare it again.
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
  *out = memalign(alignment, size);
  return *out ? 0 : ENOMEM;
}
void free(void* p) {
  lost(p);
  __libc_free(p);
}
}

namespace {

constexpr std::size_t kArrayValues = 8'000'000;
constexpr std::size_t kObjectMembers = 1'000'000;

const std::string& text_of(std::int64_t which) {
  static const std::string array = orv_json_bench::digit_array(kArrayValues);
  static const std::string object = orv_json_bench::wide_object(kObjectMembers);
  return which == 0 ? array : object;
}

// Values read: the container and each of its items.
double values_of(std::int64_t which) {
  return static_cast<double>((which == 0 ? kArrayValues : kObjectMembers) + 1);
}

template <typename Parse>
void measure(benchmark::State& state, Parse parse) {
  const std::string& text = text_of(state.range(0));
  std::int64_t peak_bytes = 0, kept_bytes = 0;
  for (auto _ : state) {
    counting = true;
    in_use = peak = 0;
    {
      auto value = parse(text);
      kept_bytes = in_use;
      benchmark::DoNotOptimize(value);
    }
    peak_bytes = peak;
    counting = false;
  }
  state.counters["peak_bytes_per_value"] = static_cast<double>(peak_bytes) / values_of(state.range(0));
  state.counters["kept_bytes_per_value"] = static_cast<double>(kept_bytes) / values_of(state.range(0));
  state.SetLabel(state.range(0) == 0 ? "8M-element array" : "1M-member object");
}

void BM_OrvMemory(benchmark::State& state) {
  measure(state, [](const std::string& text) { return orv_json::parse(text); });
}
BENCHMARK(BM_OrvMemory)->DenseRange(0, 1)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_NlohmannMemory(benchmark::State& state) {
  measure(state, [](const std::string& text) { return nlohmann::json::parse(text); });
}
BENCHMARK(BM_NlohmannMemory)->DenseRange(0, 1)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
