// What a tap finds: the line, fill, circle and symbol tolerances, layer
// and feature order, clips, hidden layers, the map's rotation, and pins.

#include "orv/piece_map/render/feature_query.hpp"

#include <gtest/gtest.h>

#include "orv/piece_map/render/overlays.hpp"
#include "support/draw_fixtures.hpp"

namespace orv_piece_map::render {
namespace {

using namespace orv_piece_map::testing;

const camera::Camera kCamera{0, 0, 512, 512, 0, 0};

std::vector<PlacedTile> placed(const SharedTile& tile) { return {{"s", {{0, 0, 512, 512}}, tile, 0, 0, 512}}; }

// "layer:kind" per answer, in answer order.
std::vector<std::string> hits(const style::MapStyle& style, const std::vector<PlacedTile>& tiles, double x, double y,
                              const camera::Camera& camera = kCamera) {
  std::vector<std::string> out;
  for (const RenderedFeature& f : query_features(style, camera, tiles, x, y))
    out.push_back(f.layer + ":" + *f.properties.at("kind").as_string());
  return out;
}

const std::vector<FixtureFeature> kFeatures{
    {"road", 2, {{{100, 100}, {400, 100}}}},
    {"park", 3, {{{100, 200}, {300, 200}, {300, 400}, {100, 400}}, {{150, 250}, {250, 250}, {250, 350}, {150, 350}}}},
    {"stop", 1, {{{450, 450}}}},
};

TEST(QueryFeatures, EachKindHitsWithinItsTolerance) {
  const auto style = parsed_fixture_style(R"(
    {"id": "fill", "type": "fill", "source": "s", "source-layer": "shapes"},
    {"id": "line", "type": "line", "source": "s", "source-layer": "shapes", "paint": {"line-width": 2}},
    {"id": "circle", "type": "circle", "source": "s", "source-layer": "shapes", "paint": {"circle-radius": 4}},
    {"id": "label", "type": "symbol", "source": "s", "source-layer": "shapes"})");
  const auto tiles = placed(decoded_fixture(kFeatures));
  struct Case {
    double x, y;
    std::vector<std::string> hits;
  };
  const Case cases[] = {
      {200, 105, {"line:road"}},                            // 5 px beside a 2-px line: the minimum is 6 px
      {200, 107, {}},                                       // 7 px beside it
      {120, 300, {"fill:park"}},                            // inside the ring, 20 px from its outline
      {200, 300, {}},                                       // inside the hole: outside by even-odd
      {104, 202, {"circle:park", "line:park", "fill:park"}},  // at a corner: on the outline, near a point
      {450, 461, {"label:stop"}},                           // 11 px: within the symbol's 12, beyond 4 + 6
      {450, 459, {"label:stop", "circle:stop"}},            // 9 px: within the circle's radius + 6
      {450, 463, {}},                                       // 13 px
      {455, 450, {"label:stop", "circle:stop", "line:stop"}},  // 5 px: a one-point line within 6 px
      {600, 100, {}},                                       // outside the tile's clip
  };
  for (const Case& c : cases) EXPECT_EQ(hits(*style, tiles, c.x, c.y), c.hits) << c.x << "," << c.y;
}

// A circle whose radius is not a number is drawn by its stroke alone, at
// radius 0: a tap finds it within the tolerance of a point.
TEST(QueryFeatures, ACircleWhoseRadiusIsNotANumberHitsAsAPoint) {
  const auto style = parsed_fixture_style(R"(
    {"id": "circle", "type": "circle", "source": "s", "source-layer": "shapes",
     "paint": {"circle-radius": ["/", 0, 0], "circle-stroke-width": 2}})");
  const auto tiles = placed(decoded_fixture(kFeatures));
  EXPECT_EQ(hits(*style, tiles, 450, 455), std::vector<std::string>{"circle:stop"});
  EXPECT_EQ(hits(*style, tiles, 450, 457), std::vector<std::string>{});
}

// A line whose width is not a number is found within the least tolerance,
// as one of width 0 is.
TEST(QueryFeatures, ALineWhoseWidthIsNotANumberHitsWithinTheLeastTolerance) {
  const auto style = parsed_fixture_style(R"(
    {"id": "line", "type": "line", "source": "s", "source-layer": "shapes", "paint": {"line-width": ["/", 0, 0]}})");
  const auto tiles = placed(decoded_fixture(kFeatures));
  EXPECT_EQ(hits(*style, tiles, 200, 105), std::vector<std::string>{"line:road"});
  EXPECT_EQ(hits(*style, tiles, 200, 107), std::vector<std::string>{});
}

TEST(QueryFeatures, LayersTopFirstFeaturesLastDrawnFirst) {
  const auto style = parsed_fixture_style(R"(
    {"id": "low", "type": "line", "source": "s", "source-layer": "shapes"},
    {"id": "high", "type": "line", "source": "s", "source-layer": "shapes"},
    {"id": "hidden", "type": "line", "source": "s", "source-layer": "shapes", "layout": {"visibility": "none"}},
    {"id": "later", "type": "line", "source": "s", "source-layer": "shapes", "minzoom": 3},
    {"id": "other", "type": "line", "source": "t", "source-layer": "shapes"})");
  const auto tiles = placed(decoded_fixture({{"a", 2, {{{0, 100}, {512, 100}}}}, {"b", 2, {{{0, 102}, {512, 102}}}}}));
  EXPECT_EQ(hits(*style, tiles, 50, 101), (std::vector<std::string>{"high:b", "high:a", "low:b", "low:a"}));
  // Turned by 90 degrees, the screen point (101, 462) is the map point (50, 101).
  camera::Camera turned = kCamera;
  turned.bearing = 90;
  EXPECT_EQ(hits(*style, tiles, 101, 462, turned).size(), 4u);
  EXPECT_TRUE(hits(*style, tiles, 50, 101, turned).empty());
}

TEST(QueryFeatures, FeatureCutAtATileEdgeIsReportedOnce) {
  // Two 256-px tiles side by side, each holding its piece of one road that
  // runs on past the shared edge at x = 256 into the tile's buffer.
  const auto style = parsed_fixture_style(R"({"id": "line", "type": "line", "source": "s", "source-layer": "shapes"})");
  const auto piece = [](double origin_x) {
    return PlacedTile{"s", {{origin_x, 0, 256, 256}}, decoded_fixture({{"road", 2, {{{-32, 200}, {544, 200}}}}}),
                      origin_x, 0, 256};
  };
  const std::vector<PlacedTile> tiles{piece(0), piece(256)};
  for (double x : {250.0, 256.0, 262.0}) EXPECT_EQ(hits(*style, tiles, x, 100), (std::vector<std::string>{"line:road"})) << x;
}

TEST(MarkerAt, HeadAndStemHitTheTopmostPin) {
  const MarkerList markers{{1, MapMarker{}}, {2, MapMarker{}}};  // both at lon 0, lat 0
  // The pins' tip is the view's centre (256, 256); the head is at (256, 238).
  EXPECT_EQ(marker_at(kCamera, markers, 256 + 14, 238), std::optional<MarkerId>(2)) << "the later pin is on top";
  EXPECT_EQ(marker_at(kCamera, {markers[0]}, 256, 238 - 14), std::optional<MarkerId>(1));
  EXPECT_EQ(marker_at(kCamera, markers, 256 + 5, 252), std::optional<MarkerId>(2)) << "beside the stem";
  EXPECT_EQ(marker_at(kCamera, markers, 256 + 16, 238), std::nullopt);
  EXPECT_EQ(marker_at(kCamera, markers, 256 + 10, 256), std::nullopt);
}

}  // namespace
}  // namespace orv_piece_map::render
