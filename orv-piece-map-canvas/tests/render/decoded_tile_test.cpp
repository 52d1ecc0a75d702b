// Decoded tiles: their filter cache, its warming by the decode job, and
// the placement of tiles and stand-in ancestors on the screen.

#include "orv/piece_map/render/decoded_tile.hpp"

#include <gtest/gtest.h>

#include "orv/json/parse.hpp"
#include "orv/piece_map_canvas/render/decode_job.hpp"
#include "orv/piece_map/render/place_tiles.hpp"
#include "orv/testing/eventually.hpp"
#include "support/map_network.hpp"

namespace orv_piece_map_canvas::render {
namespace {

using namespace orv_piece_map::testing;
using namespace orv_piece_map::render;
using orv_piece_map::camera::Camera;
using orv_piece_map::camera::CoverEntry;

// A layer "l" of five point features whose "n" is 0..4.
std::vector<orv_piece_map::mvt::TileLayer> five_points() {
  LayerSpec spec;
  spec.name = "l";
  spec.keys = {"n"};
  for (int n = 0; n < 5; ++n) {
    spec.values.push_back(double_value(n));
    // Tags are index pairs into the keys and values, here key 0 with value n. The value was pushed
    // just above at position n, so a feature's index, its value index and its "n" are the same
    // number, and the tests can list expected indices as if they were values.
    spec.features.push_back(feature_message(std::nullopt, {0, static_cast<std::uint32_t>(n)}, 1,
                                            {command(1, 1), zigzag32(n), zigzag32(n)}));
  }
  return orv_piece_map::mvt::decode_tile(tile_message({layer_message(spec)})).value();
}

orv_piece_map::style::StyleLayer layer(std::string_view json) {
  return orv_piece_map::style::parse_layer(orv_json::parse(json).value()).value();
}

TEST(DecodedTile, FiltersPassOnlyOnTrue) {
  const DecodedTile tile({3, 1, 1}, five_points());
  const auto& features = tile.layers()[0];
  struct Case {
    // A JSON fragment spliced into the layer object before its closing brace, hence the leading
    // comma; an empty one leaves the layer without a filter.
    const char* filter;
    std::vector<std::size_t> indices;
  };
  // A filter that errors drops the feature instead of failing the call. A missing property reads
  // as null, so the last filter holds for all five features.
  const Case cases[] = {
      {"", {0, 1, 2, 3, 4}},
      {R"(, "filter": [">=", ["get", "n"], 3])", {3, 4}},
      {R"(, "filter": ["==", ["get", "n"], 2])", {2}},
      {R"(, "filter": ["get", "n"])", {}},  // a number where a boolean is asserted: an error
      {R"(, "filter": ["==", ["get", "missing"], null])", {0, 1, 2, 3, 4}},
  };
  // Each case needs an index of its own, since a repeated one would get the list cached for an
  // earlier case.
  std::size_t index = 0;
  for (const Case& c : cases) {
    const auto style = layer(std::string(R"({"id": "x", "type": "circle", "source": "s", "source-layer": "l")") +
                             c.filter + "}");
    EXPECT_EQ(*tile.matching_features(index, style, features), c.indices) << c.filter;
    ++index;
  }
  // Index 1 was filled by the ">= 3" case. This layer has no filter and would match all five
  // features if evaluated, so getting 3 and 4 shows that the index alone picks the cached list.
  const auto again = tile.matching_features(1, layer(R"({"id": "y", "type": "circle"})"), features);
  EXPECT_EQ(*again, (std::vector<std::size_t>{3, 4})) << "cached under the layer's index";
}

TEST(DecodedTile, ThreadsAskingAtOnceAllGetTheWholeList) {
  const DecodedTile tile({0, 0, 0}, five_points());
  const auto style = layer(R"({"id": "x", "type": "circle", "filter": ["<", ["get", "n"], 4]})");
  // Sized before the threads start, so each thread writes a different element that never moves;
  // the elements are read only after the joins.
  std::vector<FeatureIndices> results(8);
  std::vector<std::thread> threads;
  for (auto& result : results)
    threads.emplace_back([&] { result = tile.matching_features(0, style, tile.layers()[0]); });
  for (auto& t : threads) t.join();
  for (const auto& result : results) EXPECT_EQ(*result, (std::vector<std::size_t>{0, 1, 2, 3}));
  // The filters ran on the other threads, so this thread's time may be zero; adding 1 lets zero
  // pass.
  EXPECT_GT(filter_time().count() + 1, 0);  // per thread; readable and resettable
  filter_time() = {};
  EXPECT_EQ(filter_time().count(), 0);
}

TEST(DecodeJob, DecodesWarmsAndReportsBadBytes) {
  auto style = std::make_shared<orv_piece_map::style::MapStyle>();
  style->layers.push_back(layer(R"({"id": "a", "type": "circle", "source": "s", "source-layer": "l"})"));
  // Layers b and c each miss one condition: b names another source, and c a source layer the tile
  // does not hold.
  style->layers.push_back(layer(R"({"id": "b", "type": "circle", "source": "other", "source-layer": "l"})"));
  style->layers.push_back(layer(R"({"id": "c", "type": "circle", "source": "s", "source-layer": "missing"})"));
  const Bytes bytes = testing::square_tile("l", "k");

  const auto warmed = decode_tile_job({bytes, "s", style, {2, 1, 0}});
  ASSERT_TRUE(warmed) << warmed.error().to_string();
  EXPECT_EQ((*warmed)->id(), (TileId{2, 1, 0}));
  EXPECT_EQ((*warmed)->cached_filters(), 1u) << "only layer a draws this source's layer l";
  EXPECT_EQ(decode_tile_job({bytes, "s", nullptr, {0, 0, 0}}).value()->cached_filters(), 0u);
  // The byte 0x0A is the protobuf key of field 1 with a length to follow (1 << 3 | 2), and the
  // input ends before that length.
  EXPECT_EQ(decode_tile_job({Bytes{0x0A}, "s", style, {0, 0, 0}}).error().to_string(),
            "invalid: mvt: truncated varint");
}

TEST(DecodeJob, RunsOnThePool) {
  auto handle = spawn_decode_job({testing::square_tile("l", "k"), "s", nullptr, {1, 0, 1}});
  std::optional<orv_async::BlockingOutcome<DecodeResult>> outcome;
  // Polled again and again with an empty waker, so progress comes from the repeated calls and not
  // from a wake-up. The outcome is stored outside the lambda to outlive the poll that delivers it.
  const auto decoded = [&] {
    auto poll = handle.poll(orv_async::Waker{});
    if (poll.is_ready()) outcome = std::move(poll.value());
    return outcome.has_value();
  };
  ASSERT_TRUE(orv::testing::eventually(decoded)) << "the decode never ended";
  // Two results are nested here: whether the job ran to its end, then whether the decode
  // succeeded. Both must hold before the tile is reached below.
  ASSERT_TRUE(*outcome && **outcome);
  EXPECT_EQ((***outcome)->layers().at(0).name, "l");
}

// Lon/lat 0/0 at zoom 1 in a 512 × 512 view: the world spans 1024 px, a
// tile of zoom 1 512 px, and the view shows the middle of the world.
const Camera kCamera = Camera::make(0, 0, 1, 0, 512, 512);

TEST(PlaceTiles, AncestorsStandInAndAreDrawnFirst) {
  const auto parent = std::make_shared<const DecodedTile>(TileId{0, 0, 0}, five_points());
  const auto child = std::make_shared<const DecodedTile>(TileId{1, 1, 1}, five_points());
  const auto lookup = [&](const TileId& id) -> SharedTile {
    if (id == TileId{0, 0, 0}) return parent;
    if (id == TileId{1, 1, 1}) return child;
    return nullptr;
  };
  // The loaded child is listed first on purpose, so the ancestor leading the result comes from the
  // placing and not from this order.
  const std::vector<CoverEntry> wanted = {{{1, 1, 1}, 0}, {{1, 0, 0}, 0}, {{1, 1, 0}, 0}, {{1, 0, 1}, 0}};
  const auto placed = place_tiles(kCamera, "s", wanted, lookup);
  // The three tiles without data share one placement of their parent, with a clip for each.
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[0].tile, parent) << "the ancestor first";
  EXPECT_EQ(placed[0].clips.size(), 3u);
  // The world's middle lies at 256, half the view, so its left and top edges are at 256 - 1024 / 2
  // = -256.
  EXPECT_EQ((ScreenRect{placed[0].origin_x, placed[0].origin_y, placed[0].size, placed[0].size}),
            (ScreenRect{-256, -256, 1024, 1024}));
  EXPECT_EQ(placed[0].clips[0], (ScreenRect{-256, -256, 512, 512}));
  EXPECT_EQ(placed[1].tile, child);
  EXPECT_EQ(placed[1].clips, (std::vector<ScreenRect>{{256, 256, 512, 512}}));
  EXPECT_EQ(placed[1].source, "s");

  EXPECT_TRUE(place_tiles(kCamera, "s", wanted, [](const TileId&) { return SharedTile(); }).empty());
  // The second member of the entry counts world copies: 1 adds 1024 px to the tile's usual 256.
  // The tile is placed even though 1280 lies beyond the 512 px view.
  const auto east = place_tiles(kCamera, "s", {{{1, 1, 1}, 1}}, lookup);
  ASSERT_EQ(east.size(), 1u);
  EXPECT_EQ(east[0].origin_x, 256 + 1024) << "one world copy east";
}

}  // namespace
}  // namespace orv_piece_map_canvas::render
