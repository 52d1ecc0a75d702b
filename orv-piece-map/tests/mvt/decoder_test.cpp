/*
 * Encodes small vector tiles, runs them through decode_tile and compares the decoded layers or the
 * exact error text. Bytes go from feature_message through LayerSpec and layer_message into
 * tile_message, or come straight from a ProtoWriter where a test needs a certain field order or a
 * broken encoding. Geometry is given as raw command and zigzag numbers, so 2 stands for a delta of
 * +1 and 4 for +2. The earlier tests pin how good and malformed input is read, the later ones the
 * limits on size, the order of checks, and how decoded layers share and keep their storage.
 */
#include <gtest/gtest.h>

#include "orv/piece_map/mvt/tile.hpp"
#include "support/proto_writer.hpp"

namespace {

using namespace orv_piece_map::mvt;
using namespace orv_piece_map::testing;

// Gives "ok" for a tile that decodes, so an unexpected success shows up as a plain text mismatch
// and error() is not asked of a good result.
std::string decode_error(const Bytes& tile) {
  auto result = decode_tile(tile);
  return result ? "ok" : result.error().to_string();
}

// Copies the part views into vectors so that they can be compared with a literal in one step.
std::vector<std::vector<TilePoint>> parts_of(const TileFeature& feature) {
  std::vector<std::vector<TilePoint>> parts;
  for (auto part : feature.geometry.parts()) parts.emplace_back(part.begin(), part.end());
  return parts;
}

// With the default key and value, tags {0, 0} mean k = "v" and any index from 1 up is out of
// range. The type is an int so that tests can write numbers that are no GeometryType.
Bytes one_feature_tile(std::optional<std::uint64_t> id, std::vector<std::uint32_t> tags, int type,
                       std::vector<std::uint32_t> geometry, std::vector<std::string> keys = {"k"},
                       std::vector<Bytes> values = {string_value("v")}) {
  LayerSpec layer;
  layer.keys = std::move(keys);
  layer.values = std::move(values);
  layer.features = {feature_message(id, tags, type, geometry)};
  return tile_message({layer_message(layer)});
}

TEST(MvtDecoder, DecodesLayersFeaturesAndProperties) {
  LayerSpec layer;
  layer.name = "roads";
  layer.keys = {"name", "lanes", "oneway"};
  // Tags refer to these by position: index 3 is a zigzag 3, which is -2, and index 4 is the float
  // 1.5.
  layer.values = {string_value("Main"), double_value(2), ProtoWriter().varint_field(7, 1).out,
                  ProtoWriter().varint_field(6, 3).out, ProtoWriter().fixed32_field(2, 1.5f).out};
  // The line starts at (2,3), moves by (1,0) to (3,3) and by (0,-4) to (3,-1).
  layer.features = {feature_message(7, {0, 0, 1, 1, 2, 2}, 2, {command(1, 1), zigzag32(2), zigzag32(3),
                                                                 command(2, 2), zigzag32(1), 0, 0, zigzag32(-4)}),
                    feature_message(std::nullopt, {1, 3, 1, 4}, 1, {command(1, 1), 0, 0})};
  auto tile = decode_tile(tile_message({layer_message(layer)}));
  ASSERT_TRUE(tile) << tile.error().to_string();
  ASSERT_EQ(tile->size(), 1u);
  const TileLayer& roads = (*tile)[0];
  EXPECT_EQ(roads.name, "roads");
  // The spec sets no extent, so this is the default.
  EXPECT_EQ(roads.extent, 4096u);
  EXPECT_EQ(roads.version, 2u);
  ASSERT_EQ(roads.features.size(), 2u);
  const TileFeature& road = roads.features[0];
  EXPECT_EQ(road.id, ExprValue(7.0));
  EXPECT_EQ(road.properties.at("name"), ExprValue("Main"));
  EXPECT_EQ(road.properties.at("lanes"), ExprValue(2.0));
  EXPECT_EQ(road.properties.at("oneway"), ExprValue(true));
  EXPECT_EQ(road.type, GeometryType::LineString);
  EXPECT_EQ(parts_of(road), (std::vector<std::vector<TilePoint>>{{{2, 3}, {3, 3}, {3, -1}}}));
  // Its tags 1, 3, 1, 4 name "lanes" twice, first with -2 and then with 1.5.
  const TileFeature& dot = roads.features[1];
  EXPECT_FALSE(dot.id.has_value());
  EXPECT_EQ(dot.properties.size(), 1u) << "a repeated key keeps one entry";
  EXPECT_EQ(dot.properties.at("lanes"), ExprValue(1.5)) << "the later value wins";
}

TEST(MvtDecoder, GeometryCursorCarriesAcrossPartsAndRingsClose) {
  // One MoveTo with count 3: each delta of (1,1) adds to the cursor, giving (1,1), (2,2), (3,3),
  // and each point is a part of its own.
  auto points = decode_tile(one_feature_tile(std::nullopt, {}, 1, {command(1, 3), 2, 2, 2, 2, 2, 2}));
  ASSERT_TRUE(points);
  EXPECT_EQ(parts_of((*points)[0].features[0]), (std::vector<std::vector<TilePoint>>{{{1, 1}}, {{2, 2}}, {{3, 3}}}));

  // The first line ends at (1,1), so the second MoveTo by (1,1) lands on (2,2) and not on (1,1).
  // The ClosePath at the end adds no point, because the type is a line.
  auto lines = decode_tile(one_feature_tile(
      std::nullopt, {}, 2,
      {command(1, 1), 0, 0, command(2, 2), 2, 0, 0, 2, command(1, 1), 2, 2, command(2, 1), 2, 0, command(7, 1)}));
  ASSERT_TRUE(lines);
  EXPECT_EQ(parts_of((*lines)[0].features[0]),
            (std::vector<std::vector<TilePoint>>{{{0, 0}, {1, 0}, {1, 1}}, {{2, 2}, {3, 2}}}));

  // Two LineTo deltas reach (2,0) and (2,2); ClosePath then appends the start point, so three
  // written points decode to four.
  auto polygon = decode_tile(
      one_feature_tile(std::nullopt, {}, 3, {command(1, 1), 0, 0, command(2, 2), 4, 0, 0, 4, command(7, 1)}));
  ASSERT_TRUE(polygon);
  EXPECT_EQ(parts_of((*polygon)[0].features[0]), (std::vector<std::vector<TilePoint>>{{{0, 0}, {2, 0}, {2, 2}, {0, 0}}}));
}

// The LineTo command and its two parameters lie in different fields, so the stream has to be
// joined before commands are read. The type comes last, so how to treat the parts is known only
// once the whole message has been read.
TEST(MvtDecoder, GeometryInSeveralFieldsIsOneStream) {
  // Packed runs and single values of the repeated field, before the type.
  const Bytes feature = ProtoWriter()
                            .packed_field(4, {command(1, 1), 2, 2})
                            .varint_field(4, command(2, 1))
                            .packed_field(4, {2, 2})
                            .varint_field(3, 2)
                            .out;
  LayerSpec layer;
  layer.features = {feature};
  auto tile = decode_tile(tile_message({layer_message(layer)}));
  ASSERT_TRUE(tile) << tile.error().to_string();
  EXPECT_EQ(parts_of((*tile)[0].features[0]), (std::vector<std::vector<TilePoint>>{{{1, 1}, {2, 2}}}));
}

TEST(MvtDecoder, EmptyAndUnknownContentGivesNoLayers) {
  // Zero bytes are a valid tile with no layers, not a truncated one.
  EXPECT_TRUE(decode_tile({})->empty());
  EXPECT_TRUE(decode_tile(ProtoWriter().varint_field(9, 5).string_field(12, "x").out)->empty());
}

TEST(MvtDecoder, ValueMessagesFollowTheLastField) {
  // An integer followed by a string in one value message: the string replaces the integer.
  const Bytes both = ProtoWriter().varint_field(4, 5).string_field(1, "last").out;
  auto tile = decode_tile(one_feature_tile(std::nullopt, {0, 0}, 1, {command(1, 1), 0, 0}, {"k"}, {both}));
  EXPECT_EQ((*tile)[0].features[0].properties.at("k"), ExprValue("last"));
  // A value message with no field at all is a null property; the key is still there.
  auto empty = decode_tile(one_feature_tile(std::nullopt, {0, 0}, 1, {command(1, 1), 0, 0}, {"k"}, {Bytes()}));
  EXPECT_TRUE((*empty)[0].features[0].properties.at("k").is_null());
  // Zigzag 3 is odd, so it stands for -(3 + 1) / 2 = -2.
  const Bytes sint = ProtoWriter().varint_field(6, 3).out;
  auto negative = decode_tile(one_feature_tile(std::nullopt, {0, 0}, 1, {command(1, 1), 0, 0}, {"k"}, {sint}));
  EXPECT_EQ((*negative)[0].features[0].properties.at("k"), ExprValue(-2.0));
}

TEST(MvtDecoder, TenByteVarintsTakeOnlyBitSixtyThreeFromTheLastByte) {
  Bytes id_field = {0x08};  // feature field 1, varint
  // Nine bytes of 0x80 give 63 zero bits and each asks for another byte, so the tenth byte starts
  // at bit 63.
  for (int i = 0; i < 9; ++i) id_field.push_back(0x80);
  // Only the lowest of the seven set bits fits in 64 bits, which makes the id 2^63; the other six
  // are dropped without an error.
  id_field.push_back(0x7F);
  LayerSpec layer;
  layer.features = {id_field};
  auto tile = decode_tile(tile_message({layer_message(layer)}));
  ASSERT_TRUE(tile) << tile.error().to_string();
  EXPECT_EQ((*tile)[0].features[0].id, ExprValue(9223372036854775808.0));
  // The tenth byte now asks for an eleventh, which is refused whatever would follow.
  id_field.back() = 0x80;
  layer.features = {id_field};
  EXPECT_EQ(decode_error(tile_message({layer_message(layer)})), "invalid: mvt: varint longer than ten bytes");
}

TEST(MvtDecoder, MalformedTilesFailWithTheirMessages) {
  Bytes no_name = ProtoWriter().varint_field(5, 0).out;  // extent 0 too: the name is checked first
  // Field 1 with the wrong wire type does not count as a name, so the layer fails as if it had
  // none.
  Bytes name_as_varint = ProtoWriter().varint_field(1, 3).out;
  LayerSpec zero_extent;
  zero_extent.extent = 0;
  // Geometry as single integer fields instead of one packed run.
  const auto unpacked = [](const std::vector<std::uint32_t>& geometry) {
    // Writes one field for each number, so the decoder meets the same faults without a packed run.
    // The type goes first here.
    ProtoWriter feature;
    feature.varint_field(3, 2);
    for (std::uint32_t v : geometry) feature.varint_field(4, v);
    LayerSpec layer;
    layer.features = {feature.out};
    return tile_message({layer_message(layer)});
  };
  // Tags as single integer fields too.
  const auto unpacked_tags = [](const std::vector<std::uint32_t>& tags) {
    ProtoWriter feature;
    feature.varint_field(3, 1);
    for (std::uint32_t v : tags) feature.varint_field(2, v);
    LayerSpec layer;
    layer.keys = {"k"};
    layer.values = {string_value("v")};
    layer.features = {feature.out};
    return tile_message({layer_message(layer)});
  };
  // The message leaves out the "invalid: mvt: " prefix, which the loop below adds.
  struct Case {
    Bytes tile;
    std::string message;
  };
  // A field byte is the number times 8 plus the wire type: 0x1B is field 3 with wire type 3, 0x1A
  // is field 3 with a length. A geometry command is its count times 8 plus its id: 9 is one
  // MoveTo, 10 one LineTo, 1 a MoveTo with count 0. The number 4 is command 4 with count 0 and 8
  // is command 0 with no parameters after it, and both are reported by their id, so the id is
  // checked before the count and the length. With tags {9, 9} the key index is reported before the
  // value index.
  const Case cases[] = {
      {tile_message({no_name}), "layer without a name"},
      {tile_message({name_as_varint}), "layer without a name"},
      {tile_message({layer_message(zero_extent)}), "layer extent 0"},
      {Bytes{0x1B}, "wire type 3"},
      {Bytes{0x1A, 0x05, 0x0A}, "truncated field"},
      {Bytes{0x1A}, "truncated varint"},
      {tile_message({ProtoWriter().string_field(1, "\xFF").out}), "layer name is not UTF-8"},
      {tile_message({ProtoWriter().string_field(1, "l").string_field(3, "\xC0\xAF").out}), "key is not UTF-8"},
      // The bad byte last of eight, as they are checked together.
      {tile_message({ProtoWriter().string_field(1, "l").string_field(3, "abcdefg\xFF").out}), "key is not UTF-8"},
      {one_feature_tile(std::nullopt, {}, 7, {}), "geometry type 7"},
      {one_feature_tile(std::nullopt, {}, 4, {}), "geometry type 4"},
      {one_feature_tile(std::nullopt, {0}, 1, {}), "feature tags are not key/value pairs"},
      {one_feature_tile(std::nullopt, {3, 0}, 1, {}), "tag key index 3 out of range"},
      {one_feature_tile(std::nullopt, {0, 9}, 1, {}), "tag value index 9 out of range"},
      {one_feature_tile(std::nullopt, {0, 1}, 1, {}), "tag value index 1 out of range"},
      {unpacked_tags({0, 0, 0}), "feature tags are not key/value pairs"},
      {one_feature_tile(std::nullopt, {9, 9}, 1, {}), "tag key index 9 out of range"},
      {one_feature_tile(std::nullopt, {}, 1, {9, 2}), "geometry command overruns the stream"},
      {one_feature_tile(std::nullopt, {}, 1, {1}), "geometry command with count 0"},
      {one_feature_tile(std::nullopt, {}, 2, {10, 2, 2}), "LineTo before any MoveTo"},
      {one_feature_tile(std::nullopt, {}, 2, {command(2, 1), 300, 300}), "LineTo before any MoveTo"},
      {unpacked({command(2, 1), 2, 2}), "LineTo before any MoveTo"},
      // Too short for its count is reported before the missing MoveTo.
      {one_feature_tile(std::nullopt, {}, 2, {command(7, 1), command(2, 6), 34}), "geometry command overruns the stream"},
      {one_feature_tile(std::nullopt, {}, 2, {command(2, 2), 300, 300}), "geometry command overruns the stream"},
      {unpacked({command(2, 6), 34}), "geometry command overruns the stream"},
      {one_feature_tile(std::nullopt, {}, 1, {4}), "geometry command 4"},
      {one_feature_tile(std::nullopt, {}, 1, {8}), "geometry command 0"},
      {one_feature_tile(std::nullopt, {0, 0}, 1, {9, 0, 0}, {"k"}, {string_value("\xFF")}), "string value is not UTF-8"},
      {tile_message({ProtoWriter().string_field(1, "l").varint_field(5, 1ull << 32).out}), "uint32 out of range"},
  };
  // Compares the whole text, so a change of wording in the decoder has to be made here too.
  for (const auto& c : cases) EXPECT_EQ(decode_error(c.tile), "invalid: mvt: " + c.message);
}

// Two bytes of tile make a feature of well over a hundred: the cap counts
// the features of every layer together.
TEST(MvtDecoder, ATileOfMoreFeaturesThanTheCapFails) {
  // Fills two layers with empty feature messages, each just a field byte and a zero length, so the
  // count can grow without the bytes doing so.
  const auto tile_of = [](std::size_t first, std::size_t second) {
    LayerSpec a, b;
    a.features.assign(first, Bytes{});
    b.name = "second";
    b.features.assign(second, Bytes{});
    return tile_message({layer_message(a), layer_message(b)});
  };
  // 300,000 and 200,000 make exactly 500,000, which is still allowed.
  auto full = decode_tile(tile_of(300'000, 200'000));
  ASSERT_TRUE(full) << full.error().to_string();
  EXPECT_EQ((*full)[1].features.size(), 200'000u);
  // One feature more fails. Neither layer passes the cap alone, so a count restarted for each
  // layer would miss it.
  EXPECT_EQ(decode_error(tile_of(300'000, 200'001)), "invalid: mvt: tile with more than 500000 features");
}

// Two bytes of points or of keys take ten to twenty times that decoded:
// what all the layers take together is bounded, and a feature too large on
// its own is refused before it is decoded.
TEST(MvtDecoder, ATileDecodingPastItsMemoryBoundFails) {
  const std::string over = "invalid: mvt: tile decoding to more than 128 MiB";
  // A multipoint of one-byte deltas: 20 bytes decoded for every 2.
  const auto multipoint = [](std::uint32_t points) {
    // Two deltas per point and one slot in front for the command, which replaces the first number
    // below. The size is computed in size_t so that doubling a large count cannot wrap in 32 bits.
    std::vector<std::uint32_t> geometry(2 * std::size_t{points} + 1, zigzag32(1));
    geometry[0] = command(1, points);
    return feature_message(std::nullopt, {}, 1, geometry);
  };
  // Splits the same multipoint between two layers so that the bound is tested on their sum.
  const auto tile_of = [&](std::size_t first, std::size_t second, std::uint32_t points) {
    LayerSpec a, b;
    a.features.assign(first, multipoint(points));
    b.name = "second";
    b.features.assign(second, multipoint(points));
    return tile_message({layer_message(a), layer_message(b)});
  };
  // 120 features of 50,000 points at 20 bytes each are 120,000,000 bytes, under the 134,217,728 of
  // 128 MiB.
  auto within = decode_tile(tile_of(60, 60, 50'000));  // 120 MB of points and part ends
  ASSERT_TRUE(within) << within.error().to_string();
  EXPECT_EQ((*within)[1].features[59].geometry.part_count(), 50'000u);
  // 140 such features are 140,000,000 bytes and pass the bound, while the layers hold only
  // 60,000,000 and 80,000,000 each.
  EXPECT_EQ(decode_error(tile_of(60, 80, 50'000)), over);
  // A single feature in one layer can meet the bound as well, without others to add up with.
  EXPECT_EQ(decode_error(tile_of(1, 0, 5'000'000)), over);

  ProtoWriter keys;
  keys.string_field(1, "keys");
  // Empty keys with no feature beside them: 128 MiB over 4,500,000 keys is just under 30 bytes
  // each, so the bound has to count what a key takes decoded and not its text, which is empty.
  for (int i = 0; i < 4'500'000; ++i) keys.bytes_field(3, {});
  EXPECT_EQ(decode_error(tile_message({keys.out})), over);

  // An empty layer is nine bytes of tile and a few hundred decoded.
  const Bytes one_layer = tile_message({layer_message(LayerSpec{})});
  Bytes layers;
  // Encoded tiles can be joined end to end, because layers are a repeated field: the result reads
  // as one tile with a million layers.
  for (int i = 0; i < 1'000'000; ++i) layers.insert(layers.end(), one_layer.begin(), one_layer.end());
  EXPECT_EQ(decode_error(layers), over);
}

TEST(MvtDecoder, AFeatureWithSeveralFaultsReportsTheOneReadFirst) {
  // Packed runs fail where they stand in the message, before the fields
  // after them and before the checks of the tags and the geometry; an odd
  // tag count comes before a bad index.
  const auto packed = [](std::initializer_list<std::uint64_t> values) {
    ProtoWriter run;
    for (std::uint64_t v : values) run.varint(v);
    return run.out;
  };
  // Type 7 is bad too, but it stands after the tags, so the oversized tag is reported.
  const Bytes huge_tags = ProtoWriter().bytes_field(2, packed({1ull << 33, 0})).varint_field(3, 7).out;
  const Bytes huge_geometry = ProtoWriter().bytes_field(4, packed({9, 1ull << 33, 0})).varint_field(3, 7).out;
  // The 0x80 asks for a byte that the run does not have. The single tag after it would be an odd
  // count, which is not reached.
  const Bytes cut_geometry = ProtoWriter().bytes_field(4, Bytes{0x09, 0x80}).packed_field(2, {0}).varint_field(3, 1).out;
  // Both runs are broken; the geometry stands first in the message, so its oversized number is
  // reported and not the cut tag.
  const Bytes cut_tags_after_geometry =
      ProtoWriter().bytes_field(4, packed({9, 1ull << 33, 0})).bytes_field(2, Bytes{0x80}).varint_field(3, 1).out;
  // Command 4 is bad, but commands are checked only after the whole message has been read, so the
  // oversized tag behind it is reported first.
  const Bytes bad_geometry_then_huge_tags =
      ProtoWriter().packed_field(4, {4}).bytes_field(2, packed({0, 1ull << 33})).varint_field(3, 1).out;
  struct Case {
    Bytes feature;
    std::string message;
  };
  // In the first case index 5 is out of range as well, since the layer has one key, but the count
  // of three tags is checked before it.
  const Case cases[] = {
      {feature_message(std::nullopt, {5, 0, 1}, 1, {9, 0, 0}), "feature tags are not key/value pairs"},
      {huge_tags, "uint32 out of range"},
      {huge_geometry, "uint32 out of range"},
      {cut_geometry, "truncated varint"},
      {cut_tags_after_geometry, "uint32 out of range"},
      {bad_geometry_then_huge_tags, "uint32 out of range"},
  };
  for (const auto& c : cases) {
    // Each case gets a layer that is good apart from its feature, so the message can come only
    // from there.
    LayerSpec layer;
    layer.keys = {"k"};
    layer.values = {string_value("v")};
    layer.features = {c.feature};
    EXPECT_EQ(decode_error(tile_message({layer_message(layer)})), "invalid: mvt: " + c.message);
  }
}

TEST(MvtDecoder, FeaturesShareTheLayersValuesInsteadOfCopyingThem) {
  // One 1 MiB text named by 100 features: held once, not 100 MiB of copies.
  LayerSpec layer;
  layer.keys = {"k"};
  layer.values = {string_value(std::string(1 << 20, 'x'))};
  for (int i = 0; i < 100; ++i) layer.features.push_back(feature_message(std::nullopt, {0, 0}, 1, {9, 0, 0}));
  auto tile = decode_tile(tile_message({layer_message(layer)}));
  ASSERT_TRUE(tile) << tile.error().to_string();
  const auto& features = (*tile)[0].features;
  ASSERT_EQ(features.size(), 100u);
  EXPECT_EQ(features[0].properties.at("k").as_string()->size(), 1u << 20);
  // Compares addresses, since equal texts would also pass with one copy per feature.
  EXPECT_EQ(&features[0].properties.at("k"), &features[99].properties.at("k"));
}

TEST(MvtDecoder, FeatureViewsOutliveMovesAndCopiesOfTheirLayer) {
  LayerSpec layer;
  layer.keys = {"name", "name"};  // one text under two indexes is one property
  layer.values = {string_value("a"), string_value("b")};
  layer.features = {feature_message(std::nullopt, {0, 0, 1, 1}, 2, {command(1, 1), 2, 2, command(2, 1), 2, 2})};
  auto tile = decode_tile(tile_message({layer_message(layer)}));
  ASSERT_TRUE(tile) << tile.error().to_string();
  // The layer is moved, then copied, then the vector it was copied from is cleared. Views pointing
  // into the moved or cleared layer objects would now dangle, so the checks below read only
  // through the copy.
  std::vector<TileLayer> moved = std::move(*tile);
  const TileLayer copy = moved[0];
  moved.clear();
  const TileFeature& feature = copy.features[0];
  EXPECT_EQ(feature.properties.size(), 1u);
  // The tags 0, 0 and 1, 1 give "name" first "a" and then "b", and the later one wins.
  EXPECT_EQ(feature.properties.at("name"), ExprValue("b"));
  EXPECT_EQ(parts_of(feature), (std::vector<std::vector<TilePoint>>{{{1, 1}, {2, 2}}}));
}

TEST(MvtDecoder, LayersDecodedAfterOthersWereDroppedHoldOnlyTheirOwnContent) {
  // Dropped layers lend their buffers to later decodes: nothing of theirs may show.
  LayerSpec big;
  big.keys = {"a", "b", "c"};
  big.values = {string_value("x"), string_value("y"), double_value(3)};
  for (int i = 0; i < 200; ++i)
    big.features.push_back(feature_message(i, {0, 0, 1, 1, 2, 2}, 2, {command(1, 1), 2, 2, command(2, 2), 2, 2, 2, 2}));
  const Bytes big_tile = tile_message({layer_message(big), layer_message(big)});
  // Held through the whole loop, so its buffers must not be handed to the tiles decoded there.
  auto kept = decode_tile(big_tile);
  ASSERT_TRUE(kept) << kept.error().to_string();
  for (int round = 0; round < 3; ++round) {
    // The result is dropped at the end of this statement, which leaves large used buffers for the
    // small tile decoded next.
    ASSERT_TRUE(decode_tile(big_tile));
    // The deltas 4 and 6 are +2 and +3, so the one point is (2,3).
    auto small = decode_tile(one_feature_tile(std::nullopt, {0, 0}, 1, {command(1, 1), 4, 6}));
    ASSERT_TRUE(small) << small.error().to_string();
    const TileFeature& dot = (*small)[0].features[0];
    EXPECT_EQ(dot.properties.size(), 1u);
    EXPECT_EQ(dot.properties.at("k"), ExprValue("v"));
    EXPECT_EQ(parts_of(dot), (std::vector<std::vector<TilePoint>>{{{2, 3}}}));
    // Looks at the storage itself, because the feature's own views would hide entries left behind
    // by a larger layer.
    EXPECT_EQ((*small)[0].storage->tags.size(), 1u);
    EXPECT_EQ((*small)[0].storage->points.size(), 1u);
  }
  // A layer still held keeps its content through all of that.
  const TileFeature& last = (*kept)[1].features[199];
  // The ids were the loop counter, so feature 199 has id 199 and was the last one written in the
  // second layer.
  EXPECT_EQ(last.id, ExprValue(199.0));
  EXPECT_EQ(last.properties.at("c"), ExprValue(3.0));
  EXPECT_EQ(parts_of(last), (std::vector<std::vector<TilePoint>>{{{1, 1}, {2, 2}, {3, 3}}}));
}

TEST(MvtDecoder, HandBuiltPropertiesBehaveAsAMap) {
  TileFeature feature;
  feature.properties.emplace("b", 2.0);
  feature.properties.emplace("a", "x");
  // Adding a key that is already there changes nothing, unlike tags in a tile, where the later
  // value wins.
  feature.properties.emplace("b", 3.0);
  const TileFeature copy = feature;
  // Added after the copy was made, so it shows whether the two still share entries.
  feature.properties.emplace("c", true);
  EXPECT_EQ(copy.properties.size(), 2u) << "a copy owns its own entries";
  EXPECT_EQ(copy.properties.at("b"), ExprValue(2.0)) << "the first value of a key stays";
  EXPECT_EQ(feature.properties.size(), 3u);
  EXPECT_FALSE(copy.properties.contains("c"));
  // A missing key throws instead of giving null; the cast to void marks the unused result as
  // intended.
  EXPECT_THROW((void)copy.properties.at("missing"), std::out_of_range);
}

}  // namespace
