// A small tile holding every field the decoder reads, damaged by seed (see
// support/mutation.hpp) and cut at every length: each must decode to sound
// layers or fail with the decoder's own error, never read out of bounds
// (run under the sanitizers in CI) nor take memory out of proportion to its
// bytes.

#include <gtest/gtest.h>

#include "orv/base/utf8.hpp"
#include "orv/piece_map/mvt/tile.hpp"
#include "orv/testing/model_seeds.hpp"
#include "support/mutation.hpp"
#include "support/proto_writer.hpp"

namespace mvt_mutation {
namespace {

using namespace orv_piece_map::mvt;
using namespace orv_piece_map::testing;

Bytes every_field_tile() {
  LayerSpec roads;
  roads.name = "roads";
  roads.keys = {"name", "lanes", "oneway", "name"};
  roads.values = {string_value("Main"), double_value(2.5), ProtoWriter().varint_field(7, 1).out,
                  sint_value(-3), ProtoWriter().fixed32_field(2, 1.5f).out, ProtoWriter().varint_field(4, 9).out,
                  ProtoWriter().varint_field(5, 300).out, string_value("東京")};
  roads.extent = 512;
  roads.version = 2;
  roads.features = {
      feature_message(7, {0, 0, 1, 1, 2, 2, 3, 7}, 2,
                      {command(1, 1), zigzag32(2), zigzag32(3), command(2, 3), zigzag32(1), 0, 0, zigzag32(-4),
                       zigzag32(200), zigzag32(-70000)}),
      feature_message(std::nullopt, {1, 3, 1, 4}, 1, {command(1, 2), 0, 0, zigzag32(5), zigzag32(5)}),
      feature_message(1ull << 60, {0, 5, 2, 6}, 3,
                      {command(1, 1), 0, 0, command(2, 3), zigzag32(10), 0, 0, zigzag32(10), zigzag32(-10), 0,
                       command(7, 1), command(1, 1), zigzag32(2), zigzag32(-8), command(2, 2), zigzag32(4), 0, 0,
                       zigzag32(4), command(7, 1)}),
  };
  LayerSpec water;
  water.name = "water";
  water.keys = {"kind"};
  water.values = {string_value("lake")};
  water.features = {feature_message(2, {0, 0}, 3,
                                    {command(1, 1), 0, 0, command(2, 2), zigzag32(64), 0, 0, zigzag32(64),
                                     command(7, 1)})};
  // Fields the decoder skips: an unknown field of each wire type.
  const Bytes tile = tile_message({layer_message(roads), layer_message(water)});
  return ProtoWriter()
      .raw(tile)
      .varint_field(9, 1)
      .key(10, 1)
      .raw(Bytes(8, 0))
      .key(11, 5)
      .raw(Bytes(4, 0))
      .bytes_field(12, Bytes{1, 2, 3})
      .out;
}

// Walks everything a decoded tile holds, so out-of-bounds views show, and
// holds it to what the decoder promises.
void expect_sound(const std::vector<TileLayer>& layers, std::size_t input_size) {
  std::size_t decoded = 0;
  for (const TileLayer& layer : layers) {
    EXPECT_NE(layer.extent, 0u);
    EXPECT_TRUE(orv::utf8::is_valid(layer.name));
    for (const TileFeature& feature : layer.features) {
      EXPECT_LE(static_cast<int>(feature.type), 3);
      for (const auto& entry : feature.properties) {
        EXPECT_TRUE(orv::utf8::is_valid(entry.key));
        if (const auto* text = entry.value.as_string()) {
          EXPECT_TRUE(orv::utf8::is_valid(*text));
        }
        ++decoded;
      }
      std::size_t points = 0;
      for (std::size_t i = 0; i < feature.geometry.part_count(); ++i) points += feature.geometry.part(i).size();
      EXPECT_EQ(points, feature.geometry.points().size());
      decoded += points;
    }
  }
  // A point or a tag takes a byte or more of the tile; a ring's closing
  // point one byte at least.
  EXPECT_LE(decoded, 2 * input_size);
}

void expect_decodes_or_refuses(const Bytes& bytes) {
  const auto tile = decode_tile(bytes);
  if (tile) return expect_sound(*tile, bytes.size());
  EXPECT_TRUE(tile.error().to_string().starts_with("invalid: mvt: ")) << tile.error().to_string();
}

TEST(MvtDecoderMutationModel, DamagedTilesDecodeSoundlyOrFailWithTheDecodersError) {
  const Bytes tile = every_field_tile();
  ASSERT_EQ(decode_tile(tile).value().size(), 2u);
  std::size_t refused = 0;
  const auto ran = orv::testing::for_each_model_seed(1, 3000, [&](std::uint64_t seed) {
    Mutator mutator(seed);
    const Bytes damaged = mutator.mutate(tile);
    SCOPED_TRACE(::testing::PrintToString(damaged));
    expect_decodes_or_refuses(damaged);
    refused += !decode_tile(damaged);
  });
  // Most damage is seen: a model whose mutations all decode tests nothing.
  if (orv::testing::seeds_tell_shares(ran)) {
    EXPECT_GT(refused, ran / 4);
  }
}

TEST(MvtDecoderMutationModel, EveryCutOfATileDecodesSoundlyOrFails) {
  const Bytes tile = every_field_tile();
  for (std::size_t length = 0; length < tile.size(); ++length) {
    SCOPED_TRACE(length);
    expect_decodes_or_refuses(Bytes(tile.begin(), tile.begin() + static_cast<std::ptrdiff_t>(length)));
  }
}

}  // namespace
}  // namespace mvt_mutation
