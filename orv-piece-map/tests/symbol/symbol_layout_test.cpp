// The layout of symbol layers: texts, icons, anchors by placement and
// geometry, the per-feature anchor cap and the tile's symbol cache.

#include "orv/piece_map/symbol/symbol_layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "orv/piece_map/render/draw_ops.hpp"
#include "orv/piece_map/symbol/label_anchors.hpp"
#include "orv/piece_map/writer/proto_writer.hpp"
#include "support/draw_fixtures.hpp"

namespace orv_piece_map::symbol {
namespace {

using namespace orv_piece_map::testing;

struct Layout {
  std::shared_ptr<const style::MapStyle> style;
  render::SharedTile tile;
  render::SpriteSheet sprite;
  expression::ImageNames images;

  Layout(const std::string& paint_and_layout, const std::vector<FixtureFeature>& features)
      : style(parsed_fixture_style(R"({"id": "l", "type": "symbol", "source": "s", "source-layer": "shapes", )" +
                                   paint_and_layout + "}")),
        tile(decoded_fixture(features)) {
    sprite.index.insert("pin", {1, 2, 32, 16, 2});
    images = {"pin"};
  }
  std::vector<SymbolInstance> build(double zoom = 10, double scale = 1) const {
    return build_symbol_instances(input(zoom, scale));
  }
  SymbolLayoutInput input(double zoom, double scale = 1) const {
    static const render::TextMeasurer measurer = render::estimate_metrics;
    return {*tile, 0, style->layers[0], tile->layers()[0], scale, zoom, measurer, &sprite, &images};
  }
};

const FixtureFeature kPoint{"Kyoto", 1, {{{100, 100}}}};

TEST(SymbolZoomKey, OneLayoutPerQuarterZoom) {
  struct Case {
    double zoom;
    std::uint32_t key;
  };
  for (const Case c : {Case{14.05, 56}, {14.12, 56}, {14.13, 57}, {14.2, 57}, {-3, 0}, {NAN, 0}, {1e12, UINT32_MAX}})
    EXPECT_EQ(symbol_zoom_key(c.zoom), c.key) << c.zoom;
}

TEST(SymbolLayout, TextIsTrimmedTransformedMeasuredAndShifted) {
  struct Case {
    std::string layout;
    std::string paint;
    std::vector<std::string> lines;
    std::array<double, 2> offset;
    double size, halo;
  };
  // The estimate: 0.6 em a character, lines 1.2 em.
  const Case cases[] = {
      {R"("text-field": "  Kyoto  ")", "", {"Kyoto"}, {0, 0}, 16, 0},
      {R"("text-field": "kyoto", "text-transform": "uppercase")", "", {"KYOTO"}, {0, 0}, 16, 0},
      {R"("text-field": "Kyoto", "text-transform": "none")", "", {"Kyoto"}, {0, 0}, 16, 0},
      {R"("text-field": "Kyoto", "text-transform": "lowercase", "text-size": 0)", "", {"kyoto"}, {0, 0}, 1, 0},
      {R"("text-field": "Kyoto", "text-anchor": "top-left", "text-size": 10)", "", {"Kyoto"}, {15, 6}, 10, 0},
      {R"("text-field": "Kyoto", "text-anchor": "center", "text-offset": [1, -2], "text-size": 10)", "",
       {"Kyoto"}, {10, -20}, 10, 0},
      {R"("text-field": "Kyoto", "text-size": 12)", R"("text-halo-width": 5)", {"Kyoto"}, {0, 0}, 12, 3},
      {R"("text-field": "Kyoto", "text-size": 12)", R"("text-halo-width": -1)", {"Kyoto"}, {0, 0}, 12, 0},
      {R"("text-field": "Kyoto Station North", "text-max-width": 6, "text-size": 10)", "",
       {"Kyoto", "Station", "North"}, {0, 0}, 10, 0},
  };
  for (const Case& c : cases) {
    const Layout layout(R"("layout": {)" + c.layout + R"(}, "paint": {)" + c.paint + "}", {kPoint});
    const auto instances = layout.build();
    ASSERT_EQ(instances.size(), 1u) << c.layout;
    const TextLabel& text = *instances[0].text;
    EXPECT_EQ(text.lines, c.lines) << c.layout;
    EXPECT_EQ(text.offset, c.offset) << c.layout;
    EXPECT_EQ(text.size, c.size) << c.layout;
    EXPECT_EQ(text.halo_width, c.halo) << c.layout;
    EXPECT_DOUBLE_EQ(text.line_height, 1.2 * c.size) << c.layout;
    EXPECT_FALSE(instances[0].icon.has_value());
  }
}

TEST(SymbolLayout, IconsAreSizedByTheirPixelRatio) {
  struct Case {
    std::string layout;
    std::optional<std::array<double, 2>> size;
  };
  const Case cases[] = {
      {R"("icon-image": "pin")", std::array<double, 2>{16, 8}},
      {R"("icon-image": "pin", "icon-size": 2)", std::array<double, 2>{32, 16}},
      {R"("icon-image": "pin", "icon-size": 0)", std::nullopt},
      {R"("icon-image": "none")", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto instances = Layout(R"("layout": {)" + c.layout + "}", {kPoint}).build();
    ASSERT_EQ(instances.size(), c.size ? 1u : 0u) << c.layout << ": no text and no icon give no instance";
    if (!c.size) continue;
    EXPECT_EQ(instances[0].icon->size, *c.size) << c.layout;
    EXPECT_EQ(instances[0].icon->source, (std::array<double, 4>{1, 2, 32, 16}));
    EXPECT_FALSE(instances[0].text.has_value());
  }
}

TEST(SymbolLayout, ANotANumberSizeHeightOrPaddingTakesItsLeastValue) {
  // 0/0 stands for a number a feature's data can make: NaN must not carry
  // into the boxes, where it would keep the label from ever being placed.
  struct Case {
    std::string layout;
    double size, line_height, text_padding, icon_padding;
  };
  const Case cases[] = {
      {R"("text-size": ["/", 0, 0])", 1, 1.2, 2, 2},
      {R"("text-size": 10, "text-line-height": ["/", 0, 0])", 10, 5, 2, 2},
      {R"("text-size": 10, "text-padding": ["/", 0, 0])", 10, 12, 0, 2},
      {R"("text-size": 10, "icon-padding": ["/", 0, 0])", 10, 12, 2, 0},
  };
  for (const Case& c : cases) {
    const auto instances =
        Layout(R"("layout": {"text-field": "Kyoto", "icon-image": "pin", )" + c.layout + "}", {kPoint}).build();
    ASSERT_EQ(instances.size(), 1u) << c.layout;
    ASSERT_TRUE(instances[0].text && instances[0].icon) << c.layout;
    EXPECT_EQ(instances[0].text->size, c.size) << c.layout;
    EXPECT_DOUBLE_EQ(instances[0].text->line_height, c.line_height) << c.layout;
    EXPECT_EQ(instances[0].text->padding, c.text_padding) << c.layout;
    EXPECT_EQ(instances[0].icon->padding, c.icon_padding) << c.layout;
  }
}

TEST(SymbolLayout, AnchorsFollowPlacementAndGeometry) {
  const FixtureFeature polygon{"Park", 3, {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{100, 100}, {300, 100}, {300, 200}, {100, 200}}}};
  const FixtureFeature points{"Stops", 1, {{{10, 20}}, {{30, 40}}}};
  const auto at = [](const std::vector<SymbolInstance>& instances) {
    std::vector<std::array<double, 2>> out;
    for (const auto& i : instances) out.push_back(i.anchor);
    return out;
  };
  const Layout point(R"("layout": {"text-field": ["get", "kind"]})", {polygon, points});
  EXPECT_EQ(at(point.build(10, 2)), (std::vector<std::array<double, 2>>{{200, 150}, {10, 20}, {30, 40}}))
      << "the largest ring's box centre; one per point; in tile units";
  // Along a line turning at 2 radians the text is kept upright: 2 − π.
  const double c = std::cos(2.0) * 400, s = std::sin(2.0) * 400;
  const FixtureFeature slanted{"Road", 2, {{{400, 0}, {400 + static_cast<std::int32_t>(c), static_cast<std::int32_t>(s)}}}};
  const auto along = Layout(R"("layout": {"text-field": ["get", "kind"], "symbol-placement": "line-center"})", {slanted}).build();
  ASSERT_EQ(along.size(), 1u);
  EXPECT_NEAR(along[0].angle, 2.0 - std::numbers::pi, 1e-2);
  EXPECT_EQ(along[0].text->lines, (std::vector<std::string>{"Road"}));
  EXPECT_TRUE(along[0].text->line_aligned);
}

TEST(SymbolLayout, ALineWithinTheTileKeepsItsAnchorsAtAnyScale) {
  // A zigzag well inside the tile: clipping it to the tile must leave it
  // whole, whatever the rounding of its projected points.
  std::vector<std::pair<std::int32_t, std::int32_t>> zigzag;
  for (std::int32_t k = 0; k <= 12; ++k) zigzag.push_back({10 + 37 * k, 200 + (k % 2) * 3});
  const FixtureFeature road{"R", 2, {zigzag}};
  const Layout layout(R"("layout": {"text-field": "R", "symbol-placement": "line", "symbol-spacing": 60})", {road});
  for (const double scale : {1.0, 1.37, 0.61, 2.9}) {
    const auto rings = render::project_feature(layout.tile->layers()[0].features[0], 0, 0, scale, false);
    const auto expected = label_anchors(rings.rings, "line", 0.6 * 16, 45 * std::numbers::pi / 180, 60);
    const auto instances = layout.build(10, scale);
    ASSERT_EQ(instances.size(), expected.size()) << scale;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(instances[i].anchor, (std::array<double, 2>{expected[i].x / scale, expected[i].y / scale})) << scale;
      EXPECT_EQ(instances[i].angle, expected[i].angle) << scale;
    }
  }
}

TEST(SymbolLayout, AlongALineOnlyATextTurningWithItIsKeptUpright) {
  // A line drawn leftwards: its direction is pi. A text along it would read
  // upside down and is turned; an icon (a one-way arrow) keeps the direction.
  const FixtureFeature leftwards{"Road", 2, {{{400, 256}, {100, 256}}}};
  struct Case {
    std::string layout;
    double angle;
  };
  const Case cases[] = {
      {R"("text-field": "Road")", 0},
      {R"("icon-image": "pin")", std::numbers::pi},
      {R"("text-field": "Road", "icon-image": "pin")", 0},
      {R"("text-field": "Road", "icon-image": "pin", "text-rotation-alignment": "viewport")", std::numbers::pi},
  };
  for (const Case& c : cases) {
    const auto instances =
        Layout(R"("layout": {"symbol-placement": "line-center", )" + c.layout + "}", {leftwards}).build();
    ASSERT_EQ(instances.size(), 1u) << c.layout;
    EXPECT_EQ(instances[0].angle, c.angle) << c.layout;
  }
}

TEST(SymbolLayout, AnOutlineLabelRunsAlongTheRingAsStoredOpen) {
  // The ring's points without the closing side: 300 long, so the one label
  // sits at its middle, on the right-hand side.
  const FixtureFeature square{"Park", 3, {{{0, 0}, {100, 0}, {100, 100}, {0, 100}}}};
  const auto instances = Layout(R"("layout": {"text-field": "A", "symbol-placement": "line"})", {square}).build();
  ASSERT_EQ(instances.size(), 1u);
  EXPECT_EQ(instances[0].anchor[0], 100);
  EXPECT_EQ(instances[0].anchor[1], 50);
}

TEST(SymbolLayout, AVeryLongLineIsClippedAndCapped) {
  // A line 2 million units long, mostly far outside the tile; two zooms
  // past the data the part kept still holds more places than the cap.
  const FixtureFeature endless{"Road", 2, {{{-1000000, 256}, {1000000, 256}}}};
  const auto instances =
      Layout(R"("layout": {"text-field": "R", "symbol-placement": "line", "symbol-spacing": 1})", {endless})
          .build(12, 4);
  EXPECT_EQ(instances.size(), kMaxAnchorsPerFeature);
  for (const auto& i : instances) {
    EXPECT_GE(i.anchor[0], -64);
    EXPECT_LE(i.anchor[0], 512 + 64);
  }
}

TEST(SymbolLayout, TheAnchorSearchIsBoundedPerFeatureAndPerTile) {
  // Eight zooms past the data (256 px a unit) at a spacing of 1 px, a label
  // of 36000 px finds no place along 100 legs of 25600 px each, 2.5 million
  // places in all; the straight tail after them would hold it. The search
  // gives up before the tail, and the road after the zigzag keeps its
  // labels; past 64 such features the tile's own bound is spent as well.
  FixtureFeature zigzag{"zigzag", 2, {{}}};
  for (int i = 0; i <= 100; ++i) zigzag.parts[0].push_back({i % 2 ? 100 : 0, i});
  zigzag.parts[0].push_back({511, 100});
  const FixtureFeature road{"road", 2, {{{0, 300}, {511, 300}}}};
  const std::string style = R"("layout": {"text-field": ["get", "kind"], "symbol-placement": "line",
      "symbol-spacing": 1, "text-size": ["case", ["==", ["get", "kind"], "road"], 16, 10000]})";
  struct Case {
    std::size_t zigzags, roads;
  };
  for (const Case c : {Case{1, kMaxAnchorsPerFeature}, {kAnchorSearchStepsPerTile / kAnchorSearchStepsPerFeature, 0}}) {
    std::vector<FixtureFeature> features(c.zigzags, zigzag);
    features.push_back(road);
    std::size_t zigzags = 0, roads = 0;
    for (const SymbolInstance& i : Layout(style, features).build(22, 256))
      ++(i.text->lines[0] == "road" ? roads : zigzags);
    EXPECT_EQ(zigzags, 0u) << c.zigzags;
    EXPECT_EQ(roads, c.roads) << c.zigzags;
  }
}

