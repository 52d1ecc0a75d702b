// Reading and writing a 64 MiB drag payload, beside a plain copy of the
// same bytes: the container should cost about one copy.

#include <cstring>

#include <benchmark/benchmark.h>

#include "transfer_formats.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

// This comes to 67,108,800 bytes, 64 short of 64 MiB.
constexpr std::size_t kSize = (64u << 20) - 64;

const orv_ui::Bytes& payload() {
  // Encoded once, on the first call, and kept until the process ends, so the copy and read
  // benchmarks work on the same bytes.
  static const orv_ui::Bytes bytes = encode_payload(std::vector<Representation>{{"image/png", orv_ui::Bytes(kSize, 7)}});
  return bytes;
}

void BM_CopyBaseline(benchmark::State& state) {
  const orv_ui::Bytes& from = payload();
  for (auto _ : state) {
    // Allocated anew in each pass, so the baseline counts the allocation of a result as well as
    // the copy.
    orv_ui::Bytes to(from.size());
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(payload().size()));
}
BENCHMARK(BM_CopyBaseline)->Unit(benchmark::kMillisecond);

void BM_ReadPayload(benchmark::State& state) {
  for (auto _ : state) {
    auto read = read_payload(payload());
    benchmark::DoNotOptimize(read->front().data.data());
  }
  // Throughput counts the encoded size here and in the other two benchmarks, so their bytes per
  // second compare directly.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(payload().size()));
}
BENCHMARK(BM_ReadPayload)->Unit(benchmark::kMillisecond);

void BM_EncodePayload(benchmark::State& state) {
  // Built before the loop, so filling the source bytes stays out of the timing.
  std::vector<Representation> one{{"image/png", orv_ui::Bytes(kSize, 7)}};
  for (auto _ : state) {
    orv_ui::Bytes encoded = encode_payload(one);
    benchmark::DoNotOptimize(encoded.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(payload().size()));
}
BENCHMARK(BM_EncodePayload)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim
