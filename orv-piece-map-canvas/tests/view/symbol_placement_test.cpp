// Placing the labels of the symbol layers (order, collisions, overlap
// options) and drawing them: each layer's list is read once, halos come
// before the text, and a text line sits on its line centre.

#include "orv/piece_map_canvas/view/symbol_placement.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <memory>
#include <string>
#include <vector>

#include "orv/piece_map/symbol/collision_grid.hpp"
#include "orv/testing/heap_use.hpp"
#include "support/draw_fixtures.hpp"

namespace orv_piece_map_canvas::view {
namespace {

using orv_piece_map::symbol::TextLabel;

TextLabel two_lines(double halo_width, double halo_alpha) {
  TextLabel text;
  text.lines = {"North", "Gate"};
  text.size = 12;
  text.color = {0, 0, 0, 1};
  text.halo_color = {1, 1, 1, halo_alpha};
  text.halo_width = halo_width;
  text.line_height = 14;
  text.block_width = 40;
  text.block_height = 28;
  return text;
}

TEST(SymbolPlacement, EachLineIsDrawnOnceOrFiveTimesWithAVisibleHaloAndTheListIsReadOnce) {
  struct Case {
    double halo_width, halo_alpha;
    std::size_t texts;
  };
  for (const Case& c : {Case{0, 1, 2}, Case{1, 0, 2}, Case{1.5, 1, 10}}) {
    PlacedLabels placed;
    placed[3] = {PlacedLabel{two_lines(c.halo_width, c.halo_alpha), std::nullopt, 100, 50, 0}};
    orv_piece_map::render::LayerDrawContext context;
    orv_spec::DrawList list;
    EXPECT_TRUE(draw_placed_labels(list, context, 3, placed));
    std::vector<const orv_spec::DrawItem::Text*> texts;
    for (const auto& item : list.items())
      if (const auto* text = std::get_if<orv_spec::DrawItem::Text>(&item.value)) texts.push_back(text);
    ASSERT_EQ(texts.size(), c.texts) << "halo width " << c.halo_width;
    // Lines sit on their centres about the label's position (the transform).
    const auto* first = texts.front();
    const auto* last = texts.back();
    EXPECT_EQ(std::pair(first->x, first->y), c.texts == 10 ? std::pair(1.5, -5.5) : std::pair(0.0, -7.0));
    EXPECT_EQ(std::pair(last->x, last->y), std::pair(0.0, 7.0));
    EXPECT_FALSE(draw_placed_labels(list, context, 3, placed)) << "read once";
  }
}

// An icon keeps its opacity as the style computed it, which a feature's
// numbers can make NaN; the painter is given a number in 0..1.
TEST(SymbolPlacement, AnIconIsDrawnWithItsOpacityClampedAndANaNOneAsZero) {
  auto sheet = std::make_shared<orv_piece_map::render::SpriteSheet>();
  sheet->image.emplace(9, orv_core::ImageInfo{64, 64}, std::weak_ptr<orv_core::image::ImageState>());
  orv_piece_map::render::LayerDrawContext context;
  context.sprite = sheet;
  const std::pair<double, double> cases[] = {{0.25, 0.25}, {-1, 0}, {7, 1}, {NAN, 0}};
  for (const auto& [evaluated, drawn] : cases) {
    SCOPED_TRACE(evaluated);
    orv_piece_map::symbol::IconLabel icon;
    icon.source = {0, 0, 20, 20};
    icon.size = {20, 20};
    icon.opacity = evaluated;
    PlacedLabels placed;
    placed[0] = {PlacedLabel{std::nullopt, icon, 100, 50, 0}};
    orv_spec::DrawList list;
    ASSERT_TRUE(draw_placed_labels(list, context, 0, placed));
    std::vector<double> opacities;
    for (const auto& item : list.items())
      if (const auto* image = std::get_if<orv_spec::DrawItem::Image>(&item.value)) opacities.push_back(image->opacity);
    EXPECT_EQ(opacities, std::vector<double>{drawn});
  }
}

// An icon turns by its own rotation, on top of the line's angle when it
// follows the line.
TEST(SymbolPlacement, AnIconIsTurnedByItsRotationAndByTheLineWhenAligned) {
  auto sheet = std::make_shared<orv_piece_map::render::SpriteSheet>();
  sheet->image.emplace(9, orv_core::ImageInfo{64, 64}, std::weak_ptr<orv_core::image::ImageState>());
  orv_piece_map::render::LayerDrawContext context;
  context.sprite = sheet;
  const struct {
    bool line_aligned;
    double rotation, turned;
  } cases[] = {{false, 0.25, 0.25}, {true, 0.25, 0.75}, {true, 0, 0.5}, {false, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.turned);
    orv_piece_map::symbol::IconLabel icon;
    icon.source = {0, 0, 20, 20};
    icon.size = {20, 20};
    icon.opacity = 1;
    icon.rotation = c.rotation;
    icon.line_aligned = c.line_aligned;
    PlacedLabels placed;
    placed[0] = {PlacedLabel{std::nullopt, icon, 100, 50, 0.5}};
    orv_spec::DrawList list;
    ASSERT_TRUE(draw_placed_labels(list, context, 0, placed));
    std::vector<orv_geometry::Transform> turns;
    for (const auto& item : list.items())
      if (const auto* turn = std::get_if<orv_spec::DrawItem::Transform>(&item.value)) turns.push_back(turn->matrix);
    ASSERT_EQ(turns.size(), 1u);
    EXPECT_NEAR(turns[0].a, std::cos(c.turned), 1e-12);
    EXPECT_NEAR(turns[0].b, std::sin(c.turned), 1e-12);
    EXPECT_EQ(std::pair(turns[0].e, turns[0].f), std::pair(100.0, 50.0));
  }
}

// Which labels win the room: the layers are placed from the topmost down
// against one grid, then each layer by its candidates' order.
struct Placement {
  std::vector<std::string> texts;  // the label texts drawn, in drawing order
  orv_piece_map::render::Stats stats;
};

Placement place(const std::string& layers, const std::vector<orv_piece_map::testing::FixtureFeature>& features,
                std::shared_ptr<const orv_piece_map::render::SpriteSheet> sprite = nullptr) {
  orv_piece_map::render::LayerDrawContext context;
  context.sprite = std::move(sprite);
  context.style = orv_piece_map::testing::parsed_fixture_style(layers);
  context.camera = {0, 0, 512, 512, 5, 0};
  context.tiles = {{"s", {{0, 0, 512, 512}}, orv_piece_map::testing::decoded_fixture(features), 0, 0, 512}};
  context.measurer = orv_piece_map::render::estimate_metrics;
  context.pass = orv_piece_map::render::LayerPass::Labels;
  context.symbols = symbol_phase(context);
  orv_spec::DrawList list;
  Placement out;
  out.stats = orv_piece_map::render::draw_style_layers(list, context);
  for (const auto& item : list.items())
    if (const auto* text = std::get_if<orv_spec::DrawItem::Text>(&item.value)) out.texts.push_back(text->text);
  return out;
}

// A symbol layer labelling the points of the given kinds with their kind.
std::string label_layer(const std::string& id, const std::string& kinds, const std::string& extra_layout = "") {
  return R"({"id": ")" + id + R"(", "type": "symbol", "source": "s", "source-layer": "shapes",
             "filter": ["in", ["get", "kind"], ["literal", [)" + kinds + R"(]]],
             "layout": {"text-field": ["get", "kind"], "text-size": 16)" + extra_layout + "}}";
}