TEST(SymbolLayout, ARoadSeenFarPastItsDataIsLabelledAlongItsWholeLength) {
  // Eight zooms past the data a road across the tile is 130816 px long: at
  // the default spacing of 250 px its labels reach its far end.
  const Layout layout(R"("layout": {"text-field": ["get", "kind"], "symbol-placement": "line"})",
                      {{"road", 2, {{{0, 300}, {511, 300}}}}});
  const auto instances = layout.build(22, 256);
  ASSERT_FALSE(instances.empty());
  double last = 0;
  for (const SymbolInstance& i : instances) last = std::max(last, i.anchor[0]);
  EXPECT_EQ(instances.size(), 523u);
  EXPECT_GT(last, 510);
}

TEST(SymbolLayout, ManyRoadsSeenFarPastTheirDataAreEachLabelledAlongTheirWholeLength) {
  // A hundred named roads across a tile seen eight zooms past its data, a
  // copy of each one-line name at every anchor: every road keeps its
  // labels, whatever its place in the tile.
  std::vector<FixtureFeature> roads;
  for (std::int32_t i = 0; i < 100; ++i) roads.push_back({"Main Street", 2, {{{0, 5 * i}, {511, 5 * i}}}});
  const Layout layout(R"("layout": {"text-field": ["get", "kind"], "symbol-placement": "line"})", roads);
  const auto instances = layout.build(22, 256);
  EXPECT_EQ(instances.size(), 100u * 523u);
  ASSERT_FALSE(instances.empty());
  EXPECT_EQ(instances.back().anchor[1], 5 * 99);
}

