// The offline world map's data step on the cached world data (zooms 0..6):
// cutting the tiles beside reading the topology it starts from, and packing
// them beside gzipping the same tiles, so each reports as a ratio to the
// work it cannot avoid.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>

#include "orv/piece_map/source/pmtiles_format.hpp"
#include "orv/piece_map/writer/archive_writer.hpp"
#include "orv/piece_map/writer/gzip_writer.hpp"
#include "orv/piece_map/writer/world_tiles.hpp"

namespace {

using namespace orv_piece_map::writer;

// The world data scripts/setup caches in the tree the benchmark was built
// from; empty when it is missing.
const std::string& world_text() {
  static const std::string text = [] {
    std::ifstream in(ORV_WORLD_ATLAS);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  return text;
}

// Skips the benchmark, naming what is missing, when the world data is.
bool have_world(benchmark::State& state) {
  if (!world_text().empty()) return true;
  state.SkipWithError("no world data at " ORV_WORLD_ATLAS " (run scripts/setup)");
  return false;
}

const Topology& world() {
  static const Topology topology = read_topojson(world_text()).value();
  return topology;
}

const std::vector<BuiltTile>& tiles() {
  static const std::vector<BuiltTile> built = build_world_tiles(world(), {}).value();
  return built;
}

void BM_ReadTopology(benchmark::State& state) {
  if (!have_world(state)) return;
  for (auto _ : state) benchmark::DoNotOptimize(read_topojson(world_text()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * world_text().size()));
}

void BM_BuildWorldTiles(benchmark::State& state) {
  if (!have_world(state)) return;
  for (auto _ : state) benchmark::DoNotOptimize(build_world_tiles(world(), {}));
  state.counters["tiles"] = static_cast<double>(tiles().size());
}

void BM_GzipTiles(benchmark::State& state) {
  if (!have_world(state)) return;
  for (auto _ : state)
    for (const auto& tile : tiles()) benchmark::DoNotOptimize(gzip(tile.mvt));
}

void BM_GzipAndPackTiles(benchmark::State& state) {
  if (!have_world(state)) return;
  for (auto _ : state) {
    PackInput input;
    input.max_zoom = 6;
    for (const auto& tile : tiles()) input.tiles[orv_piece_map::source::tile_id(tile.z, tile.x, tile.y)] = gzip(tile.mvt);
    benchmark::DoNotOptimize(pack_archive(input));
  }
}

BENCHMARK(BM_ReadTopology)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildWorldTiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GzipTiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GzipAndPackTiles)->Unit(benchmark::kMillisecond);

}  // namespace