TEST(SymbolPlacement, OrderAndCollisionDecideWhichLabelsAreShown) {
  using Strings = std::vector<std::string>;
  // "alpha" and "beta" overlap at the same spot; "gamma" stands apart;
  // "far" lies wholly outside the view.
  const std::vector<orv_piece_map::testing::FixtureFeature> points = {
      {"alpha", 1, {{{100, 100}}}}, {"beta", 1, {{{104, 102}}}}, {"gamma", 1, {{{300, 300}}}},
      {"far", 1, {{{-400, -400}}}}};
  const std::string sort_key = R"(, "symbol-sort-key": ["match", ["get", "kind"], "beta", 1, 2])";
  struct Case {
    const char* name;
    std::string layers;
    Strings drawn;
    std::uint64_t collided;
  };
  const Case cases[] = {
      {"the first candidate collected wins an overlap; a label outside the view is dropped",
       label_layer("names", R"("alpha", "beta", "gamma", "far")"), {"alpha", "gamma"}, 2},
      {"a smaller sort key wins", label_layer("names", R"("alpha", "beta")", sort_key), {"beta"}, 1},
      {"source order ignores the sort key",
       label_layer("names", R"("alpha", "beta")", sort_key + R"(, "symbol-z-order": "source")"), {"alpha"}, 1},
      {"the later layer of the style is placed first and wins",
       label_layer("low", R"("alpha")") + "," + label_layer("high", R"("beta")"), {"beta"}, 1},
      {"an overlapping text is placed when it may overlap",
       label_layer("names", R"("alpha", "beta")", R"(, "text-allow-overlap": true)"), {"alpha", "beta"}, 0},
      {"a text that ignores placement leaves its room to later labels",
       label_layer("low", R"("beta")") + "," + label_layer("high", R"("alpha")", R"(, "text-ignore-placement": true)"),
       {"beta", "alpha"}, 0},
      {"a padding or line height that is not a number takes its least value, and the label shows",
       label_layer("names", R"("gamma")", R"(, "text-padding": ["/", 0, 0], "text-line-height": ["/", 0, 0])"),
       {"gamma"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Placement p = place(c.layers, points);
    EXPECT_EQ(p.texts, c.drawn);
    EXPECT_EQ(p.stats.collided, c.collided);
    EXPECT_EQ(p.stats.labels, c.drawn.size());
  }
}

TEST(SymbolPlacement, ALabelWhoseIconCollidesShowsItsTextOnlyWhenTheIconIsOptional) {
  auto sprite = std::make_shared<orv_piece_map::render::SpriteSheet>();
  sprite->index.insert("pin", {0, 0, 20, 20, 1});
  // "blocker" (the upper layer, placed first) covers the pin's icon but not
  // its text, which sits two ems below.
  const std::vector<orv_piece_map::testing::FixtureFeature> points = {{"blocker", 1, {{{100, 100}}}},
                                                                      {"alpha", 1, {{{100, 100}}}}};
  const auto layers = [](const std::string& optional) {
    return label_layer("pins", R"("alpha")", R"(, "icon-image": "pin", "text-offset": [0, 2])" + optional) + "," +
           label_layer("names", R"("blocker")");
  };
  struct Case {
    const char* name;
    std::string optional;
    std::vector<std::string> drawn;
    std::uint64_t collided;
  };
  const Case cases[] = {
      {"a required icon takes its text with it", "", {"blocker"}, 1},
      {"an optional icon leaves the text", R"(, "icon-optional": true)", {"alpha", "blocker"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Placement p = place(layers(c.optional), points, sprite);
    EXPECT_EQ(p.texts, c.drawn);
    EXPECT_EQ(p.stats.collided, c.collided);
    EXPECT_EQ(p.stats.icons, 0u);
  }
}

TEST(SymbolPlacement, AHostilePileOfLabelsAllowedToOverlapKeepsPlacementLinear) {
  // One tile puts thousands of labels that may overlap at one spot of the
  // upper layer, and as many plain ones just below it in the same cells:
  // each plain one after the first collides with the first, and must find
  // that out without testing the whole pile.
  constexpr std::size_t kPile = 12000;
  std::vector<orv_piece_map::testing::FixtureFeature> points(kPile, {"pile", 1, {{{100, 100}}}});
  points.resize(2 * kPile, {"below", 1, {{{100, 124}}}});
  orv_piece_map::render::LayerDrawContext context;
  context.style = orv_piece_map::testing::parsed_fixture_style(
      label_layer("low", R"("below")") + "," + label_layer("high", R"("pile")", R"(, "text-allow-overlap": true)"));
  context.camera = {0, 0, 512, 512, 5, 0};
  context.tiles = {{"s", {{0, 0, 512, 512}}, orv_piece_map::testing::decoded_fixture(points), 0, 0, 512}};
  context.measurer = orv_piece_map::render::estimate_metrics;
  orv_piece_map::symbol::CollisionGrid grid({0, 0, 512, 512});
  PlacedLabels placed;
  orv_piece_map::render::Stats stats;
  place_symbol_layer(context, 1, context.style->layers[1], grid, placed, stats);
  place_symbol_layer(context, 0, context.style->layers[0], grid, placed, stats);
  EXPECT_EQ(placed[1].size(), kPile);
  EXPECT_EQ(placed[0].size(), 1u);
  EXPECT_EQ(stats.collided, kPile - 1);
  EXPECT_LT(grid.box_tests(), kPile * 1000);
}

TEST(SymbolPlacement, AFrameAllocatesNoMoreWithAThousandImagesOnTheSheetThanWithOne) {
  // Every frame places and draws every symbol layer; a large sheet must not
  // cost each layer a copy of its image names.
  std::string layers;
  for (int i = 0; i < 20; ++i)
    layers += (i ? "," : "") + label_layer("pins" + std::to_string(i), R"("alpha")",
                                           R"(, "icon-image": "pin", "text-allow-overlap": true,
                                              "icon-allow-overlap": true)");
  const auto frame_allocations = [&](int images) {
    auto sprite = std::make_shared<orv_piece_map::render::SpriteSheet>();
    sprite->index.insert("pin", {0, 0, 20, 20, 1});
    for (int i = 1; i < images; ++i)
      sprite->index.insert("an-image-named-at-length-" + std::to_string(i), {0, 0, 8, 8, 1});
    orv_piece_map::render::LayerDrawContext context;
    context.sprite = sprite;
    context.style = orv_piece_map::testing::parsed_fixture_style(layers);
    context.camera = {0, 0, 512, 512, 5, 0};
    context.tiles = {{"s", {{0, 0, 512, 512}}, orv_piece_map::testing::decoded_fixture({{"alpha", 1, {{{100, 100}}}}}),
                      0, 0, 512}};
    context.measurer = orv_piece_map::render::estimate_metrics;
    context.symbols = symbol_phase(context);
    orv_spec::DrawList first;
    EXPECT_EQ(orv_piece_map::render::draw_style_layers(first, context).icons, 20u);  // lays the labels out
    orv_spec::DrawList list;
    const orv::testing::HeapUse heap;
    orv_piece_map::render::draw_style_layers(list, context);
    return heap.allocations();
  };
  EXPECT_EQ(frame_allocations(1000), frame_allocations(1));
}

TEST(SymbolPlacement, ATurnedMapTurnsTheLabelPositionsAboutTheViewCentre) {
  // At bearing 90 the centre stays and a point 100 px right of it shows 100 px above it.
  orv_piece_map::render::LayerDrawContext context;
  context.style = orv_piece_map::testing::parsed_fixture_style(label_layer("names", R"("centre", "right")"));
  context.camera = {0, 0, 512, 512, 5, 90};
  context.tiles = {{"s", {{0, 0, 512, 512}},
                    orv_piece_map::testing::decoded_fixture({{"centre", 1, {{{256, 256}}}}, {"right", 1, {{{356, 256}}}}}),
                    0, 0, 512}};
  context.measurer = orv_piece_map::render::estimate_metrics;
  orv_piece_map::symbol::CollisionGrid grid({0, 0, 512, 512});
  PlacedLabels placed;
  orv_piece_map::render::Stats stats;
  place_symbol_layer(context, 0, context.style->layers[0], grid, placed, stats);
  ASSERT_EQ(placed[0].size(), 2u);
  std::map<std::string, std::pair<double, double>> at;
  for (const PlacedLabel& label : placed[0]) at[label.text->lines.at(0)] = {label.x, label.y};
  EXPECT_NEAR(at["centre"].first, 256, 1e-9);
  EXPECT_NEAR(at["centre"].second, 256, 1e-9);
  EXPECT_NEAR(at["right"].first, 256, 1e-9);
  EXPECT_NEAR(at["right"].second, 156, 1e-9);
}

TEST(SymbolPlacement, ATurnedMapFoldsTheAngleOfATextAlongALineOnly) {
  // A line at 1.4 radians seen at bearing -30: 1.4 + 0.5236 would read upside
  // down as a text and is folded; an icon along the line keeps the line's
  // direction, also when the line runs the other way.
  const double pi = std::numbers::pi;
  const double turned = std::atan2(197.0, 34.0) + 30 * pi / 180;
  auto sprite = std::make_shared<orv_piece_map::render::SpriteSheet>();
  sprite->index.insert("arrow", {0, 0, 8, 8, 1});
  using Line = std::vector<std::pair<std::int32_t, std::int32_t>>;
  const Line forwards{{200, 100}, {234, 297}}, backwards{{234, 297}, {200, 100}};
  struct Case {
    std::string layout;
    Line line;
    double angle;
  };
  const Case cases[] = {
      {R"("text-field": "Road")", forwards, turned - pi},
      {R"("text-field": "Road")", backwards, turned - pi},
      {R"("icon-image": "arrow")", forwards, turned},
      {R"("icon-image": "arrow")", backwards, turned - pi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout + (c.line == forwards ? " forwards" : " backwards"));
    orv_piece_map::render::LayerDrawContext context;
    context.style = orv_piece_map::testing::parsed_fixture_style(
        R"({"id": "roads", "type": "symbol", "source": "s", "source-layer": "shapes",
            "layout": {"symbol-placement": "line-center", )" + c.layout + "}}");
    context.camera = {0, 0, 512, 512, 5, -30};
    context.tiles = {{"s", {{0, 0, 512, 512}}, orv_piece_map::testing::decoded_fixture({{"road", 2, {c.line}}}), 0, 0, 512}};
    context.measurer = orv_piece_map::render::estimate_metrics;
    context.sprite = sprite;
    orv_piece_map::symbol::CollisionGrid grid({0, 0, 512, 512});
    PlacedLabels placed;
    orv_piece_map::render::Stats stats;
    place_symbol_layer(context, 0, context.style->layers[0], grid, placed, stats);
    ASSERT_EQ(placed[0].size(), 1u);
    EXPECT_NEAR(placed[0][0].angle, c.angle, 1e-9);
  }
}

}  // namespace
}  // namespace orv_piece_map_canvas::view
