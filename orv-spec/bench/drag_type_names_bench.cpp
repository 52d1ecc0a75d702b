// Listing the type names of a dropped payload, at a quarter of the most
// items a payload may hold and at the most, each item with the most
// representations, all of distinct long names; beside decoding the same
// bytes, which the listing follows at every drop. Both should grow fourfold.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "orv/spec/drag_payload.hpp"

namespace {

std::vector<std::uint8_t> encoded_payload(std::int64_t items) {
  orv_spec::DragPayload payload;
  int next = 0;
  for (std::int64_t i = 0; i < items; ++i) {
    orv_spec::DragItem& item = payload.items.emplace_back();
    for (std::uint32_t r = 0; r < orv_spec::kDragRepresentationLimit; ++r) {
      std::string name = "application/x-" + std::string(200, 'n') + std::to_string(next++);
      item.representations.push_back({std::move(name), orv_spec::make_drag_bytes("x")});
    }
  }
  return orv_spec::encode_drag_payload(payload).value();
}

void BM_DecodeManyRepresentations(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = encoded_payload(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(orv_spec::decode_drag_payload(bytes));
}
BENCHMARK(BM_DecodeManyRepresentations)->Arg(orv_spec::kDragItemLimit / 4)->Arg(orv_spec::kDragItemLimit)->Unit(benchmark::kMicrosecond);

void BM_TypeNamesOfManyRepresentations(benchmark::State& state) {
  const orv_spec::DragPayload payload = orv_spec::decode_drag_payload(encoded_payload(state.range(0))).value();
  for (auto _ : state) benchmark::DoNotOptimize(payload.type_names());
}
BENCHMARK(BM_TypeNamesOfManyRepresentations)->Arg(orv_spec::kDragItemLimit / 4)->Arg(orv_spec::kDragItemLimit)->Unit(benchmark::kMicrosecond);

}  // namespace
