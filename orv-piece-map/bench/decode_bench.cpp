// Full decode of tiles shaped like street-map tiles (many layers, string and
// number properties, points, lines and polygons), beside a walk over the same
// bytes that reads every field and every varint of the tags and geometry but
// builds nothing: the pace of the wire reader, which a decoder can at best
// approach.

#include <benchmark/benchmark.h>

#include <random>

#include "orv/piece_map/mvt/tile.hpp"
#include "orv/piece_map/mvt/wire_reader.hpp"
#include "support/proto_writer.hpp"

namespace {

using namespace orv_piece_map::testing;
namespace mvt = orv_piece_map::mvt;

struct LayerShape {
  const char* name;
  int features;
  int type;  // 1 points, 2 lines, 3 polygons
  int points;  // per part, typical
  std::vector<std::string> keys;
};

// Roughly the layers, sizes and property sets of a city tile at a street zoom.
const std::vector<LayerShape>& shapes() {
  static const std::vector<LayerShape> layers = {
      {"water", 40, 3, 60, {"class", "intermittent", "brunnel"}},
      {"waterway", 60, 2, 30, {"class", "name", "name_en", "brunnel", "intermittent"}},
      {"landcover", 150, 3, 40, {"class", "subclass"}},
      {"landuse", 200, 3, 30, {"class"}},
      {"park", 30, 3, 50, {"class", "name", "name_en", "rank"}},
      {"boundary", 20, 2, 80, {"admin_level", "disputed", "maritime", "claimed_by"}},
      {"transportation", 1500, 2, 12,
       {"class", "subclass", "oneway", "ramp", "brunnel", "service", "layer", "level", "surface", "bicycle"}},
      {"transportation_name", 600, 2, 10, {"name", "name_en", "name_de", "ref", "ref_length", "network", "class"}},
      {"building", 3000, 3, 8, {"render_height", "render_min_height", "colour", "hide_3d"}},
      {"housenumber", 800, 1, 1, {"housenumber"}},
      {"poi", 700, 1, 1, {"name", "name_en", "name_de", "class", "subclass", "rank", "level", "indoor", "agg_stop"}},
      {"place", 60, 1, 1, {"name", "name_en", "name_de", "class", "rank", "capital", "iso_a2"}},
  };
  return layers;
}

Bytes street_tile(unsigned seed) {
  std::mt19937 rng(seed);
  const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::vector<Bytes> layers;
  for (const LayerShape& shape : shapes()) {
    LayerSpec layer;
    layer.name = shape.name;
    layer.keys = shape.keys;
    // Texts of street names and classes, then numbers of ranks, levels and heights.
    const int texts = 20 + shape.features / 4, numbers = 30;
    for (int v = 0; v < texts; ++v)
      layer.values.push_back(string_value("Street name " + std::to_string(v) + (v % 3 ? " Avenue" : "")));
    for (int v = 0; v < numbers; ++v)
      layer.values.push_back(v % 2 ? ProtoWriter().varint_field(5, static_cast<std::uint64_t>(v)).out
                                   : double_value(v * 2.5));
    for (int f = 0; f < shape.features; ++f) {
      std::vector<std::uint32_t> tags;
      for (std::uint32_t k = 0; k < shape.keys.size(); ++k) {
        if (k > 0 && pick(3) == 0) continue;  // optional properties
        const bool text = pick(3) != 0;
        tags.push_back(k);
        tags.push_back(static_cast<std::uint32_t>(text ? pick(texts) : texts + pick(numbers)));
      }
      std::vector<std::uint32_t> geometry;
      const int parts = shape.type == 1 ? 1 : 1 + (pick(5) == 0);
      for (int p = 0; p < parts; ++p) {
        const int count = std::max(2, shape.points / 2 + pick(shape.points + 1));
        geometry.insert(geometry.end(), {command(1, 1), zigzag32(pick(4096)), zigzag32(pick(4096))});
        if (shape.type == 1) continue;
        geometry.push_back(command(2, static_cast<std::uint32_t>(count)));
        for (int i = 0; i < count; ++i) geometry.insert(geometry.end(), {zigzag32(pick(64) - 32), zigzag32(pick(64) - 32)});
        if (shape.type == 3) geometry.push_back(command(7, 1));
      }
      layer.features.push_back(
          feature_message(static_cast<std::uint64_t>(f + 1), tags, shape.type, geometry));
    }
    layers.push_back(layer_message(layer));
  }
  return tile_message(layers);
}

const std::vector<Bytes>& corpus() {
  static const std::vector<Bytes> tiles = [] {
    std::vector<Bytes> out;
    for (unsigned seed = 1; seed <= 6; ++seed) out.push_back(street_tile(seed));
    return out;
  }();
  return tiles;
}

std::int64_t corpus_bytes() {
  std::int64_t n = 0;
  for (const Bytes& tile : corpus()) n += static_cast<std::int64_t>(tile.size());
  return n;
}

std::int64_t corpus_features() {
  std::int64_t n = 0;
  for (const LayerShape& shape : shapes()) n += shape.features;
  return n * static_cast<std::int64_t>(corpus().size());
}

void report(benchmark::State& state) {
  state.SetBytesProcessed(state.iterations() * corpus_bytes());
  state.SetItemsProcessed(state.iterations() * corpus_features());  // features/s
}

// One pass over the corpus each, kept out of line so an instruction counter
// can take them apart from the benchmark's own setup.
[[gnu::noinline]] bool decode_corpus() {
  bool ok = true;
  for (const Bytes& tile : corpus()) {
    auto decoded = mvt::decode_tile(tile);
    ok = ok && decoded.has_value();
    benchmark::DoNotOptimize(decoded);
  }
  return ok;
}

void BM_DecodeStreetTiles(benchmark::State& state) {
  corpus();
  for (auto _ : state)
    if (!decode_corpus()) state.SkipWithError("decode failed");
  report(state);
}
BENCHMARK(BM_DecodeStreetTiles)->Unit(benchmark::kMillisecond);

// Reads every varint of a packed field.
std::uint64_t walk_packed(mvt::WireReader& reader) {
  auto bytes = reader.read_length_delimited();
  if (!bytes) std::abort();
  mvt::WireReader packed(*bytes);
  std::uint64_t sum = 0;
  while (!packed.at_end()) sum += *packed.read_varint();
  return sum;
}

// Visits every field of a message: nested messages by `nested`, packed
// fields of the feature message by walk_packed, the rest read or skipped.
template <class Nested>
std::uint64_t walk(std::span<const std::uint8_t> bytes, Nested nested) {
  mvt::WireReader reader(bytes);
  std::uint64_t sum = 0;
  while (auto key = *reader.read_key()) {
    if (key->type == mvt::WireType::Varint) sum += *reader.read_varint();
    else if (key->type == mvt::WireType::LengthDelimited) sum += nested(key->field, reader);
    else if (key->type == mvt::WireType::Fixed32) sum += *reader.read_fixed32();
    else sum += *reader.read_fixed64();
  }
  return sum;
}

std::uint64_t walk_tile(std::span<const std::uint8_t> tile) {
  const auto feature = [](std::uint64_t, mvt::WireReader& r) { return walk_packed(r); };
  const auto value = [](std::uint64_t, mvt::WireReader& r) { return r.read_length_delimited()->size(); };
  const auto layer = [&](std::uint64_t field, mvt::WireReader& r) -> std::uint64_t {
    auto bytes = *r.read_length_delimited();
    if (field == 2) return walk(bytes, feature);
    if (field == 4) return walk(bytes, value);
    return bytes.size();  // name and keys
  };
  return walk(tile, [&](std::uint64_t, mvt::WireReader& r) { return walk(*r.read_length_delimited(), layer); });
}

[[gnu::noinline]] void walk_corpus() {
  for (const Bytes& tile : corpus()) benchmark::DoNotOptimize(walk_tile(tile));
}

void BM_WalkStreetTilesBuildingNothing(benchmark::State& state) {
  corpus();
  for (auto _ : state) walk_corpus();
  report(state);
}
BENCHMARK(BM_WalkStreetTilesBuildingNothing)->Unit(benchmark::kMillisecond);

}  // namespace
