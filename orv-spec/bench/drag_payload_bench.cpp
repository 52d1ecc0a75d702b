// Decoding drops: a small container and a 64 MiB one, against memcpy of the
// same bytes (the decoder copies each representation out once).

#include <benchmark/benchmark.h>

#include <cstring>

#include "orv/spec/drag_payload.hpp"

namespace {

std::vector<std::uint8_t> container_of(std::size_t data_bytes) {
  orv_spec::DragPayload payload;
  payload.items.push_back({{{"text/plain", orv_spec::make_drag_bytes(std::string(data_bytes, 'x'))}}});
  return *orv_spec::encode_drag_payload(payload);
}

void BM_DecodeDragPayload(benchmark::State& state) {
  const auto bytes = container_of(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(orv_spec::decode_drag_payload(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_MemcpyBaseline(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes(static_cast<std::size_t>(state.range(0)), 7);
  std::vector<std::uint8_t> copy(bytes.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

}  // namespace

BENCHMARK(BM_DecodeDragPayload)->Arg(1024)->Arg((64 << 20) - 64);
BENCHMARK(BM_MemcpyBaseline)->Arg(1024)->Arg((64 << 20) - 64);
