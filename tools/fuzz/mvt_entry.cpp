// Fuzz entry for the vector tile decoder: tile bytes straight from a server.
// Any input must decode or fail with a message; never crash or over-read.

#include <cstdint>
#include <span>
#include <vector>

#include "orv/piece_map/mvt/tile.hpp"
#include "support/proto_writer.hpp"

using namespace orv_piece_map::testing;

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  LayerSpec roads;
  roads.name = "roads";
  roads.keys = {"name", "lanes"};
  roads.values = {string_value("Main"), double_value(2)};
  roads.features = {feature_message(1, {0, 0, 1, 1}, 2, {command(1, 1), 2, 2, command(2, 2), 4, 0, 0, 4}),
                    feature_message(2, {0, 0}, 3, {command(1, 1), 0, 0, command(2, 2), 8, 0, 0, 8, command(7, 1)}),
                    feature_message(std::nullopt, {}, 1, {command(1, 3), 2, 2, 4, 4, 6, 6})};
  LayerSpec empty;
  empty.name = "empty";
  empty.extent = 512;
  return {tile_message({layer_message(roads)}), tile_message({layer_message(roads), layer_message(empty)}), {}};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto tile = orv_piece_map::mvt::decode_tile(std::span(data, size));
  if (!tile) return 0;
  // Every view of every feature must stay inside what its layer holds.
  std::size_t touched = 0;
  for (const auto& layer : *tile) {
    if (layer.extent == 0) __builtin_trap();
    for (const auto& feature : layer.features) {
      for (const auto& [key, value] : feature.properties) touched += key.size() + value.is_null();
      for (const auto part : feature.geometry.parts())
        for (const auto& point : part) touched += point.x == point.y;
    }
  }
  volatile std::size_t sink = touched;
  (void)sink;
  return 0;
}
