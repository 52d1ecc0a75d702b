// Fetching every tile of an archive with leaf directories through the
// resumable walk (PmtilesSource::fetch polled over a getter that answers at
// once) beside the same lookups made directly on the parsed directories and
// the archive bytes: the cost of the walk being a future.

#include <benchmark/benchmark.h>

#include "orv/piece_map/source/pmtiles_source.hpp"
#include "support/proto_writer.hpp"

namespace {

using namespace orv_piece_map;
using namespace orv_piece_map::source;
using namespace orv_piece_map::testing;

constexpr std::uint8_t kMaxZoom = 6;  // 5461 tiles

const Bytes& archive() {
  static const Bytes file = [] {
    ArchiveSpec spec;
    spec.tiles.clear();
    for (std::uint64_t id = 0; id < tile_id(kMaxZoom + 1, 0, 0); ++id) spec.tiles[id] = Bytes(64, static_cast<std::uint8_t>(id));
    spec.leaf_size = 256;
    spec.max_zoom = kMaxZoom;
    return pmtiles_archive(spec);
  }();
  return file;
}

std::expected<HttpAnswer, MapError> serve(const std::string&, const std::string& range) {
  const auto slice = requested_slice(range, archive().size());
  if (!slice) return HttpAnswer{416, {}, {}};
  return HttpAnswer{206,
                    Bytes(archive().begin() + static_cast<std::ptrdiff_t>(slice->first),
                          archive().begin() + static_cast<std::ptrdiff_t>(slice->end)),
                    content_range_of(*slice, archive().size())};
}

template <class F>
void each_tile(F f) {
  for (std::uint8_t z = 0; z <= kMaxZoom; ++z)
    for (std::uint32_t x = 0; x < (1u << z); ++x)
      for (std::uint32_t y = 0; y < (1u << z); ++y) f(camera::TileId{z, x, y});
}

void BM_FetchThroughTheWalk(benchmark::State& state) {
  auto source = poll_now(PmtilesSource::open(immediate_range_get(serve), "bench.pmtiles")).value().value();
  for (auto _ : state)
    each_tile([&](camera::TileId tile) { benchmark::DoNotOptimize(poll_now(PmtilesSource::fetch(source, tile))); });
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(tile_id(kMaxZoom + 1, 0, 0)));
}
BENCHMARK(BM_FetchThroughTheWalk);

// Baseline: the directories parsed once, each tile found by bisection and
// copied out of a range answer, with no future in between.
void BM_FetchDirectly(benchmark::State& state) {
  const PmtilesHeader header = parse_pmtiles_header(archive()).value();
  const auto slice = [&](std::uint64_t offset, std::uint64_t length) {
    return serve("", range_header(offset, length)).value().body;
  };
  const auto root = parse_directory(slice(header.root_dir_offset, header.root_dir_length)).value();
  std::map<std::uint64_t, std::vector<DirectoryEntry>> leaves;
  for (const DirectoryEntry& pointer : root)
    leaves[pointer.offset] = parse_directory(slice(header.leaf_dirs_offset + pointer.offset, pointer.length)).value();
  for (auto _ : state)
    each_tile([&](camera::TileId tile) {
      const std::uint64_t id = tile_id(tile.z, tile.x, tile.y);
      const DirectoryEntry* entry = find_entry(leaves.at(find_entry(root, id)->offset), id);
      benchmark::DoNotOptimize(slice(header.tile_data_offset + entry->offset, entry->length));
    });
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(tile_id(kMaxZoom + 1, 0, 0)));
}
BENCHMARK(BM_FetchDirectly);

}  // namespace
