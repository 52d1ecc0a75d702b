// Full decode of a tile the size of a busy city tile: every feature's
// geometry and properties.

#include <benchmark/benchmark.h>

#include "orv/piece_map/mvt/tile.hpp"
#include "support/proto_writer.hpp"

namespace {

using namespace orv_piece_map::testing;

Bytes city_tile() {
  std::vector<Bytes> layers;
  for (const char* name : {"roads", "buildings", "water", "landuse", "poi"}) {
    LayerSpec layer;
    layer.name = name;
    layer.keys = {"class", "name", "height", "oneway", "rank"};
    for (int v = 0; v < 200; ++v) layer.values.push_back(string_value("value-" + std::to_string(v)));
    for (int v = 0; v < 50; ++v) layer.values.push_back(double_value(v * 1.5));
    for (int f = 0; f < 2000; ++f) {
      std::vector<std::uint32_t> geometry = {command(1, 1), zigzag32(f % 4096), zigzag32((f * 7) % 4096),
                                             command(2, 12)};
      for (int p = 0; p < 12; ++p) geometry.insert(geometry.end(), {zigzag32(3), zigzag32(-2)});
      geometry.push_back(command(7, 1));
      layer.features.push_back(feature_message(static_cast<std::uint64_t>(f),
                                               {0, static_cast<std::uint32_t>(f % 200), 1,
                                                static_cast<std::uint32_t>((f + 1) % 200), 2,
                                                static_cast<std::uint32_t>(200 + f % 50)},
                                               3, geometry));
    }
    layers.push_back(layer_message(layer));
  }
  return tile_message(layers);
}

void BM_DecodeCityTile(benchmark::State& state) {
  const Bytes tile = city_tile();
  for (auto _ : state) {
    auto decoded = orv_piece_map::mvt::decode_tile(tile);
    benchmark::DoNotOptimize(decoded);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(tile.size()));
  state.counters["tile_bytes"] = static_cast<double>(tile.size());
}
BENCHMARK(BM_DecodeCityTile)->Unit(benchmark::kMillisecond);

}  // namespace