TEST(SymbolLayout, TheTextALayoutKeepsIsBounded) {
  // One long name that every feature of the tile refers to: the tile holds
  // it once, its labels once per feature and anchor, each line past the
  // first charged with what it costs besides its bytes.
  struct Case {
    int type;
    std::string name;
    std::size_t features, anchors_each;
  };
  std::string words;
  for (int i = 0; i < 8192; ++i) words += "a ";
  const Case cases[] = {
      {1, std::string(std::size_t{1} << 20, 'a'), 100, 1},  // 100 MiB of labels from a 1 MiB tile
      {2, std::string(10 << 10, 'a'), 100, kMaxAnchorsPerFeature},  // a copy at each anchor along lines
      {1, words, 100, 1},  // a line a word: 800 000 lines from a 16 KiB name
  };
  for (const Case& c : cases) {
    writer::LayerSpec spec;
    spec.name = "shapes";
    spec.extent = 512;
    spec.keys = {"kind"};
    spec.values.push_back(writer::string_value(c.name));
    for (std::size_t i = 0; i < c.features; ++i) {
      std::vector<std::uint32_t> geometry{writer::command(1, 1), writer::zigzag32(0), writer::zigzag32(i ? 1 : 10)};
      if (c.type == 2) geometry.insert(geometry.end(), {writer::command(2, 1), writer::zigzag32(511), 0});
      spec.features.push_back(writer::feature_message(std::nullopt, {0, 0}, c.type, geometry));
    }
    const auto tile = std::make_shared<const render::DecodedTile>(
        camera::TileId{0, 0, 0}, mvt::decode_tile(writer::tile_message({writer::layer_message(spec)})).value());
    const auto style = parsed_fixture_style(R"({"id": "l", "type": "symbol", "source": "s", "source-layer": "shapes",
        "layout": {"text-field": ["get", "kind"], "text-size": 1, "text-max-width": 0.001, "symbol-placement": )" +
                                            std::string(c.type == 2 ? R"("line", "symbol-spacing": 1)" : R"("point")") +
                                            "}}");
    const render::TextMeasurer measurer = render::estimate_metrics;
    const auto instances =
        build_symbol_instances({*tile, 0, style->layers[0], tile->layers()[0], 256, 22, measurer, nullptr, nullptr});
    ASSERT_FALSE(instances.empty());
    const auto charged = [](const TextLabel& text) {
      std::size_t bytes = 0;
      for (const std::string& line : text.lines) bytes += line.size() + kLabelLineBytes;
      return bytes - kLabelLineBytes;
    };
    std::size_t bytes = 0;
    for (const SymbolInstance& i : instances) bytes += charged(*i.text);
    EXPECT_LE(bytes, kMaxLabelTextBytesPerTile) << c.type;
    EXPECT_GT(bytes + charged(*instances[0].text), kMaxLabelTextBytesPerTile) << c.type;
    EXPECT_LT(instances.size(), c.features * c.anchors_each) << c.type;
    std::string first;
    for (const std::string& line : instances[0].text->lines) first += (first.empty() ? "" : " ") + line;
    EXPECT_TRUE(first == std::string_view(c.name).substr(0, c.name.find_last_not_of(' ') + 1))
        << "the first labels keep their whole text";
  }
}

TEST(SymbolLayout, TheCacheKeepsOneListPerLayerAndQuarterZoom) {
  const Layout layout(R"("layout": {"text-field": "Kyoto"})", {kPoint});
  const SharedSymbols first = symbol_instances(layout.input(14.05));
  EXPECT_EQ(symbol_instances(layout.input(14.12)), first);
  EXPECT_NE(symbol_instances(layout.input(14.13)), first);
  EXPECT_EQ(first->size(), 1u);
}

TEST(SymbolLayout, LabelsLaidOutBeforeTheSpriteIndexArrivedGetTheirIconsOnceItHas) {
  const Layout layout(R"("layout": {"text-field": "Kyoto", "icon-image": "pin"})", {kPoint});
  SymbolLayoutInput early = layout.input(14);
  early.sprite = nullptr;
  const SharedSymbols before = symbol_instances(early);
  ASSERT_EQ(before->size(), 1u);
  EXPECT_FALSE((*before)[0].icon.has_value());
  const SharedSymbols after = symbol_instances(layout.input(14));
  ASSERT_EQ(after->size(), 1u);
  EXPECT_TRUE((*after)[0].icon.has_value());
  EXPECT_EQ(symbol_instances(layout.input(14.1)), after) << "and are kept as before";
}

}  // namespace
}  // namespace orv_piece_map::symbol
