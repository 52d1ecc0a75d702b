// The layer drawing's passes, zoom ranges, clips, circles and counts, the
// raster tile's square and camera, shapes far past the raster, and the
// overlays.

#include "orv/piece_map/render/layer_drawing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "orv/piece_map/render/item_text.hpp"
#include "orv/piece_map/render/overlays.hpp"
#include "orv/piece_map/render/raster_tile.hpp"
#include "support/draw_fixtures.hpp"

namespace orv_piece_map::render {
namespace {

using namespace orv_piece_map::testing;
using orv_spec::Shape;

// The 512 by 512 view behind the "clip rect 0 0 512 512" that opens the expected texts. The 5 is a
// zoom that draw() replaces with its own argument.
const camera::Camera kDrawingCamera{0, 0, 512, 512, 5, 0};

// What one drawing left behind: the draw list as text, one item per line, so that a test can
// compare order and numbers in one string, and the counts that draw_style_layers returned.
struct Drawing {
  std::string items;
  Stats stats;
};

// Runs draw_style_layers once on a fresh context and a fresh list, so no test sees the items of
// another. The tiles bring their own clip, origin and size in pixels, so changing the zoom here
// leaves their geometry where it was. Tests that must look into single items, or need a sprite,
// build the context themselves.
Drawing draw(const std::string& layers, std::vector<PlacedTile> tiles, LayerPass pass = LayerPass::Tiles,
             double zoom = 5, SymbolPhase symbols = {}) {
  LayerDrawContext context;
  context.style = parsed_fixture_style(layers);
  context.camera = kDrawingCamera;
  context.camera.zoom = zoom;
  context.tiles = std::move(tiles);
  context.measurer = estimate_metrics;
  context.pass = pass;
  context.symbols = std::move(symbols);
  orv_spec::DrawList list;
  const Stats stats = draw_style_layers(list, context);
  return {items_text(list.items()), stats};
}

// One tile of source "s", the source the styles in these tests name; its clip fills the view and
// its 512 units are drawn over 512 px. A fixture coordinate is therefore also a view pixel: the
// point (10, 10) is drawn at 10,10.
std::vector<PlacedTile> whole_tile(const std::vector<FixtureFeature>& features) {
  return {{"s", {{0, 0, 512, 512}}, decoded_fixture(features), 0, 0, 512}};
}

// The lower bound belongs to the range and the upper one does not: with 5 to 10, zoom 5.0 draws
// and 10.0 does not, so two layers that meet at a zoom are never both drawn there. NaN must fall
// outside as well. A background layer needs no tile, so the layer count alone gives the answer.
TEST(DrawStyleLayers, ZoomRangesAreHalfOpen) {
  const std::string layers = R"({"id": "a", "type": "background", "minzoom": 5, "maxzoom": 10})";
  struct Case {
    double zoom;
    bool drawn;
  };
  for (const Case c : {Case{5.0, true}, {4.99, false}, {9.99, true}, {10.0, false}, {NAN, false}}) {
    const Drawing d = draw(layers, {}, LayerPass::Background, c.zoom);
    EXPECT_EQ(d.stats.layers, c.drawn ? 1u : 0u) << c.zoom;
  }
}

// The counts show which layer belongs to which pass. Tiles takes the background and the circles,
// Background only the first, Labels only the symbols, and All the three together. The heatmap
// layer is of a kind that is not drawn and counts in no pass, or All would give 4.
TEST(DrawStyleLayers, EachPassTakesItsKinds) {
  const std::string layers = R"(
    {"id": "bg", "type": "background"},
    {"id": "dots", "type": "circle", "source": "s", "source-layer": "shapes", "paint": {"circle-radius": 2}},
    {"id": "names", "type": "symbol", "source": "s", "source-layer": "shapes"},
    {"id": "odd", "type": "heatmap", "source": "s", "source-layer": "shapes"})";
  std::vector<std::string> placed, drawn;
  // The first callback places a symbol layer's labels and the second draws them. These only record
  // that they were called and leave Stats alone, which is why the Labels pass expects one layer
  // but no feature.
  const SymbolPhase symbols{
      [&](std::size_t, const style::StyleLayer& layer, symbol::CollisionGrid&, Stats&) { placed.push_back(layer.id); },
      [&](std::size_t, orv_spec::DrawList&) {
        drawn.push_back("names");
        return true;
      }};
  const auto tiles = whole_tile({{"x", 1, {{{10, 10}}}}});
  struct Case {
    LayerPass pass;
    std::uint64_t layers, features;
    std::size_t symbol_calls;
  };
  const Case cases[] = {
      {LayerPass::All, 3, 1, 1},
      {LayerPass::Tiles, 2, 1, 0},
      {LayerPass::Background, 1, 0, 0},
      {LayerPass::Labels, 1, 0, 1},
  };
  for (const Case& c : cases) {
    // The callbacks hold both lists by reference, so calls from the case before would add to this
    // one's count if they were not cleared.
    placed.clear(), drawn.clear();
    const Drawing d = draw(layers, tiles, c.pass, 5, symbols);
    EXPECT_EQ(d.stats.layers, c.layers) << static_cast<int>(c.pass);
    EXPECT_EQ(d.stats.features, c.features) << static_cast<int>(c.pass);
    EXPECT_EQ(placed.size(), c.symbol_calls);
    EXPECT_EQ(drawn.size(), c.symbol_calls);
  }
}

// Both clips have to go into one path as two outlines. Clipping to one and then to the other would
// leave only their intersection, here a strip one pixel wide. Each rectangle grows by half a pixel
// on every side, so they overlap from 255.5 to 256.5 and no seam shows at 256. The tile is 1024 px
// wide for 512 units, so the point (10, 10) lands at 20,20, and it is drawn once, not once per
// clip.
TEST(DrawStyleLayers, ATileWithTwoClipsIsClippedToTwoOutlines) {
  const auto tile = decoded_fixture({{"x", 1, {{{10, 10}}}}});
  const Drawing d = draw(R"({"id": "c", "type": "circle", "source": "s", "source-layer": "shapes",
                             "paint": {"circle-radius": 2}})",
                         {{"s", {{0, 0, 256, 256}, {256, 0, 256, 256}}, tile, 0, 0, 1024}});
  EXPECT_EQ(d.items,
            "save\n"
            "clip rect 0 0 512 512\n"
            "save\n"
            "clip path M -0.5,-0.5 L 256.5,-0.5 L 256.5,256.5 L -0.5,256.5 L -0.5,-0.5"
            " M 255.5,-0.5 L 512.5,-0.5 L 512.5,256.5 L 255.5,256.5 L 255.5,-0.5\n"
            "fill_at ellipse -2 -2 4 4 at 20,20 paint 0 0 0 1\n"
            "restore\n"
            "restore\n");
  // A tile with no clip on screen, or of another source, is not visited.
  EXPECT_EQ(draw(R"({"id": "c", "type": "circle", "source": "s", "source-layer": "shapes"})",
                 {{"s", {{600, 0, 256, 256}}, tile, 600, 0, 256}, {"t", {{0, 0, 512, 512}}, tile, 0, 0, 512}})
                .items,
            "save\nclip rect 0 0 512 512\nrestore\n");
}

// A circle layer draws at the vertices of a polygon too. The ring of three points gives four
// centres, because its closing point repeats the first. All centres of a feature share one item.
// With radius 0 there is no fill, and the "-0" in the text comes from the ellipse's corner being
// the negated radius.
TEST(DrawStyleLayers, CirclesDrawAtEveryPointAndStrokeOnly) {
  const Drawing d = draw(R"({"id": "c", "type": "circle", "source": "s", "source-layer": "shapes",
                             "paint": {"circle-radius": 0, "circle-stroke-width": 2, "circle-stroke-color": "#fff"}})",
                         whole_tile({{"x", 3, {{{10, 10}, {20, 10}, {20, 20}}}}, {"y", 1, {{{-5, 600}}}}}));
  EXPECT_EQ(d.items,
            "save\nclip rect 0 0 512 512\nsave\nclip rect -0.5 -0.5 513 513\n"
            "stroke_at ellipse -0 -0 0 0 at 10,10 20,10 20,20 10,10 width 2 miter 10 cap 0 join 0 paint 1 1 1 1\n"
            "restore\nrestore\n");
  EXPECT_EQ(d.stats.features, 1u) << "the off-screen point is not counted";
  EXPECT_EQ(d.stats.layers, 1u);
}

// A radius or a stroke width that is not a number counts as 0 and leaves
// the other part of the circle drawn.
TEST(DrawStyleLayers, CirclesWithAPartThatIsNotANumberDrawTheOtherPart) {
  const auto tile = whole_tile({{"x", 1, {{{10, 10}}}}});
  // The expression ["/", 0, 0] divides zero by zero and so yields NaN, which JSON has no literal
  // for. In the first case the stroke remains, around an ellipse of size 0; in the second the fill
  // of radius 2 remains, without a stroke.
  const struct {
    const char* paint;
    const char* drawn;
  } cases[] = {
      {R"("circle-radius": ["/", 0, 0], "circle-stroke-width": 2, "circle-stroke-color": "#fff")",
       "stroke_at ellipse -0 -0 0 0 at 10,10 width 2 miter 10 cap 0 join 0 paint 1 1 1 1\n"},
      {R"("circle-radius": 2, "circle-stroke-width": ["/", 0, 0])", "fill_at ellipse -2 -2 4 4 at 10,10 paint 0 0 0 1\n"},
  };
  for (const auto& c : cases) {
    const Drawing d =
        draw(fmt::format(R"({{"id": "c", "type": "circle", "source": "s", "source-layer": "shapes", "paint": {{{}}}}})",
                         c.paint),
             tile);
    EXPECT_EQ(d.items, std::string("save\nclip rect 0 0 512 512\nsave\nclip rect -0.5 -0.5 513 513\n") + c.drawn +
                           "restore\nrestore\n")
        << c.paint;
  }
}

// The opacity of 0 keeps "big" out of the list, but the feature still passed the test for size and
// place and so is counted. "speck" is only half a pixel wide and high. The tile's save, clip and
// restore are written even when nothing stands between them.
TEST(DrawStyleLayers, FillsWithoutOutlineAndUnseenFeatures) {
  const Drawing d = draw(R"({"id": "f", "type": "fill", "source": "s", "source-layer": "shapes",
                             "paint": {"fill-color": "#000", "fill-opacity": 0}})",
                         whole_tile({{"big", 3, {{{0, 0}, {100, 0}, {100, 100}}}},
                                     {"speck", 3, {{{0, 0}, {0.5, 0}, {0.5, 0.5}}}},
                                     {"away", 3, {{{600, 600}, {700, 600}, {700, 700}}}}}));
  EXPECT_EQ(d.items, "save\nclip rect 0 0 512 512\nsave\nclip rect -0.5 -0.5 513 513\nrestore\nrestore\n");
  EXPECT_EQ(d.stats.features, 1u) << "an invisible fill still counts; a speck and an off-screen fill do not";
}

// Each case pins one rule. A round join depends on the width: join 2 at width 2, join 1 at 2.5.
// Dashes are multiples of the width, so [2, 1] at width 3 becomes 6,3, and a list of zeros means a
// solid line. A miter limit below 1, or NaN, becomes 1, and without one it is 2. A line of width 0
// is not drawn.
TEST(DrawStyleLayers, LineStylesFromTheirProperties) {
  struct Case {
    const char* paint;
    const char* stroke;  // the stroke line, or empty: nothing drawn
  };
  const Case cases[] = {
      {R"("line-width": 2, "line-join": "round")", "width 2 miter 2 cap 0 join 2"},
      {R"("line-width": 2.5, "line-join": "round", "line-cap": "square")", "width 2.5 miter 2 cap 2 join 1"},
      {R"("line-width": 3, "line-dasharray": [2, 1])", "width 3 miter 2 cap 0 join 0 dashes 6,3"},
      {R"("line-width": 3, "line-dasharray": [0, 0], "line-miter-limit": 0.2)", "width 3 miter 1 cap 0 join 0"},
      {R"("line-width": 3, "line-miter-limit": ["/", 0, 0])", "width 3 miter 1 cap 0 join 0"},
      {R"("line-width": 0)", ""},
  };
  for (const Case& c : cases) {
    const Drawing d = draw(std::string(R"({"id": "l", "type": "line", "source": "s", "source-layer": "shapes",
                                            "paint": {"line-color": "#000", )") + c.paint + "}}",
                           whole_tile({{"road", 2, {{{10, 10}, {100, 10}}}}}));
    // The space after the word matters: it keeps the search from matching a "stroke_at" item.
    const auto at = d.items.find("stroke ");
    EXPECT_EQ(at != std::string::npos, *c.stroke != 0) << c.paint << "\n" << d.items;
    if (at != std::string::npos) {
      EXPECT_NE(d.items.find(c.stroke, at), std::string::npos) << c.paint << "\n" << d.items;
    }
  }
}

// Random widths and dash lists against the plain rule: each dash times the
// width, a negative product 0, and no dashes when none is left above 0.
TEST(DrawStyleLayers, DashesAreTheDashListTimesTheWidth) {
  // The tables reach the ends of what a double holds. 1e9 times 1e308 overflows to infinity, while
  // 1e-9 times 1e-300 gives about 1e-309, which is subnormal but still above 0 and so counts as a
  // dash.
  const double widths[] = {0.5, 1, 3, 1e-9, 1e9};
  const double lengths[] = {0, -1, 0.5, 2, 1e-300, 1e308};
  // A fixed seed gives the same hundred cases on every run. The remainder is taken instead of a
  // standard distribution, since the standard fixes the engine's numbers but not those of the
  // distributions.
  std::mt19937_64 rng(57);
  auto pick = [&](const auto& table) { return table[rng() % std::size(table)]; };
  for (int turn = 0; turn < 100; ++turn) {
    const double width = pick(widths);
    std::vector<double> dashes(1 + rng() % 5);
    for (double& d : dashes) d = pick(lengths);
    std::vector<double> expected;
    // A negative dash becomes 0 and keeps its place, because dashes and gaps alternate by position
    // and dropping one would swap all that follow. With width 3, the list [-1, 2] gives 0,6.
    for (double d : dashes) expected.push_back(std::max(d * width, 0.0));
    if (std::ranges::all_of(expected, [](double d) { return d == 0; })) expected.clear();
    const std::string paint = fmt::format(R"("line-width": {}, "line-dasharray": [{}])", width, fmt::join(dashes, ", "));
    const Drawing d = draw(R"({"id": "l", "type": "line", "source": "s", "source-layer": "shapes",
                              "paint": {"line-color": "#000", )" + paint + "}}",
                           whole_tile({{"road", 2, {{{10, 10}, {100, 10}}}}}));
    const auto at = d.items.find("stroke ");
    ASSERT_NE(at, std::string::npos) << paint << "\n" << d.items;
    const std::string line = d.items.substr(at, d.items.find('\n', at) - at);
    const auto dashes_at = line.find(" dashes ");
    // Takes the text between " dashes ", which is 8 characters long, and the next space, where the
    // item's paint begins. A solid line has no such word and gives an empty string, which equals
    // the joined text of an empty expected list.
    const std::string drawn =
        dashes_at == std::string::npos ? "" : line.substr(dashes_at + 8, line.find(' ', dashes_at + 8) - dashes_at - 8);
    EXPECT_EQ(drawn, fmt::format("{}", fmt::join(expected, ","))) << paint;
  }
}

// Every stroke carries its own copy of the dash list, so a style with a
// long one would cost its length for every line of the frame. One drawing
// keeps a bounded number of dashes; the lines past it are drawn solid.
TEST(DrawStyleLayers, ALongDashListIsKeptForBoundedlyManyLines) {
  // 4096 dashes on each of 300 lines make 1,228,800, and the assertion below keeps that above the
  // limit. If the limit is raised past it, the build stops here, before the test could pass
  // without ever reaching the limit.
  constexpr std::size_t kDashes = 4096, kLines = 300;
  static_assert(kDashes * kLines > kMaxDashesPerDrawing);
  std::vector<FixtureFeature> roads;
  // The lines lie one pixel apart at y = 0 to 299, all inside the view, so each is drawn and
  // counted.
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(kLines); ++i) roads.push_back({"road", 2, {{{10, i}, {100, i}}}});
  LayerDrawContext context;
  context.style = parsed_fixture_style(fmt::format(R"({{"id": "l", "type": "line", "source": "s", "source-layer": "shapes",
      "paint": {{"line-color": "#000", "line-width": 1, "line-dasharray": [{}]}}}})",
                                                   fmt::join(std::vector<int>(kDashes, 1), ",")));
  context.camera = kDrawingCamera;
  context.tiles = whole_tile(roads);
  context.measurer = estimate_metrics;
  context.pass = LayerPass::Tiles;
  orv_spec::DrawList list;
  const Stats stats = draw_style_layers(list, context);
  EXPECT_EQ(stats.features, kLines) << "every line is drawn";
  std::vector<std::size_t> dashes;  // per stroke
  for (const orv_spec::DrawItem& item : list.items())
    if (const auto* stroke = std::get_if<orv_spec::DrawItem::Stroke>(&item.value)) dashes.push_back(stroke->style.dashes.size());
  // This one is an assertion because front() and back() on an empty vector are undefined. The
  // sizes stand in drawing order, so the first must still have its whole pattern and the last must
  // have run out.
  ASSERT_EQ(dashes.size(), kLines);
  EXPECT_EQ(dashes.front(), kDashes) << "the first lines keep their whole pattern";
  EXPECT_EQ(dashes.back(), 0u) << "the last are solid";
  // The starting value is a std::size_t because std::accumulate adds in the type of that value; a
  // plain 0 would add up in int.
  EXPECT_LE(std::accumulate(dashes.begin(), dashes.end(), std::size_t{0}), kMaxDashesPerDrawing);
}

// A layer with a long dash list spends the drawing's dashes; the short
// patterns of the other layers, which cost no more than the strokes that
// carry them, stay whole whichever layer comes first.
TEST(DrawStyleLayers, ALongDashListLeavesTheOtherLayersTheirPatterns) {
  constexpr std::size_t kDashes = 4096, kLines = 300;
  std::vector<FixtureFeature> roads;
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(kLines); ++i) roads.push_back({"road", 2, {{{10, i}, {100, i}}}});
  const std::string hostile = fmt::format(R"({{"id": "long", "type": "line", "source": "s", "source-layer": "shapes",
      "paint": {{"line-color": "#000", "line-width": 1, "line-dasharray": [{}]}}}})",
                                          fmt::join(std::vector<int>(kDashes, 1), ","));
  const std::string sound = R"({"id": "short", "type": "line", "source": "s", "source-layer": "shapes",
      "paint": {"line-color": "#00f", "line-width": 3, "line-dasharray": [2, 1]}})";
  // The order of the layers is what varies. In the third case two long layers ask for about 2.4
  // million dashes between them, and the limit must hold for both together, not for each.
  struct Case {
    std::string layers;
    const char* order;
  };
  const Case cases[] = {{hostile + "," + sound, "long first"},
                        {sound + "," + hostile, "short first"},
                        {hostile + "," + hostile + "," + sound, "two long first"}};
  for (const Case& c : cases) {
    LayerDrawContext context;
    context.style = parsed_fixture_style(c.layers);
    context.camera = kDrawingCamera;
    context.tiles = whole_tile(roads);
    context.measurer = estimate_metrics;
    context.pass = LayerPass::Tiles;
    orv_spec::DrawList list;
    draw_style_layers(list, context);
    std::size_t short_patterns = 0, long_dashes = 0;
    for (const orv_spec::DrawItem& item : list.items()) {
      const auto* stroke = std::get_if<orv_spec::DrawItem::Stroke>(&item.value);
      if (!stroke) continue;
      // The widths tell the layers apart: 3 is the short one, 1 the long one. A short stroke
      // counts only if its list is exactly [2, 1] times 3, so the expected count of 300 means that
      // no line lost or shortened its pattern, even after the long layer ran out.
      if (stroke->style.width == 3) short_patterns += stroke->style.dashes == std::vector<double>{6, 3};
      else long_dashes += stroke->style.dashes.size();
    }
    EXPECT_EQ(short_patterns, kLines) << c.order;
    EXPECT_LE(long_dashes, kMaxDashesPerDrawing) << c.order;
  }
}

// The images number one more per side than the cells that fit. 480 px are 15 cells of 32 px and
// give 16 a side, 256 in all, which is just allowed. 512 px are 16 cells and would need 17 a side,
// so the pattern is left out whole instead of being cut off at the limit.
TEST(DrawStyleLayers, AFillPatternIsDrawnOnlyWithinSixteenBySixteenCells) {
  struct Case {
    std::int32_t width, height;
    std::size_t images;  // 0: the pattern is not drawn and the feature not counted
  };
  for (const Case c : {Case{480, 480, 256}, {512, 480, 0}}) {
    LayerDrawContext context;
    context.style = parsed_fixture_style(R"({"id": "f", "type": "fill", "source": "s", "source-layer": "shapes",
                                             "paint": {"fill-pattern": "dots"}})");
    context.camera = kDrawingCamera;
    context.tiles = whole_tile({{"park", 3, {{{0, 0}, {c.width, 0}, {c.width, c.height}, {0, c.height}}}}});
    context.measurer = estimate_metrics;
    context.pass = LayerPass::Tiles;
    SpriteSheet sheet;
    sheet.index.insert("dots", {0, 0, 64, 64, 2});  // 32 × 32 canvas cells
    // The image has a size but an empty state. That is enough here, since the test counts the
    // image items and reads no pixels.
    sheet.image.emplace(9, orv_core::ImageInfo{64, 64}, std::weak_ptr<orv_core::image::ImageState>());
    context.sprite = std::make_shared<const SpriteSheet>(std::move(sheet));
    orv_spec::DrawList list;
    const Stats stats = draw_style_layers(list, context);
    const std::size_t images = std::ranges::count_if(
        list.items(), [](const orv_spec::DrawItem& i) { return std::holds_alternative<orv_spec::DrawItem::Image>(i.value); });
    EXPECT_EQ(images, c.images) << c.width;
    EXPECT_EQ(stats.features, c.images ? 1u : 0u) << c.width;
  }
}

// A sheet's pixel ratio may be tiny enough to make a cell infinite, and an
// opacity may be computed to NaN from a feature: neither may reach the
// painter as a NaN or endless rectangle, or a NaN opacity.
TEST(DrawStyleLayers, AFillPatternPaintsFiniteCellsWithAnOpacityInZeroToOne) {
  struct Case {
    const char* name;
    double pixel_ratio;
    std::string opacity;
    std::size_t images;
    double drawn_opacity;
  };
  // The 10 px square lies within one 32 px cell, and the extra image per side makes it 2 by 2,
  // hence 4. A NaN opacity becomes 0 and the images are still listed; 3 is brought down to 1. In
  // the last case 64 / 1e-308 is beyond the largest double and becomes infinite, so nothing is
  // drawn and the feature is not counted.
  const Case cases[] = {
      {"plain", 2, "0.5", 4, 0.5},
      {"NaN opacity", 2, R"(["/", 0, 0])", 4, 0},
      {"opacity past 1", 2, "3", 4, 1},
      {"infinite cell", 1e-308, "1", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayerDrawContext context;
    context.style = parsed_fixture_style(R"({"id": "f", "type": "fill", "source": "s", "source-layer": "shapes",
                                             "paint": {"fill-pattern": "dots", "fill-opacity": )" +
                                         c.opacity + "}}");
    ASSERT_NE(context.style, nullptr);
    context.camera = kDrawingCamera;
    context.tiles = whole_tile({{"park", 3, {{{10, 10}, {20, 10}, {20, 20}, {10, 20}}}}});
    context.measurer = estimate_metrics;
    context.pass = LayerPass::Tiles;
    SpriteSheet sheet;
    sheet.index.insert("dots", {0, 0, 64, 64, c.pixel_ratio});
    sheet.image.emplace(9, orv_core::ImageInfo{64, 64}, std::weak_ptr<orv_core::image::ImageState>());
    context.sprite = std::make_shared<const SpriteSheet>(std::move(sheet));
    orv_spec::DrawList list;
    const Stats stats = draw_style_layers(list, context);
    // These point into the list's own items, so the list must not change until the checks below
    // are done.
    std::vector<const orv_spec::DrawItem::Image*> images;
    for (const orv_spec::DrawItem& item : list.items())
      if (const auto* image = std::get_if<orv_spec::DrawItem::Image>(&item.value)) images.push_back(image);
    ASSERT_EQ(images.size(), c.images);
    EXPECT_EQ(stats.features, c.images ? 1u : 0u);
    for (const auto* image : images) {
      const orv_geometry::Rect& to = image->destination;
      EXPECT_TRUE(std::isfinite(to.x) && std::isfinite(to.y) && std::isfinite(to.width) && std::isfinite(to.height))
          << item_text(orv_spec::DrawItem{*image});
      EXPECT_EQ(image->opacity, c.drawn_opacity);
    }
  }
}

// The raster's side is 512 px times 2 to the power of the zooms past the tile's own: 512 for none
// and about 1448 for 1.5. Item 3 is the tile's clip, after two saves and the view's clip, and item
// 4 is the first thing drawn.
TEST(RenderRasterTile, TheSquareGrowsWithTheZoom) {
  const auto style = parsed_fixture_style(R"({"id": "c", "type": "circle", "source": "s", "source-layer": "shapes",
                                              "paint": {"circle-radius": 1}})");
  const auto tile = decoded_fixture({{"x", 1, {{{256, 256}}}}});
  const TileDrawing flat = render_raster_tile(style, {0, 0, 0}, 0, {{"s", tile}}, nullptr);
  EXPECT_EQ(flat.width, 512);
  EXPECT_EQ(flat.height, 512);
  EXPECT_EQ(item_text(flat.items.at(4)), "fill_at ellipse -1 -1 2 2 at 256,256 paint 0 0 0 1");
  const TileDrawing deeper = render_raster_tile(style, {0, 0, 0}, 1.5, {{"s", tile}}, nullptr);
  EXPECT_DOUBLE_EQ(deeper.width, 512 * std::exp2(1.5));
  // The child tile 1/1/0 drawn from its parent: the parent's centre point is
  // the child's bottom-left corner.
  const TileDrawing child = render_raster_tile(style, {1, 1, 0}, 1, {{"s", tile}}, nullptr);
  // The clip is the child's own square plus half a pixel, although the parent's content is drawn
  // 1024 px wide and reaches past it.
  EXPECT_EQ(item_text(child.items.at(3)), "clip path M -0.5,-0.5 L 512.5,-0.5 L 512.5,512.5 L -0.5,512.5 L -0.5,-0.5");
}

// A world tile drawn 22 zooms past its own reaches billions of pixels beyond
// the raster; the painter's fixed point holds only about 8 million, and
// loses a shape with a point beyond that.
TEST(RenderRasterTile, ShapesOfATileDrawnFarPastItsZoomStayWithinThePaintersReachAndStillCoverTheRaster) {
  // The filter keeps the land out of the line layer, which would otherwise stroke its outline too.
  // With it there is exactly one fill and one stroke to measure.
  const auto style = parsed_fixture_style(
      R"({"id": "f", "type": "fill", "source": "s", "source-layer": "shapes", "paint": {"fill-color": "#f00"}},
         {"id": "l", "type": "line", "source": "s", "source-layer": "shapes", "filter": ["==", ["get", "kind"], "road"],
          "paint": {"line-width": 4}})");
  // Land over most of the world and a road along its diagonal, through the
  // raster drawn at the world's centre.
  const auto tile = decoded_fixture({{"land", 3, {{{8, 8}, {504, 8}, {504, 504}, {8, 504}}}},
                                     {"road", 2, {{{0, 0}, {512, 512}}}}});
  // Zoom 22 has 2^22 tiles a side, so tile 2^21 starts at the world's centre. The world tile is
  // then 512 times 2^22, or about 2.1 billion, pixels wide, and the road's diagonal runs through
  // the raster from corner to corner.
  constexpr std::uint32_t kCentre = 1u << 21;
  const TileDrawing drawing = render_raster_tile(style, {22, kCentre, kCentre}, 22, {{"s", tile}}, nullptr);
  struct Extent {
    // The ends start at the opposite infinities, so the first point sets all four.
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  };
  std::vector<std::pair<const char*, Extent>> shapes;
  for (const orv_spec::DrawItem& item : drawing.items) {
    const Shape* shape = nullptr;
    const char* kind = nullptr;
    if (const auto* fill = std::get_if<orv_spec::DrawItem::Fill>(&item.value)) shape = &fill->shape, kind = "fill";
    if (const auto* stroke = std::get_if<orv_spec::DrawItem::Stroke>(&item.value)) shape = &stroke->shape, kind = "stroke";
    const auto* path = shape ? std::get_if<Shape::Path>(&shape->value) : nullptr;
    if (!path) continue;
    Extent e;
    for (const orv_spec::PathElement& element : path->elements) {
      const auto& p = element.points[0];
      // 1 << 22 is 4,194,304, about half of what the painter's fixed point can hold.
      EXPECT_LE(std::max(std::abs(p.x), std::abs(p.y)), 1 << 22) << kind;
      e = {std::min(e.x0, p.x), std::min(e.y0, p.y), std::max(e.x1, p.x), std::max(e.y1, p.y)};
    }
    shapes.emplace_back(kind, e);
  }
  ASSERT_EQ(shapes.size(), 2u) << items_text(drawing.items);
  for (const auto& [kind, e] : shapes) {
    EXPECT_TRUE(e.x0 <= 0 && e.y0 <= 0 && e.x1 >= 512 && e.y1 >= 512) << kind << " still spans the raster";
  }
}

// Four of the seven shapes are drawn, each as a fill followed by a stroke, which makes eight
// items. Items 0 and 1 are the triangle, whose width of -2 becomes 0. Items 2 and 3 are the circle
// of radius -5, whose 96 points fall together because the radius becomes 0. Items 4 to 7 are the
// two large circles.
TEST(DrawShapes, ShapesNeedEnoughPointsAndWidthsAreNotNegative) {
  const camera::Camera camera{0, 0, 512, 512, 0, 0};
  orv_spec::DrawList list;
  const MapRgba red{1, 0, 0, 1};
  draw_shapes(list, camera,
              {MapPolyline{red, 1, {{0, 0}}}, MapPolygon{red, red, 1, {{0, 0}, {1, 1}}},
               MapPolygon{red, red, -2, {{0, 0}, {10, 0}, {10, 10}}}, MapCircle{-5, NAN, 0, 0, red, red},
               MapCircle{3e7, 1, 0, 0, red, red}, MapCircle{2e7, 1, 0, 0, red, red},
               MapCircle{NAN, 1, 0, 0, red, red}});
  ASSERT_EQ(list.size(), 8u)
      << "one point, two points and a NaN radius draw nothing; the rest fill and stroke";
  const auto& stroke = std::get<orv_spec::DrawItem::Stroke>(list.items()[1].value);
  EXPECT_EQ(stroke.style.width, 0);
  const auto& dot = std::get<orv_spec::DrawItem::Fill>(list.items()[2].value);
  const auto& points = std::get<Shape::Polygon>(dot.shape.value).points;
  ASSERT_EQ(points.size(), 96u);
  EXPECT_TRUE(std::ranges::all_of(points, [&](const orv_spec::Point& p) { return p == points[0]; }));
  EXPECT_EQ(std::get<orv_spec::DrawItem::Stroke>(list.items()[3].value).style.width, 0) << "a NaN width";
  EXPECT_EQ(list.items()[4], list.items()[6]) << "30000 km is drawn as 20000 km";
}

// At the deepest zoom a point a few degrees away lies billions of pixels
// off the view, far past what the painter's fixed point holds; the app's
// shapes through the view must still reach across it.
TEST(DrawShapes, ShapesWithPointsFarOffTheViewStayWithinThePaintersReachAndStillSpanTheView) {
  const camera::Camera camera{0, 0, 512, 512, 22, 0};
  const MapRgba red{1, 0, 0, 1};
  const struct {
    const char* name;
    MapShape shape;
  } cases[] = {
      {"a polygon with one vertex far north", MapPolygon{red, red, 1, {{-0.001, -0.0005}, {0.001, -0.0005}, {0, 10}}}},
      {"a line across the view between far corners", MapPolyline{red, 4, {{-10, 10}, {10, -10}}}},
      {"a circle far wider than the view", MapCircle{1e6, 1, 0, 0, red, red}},
  };
  for (const auto& c : cases) {
    orv_spec::DrawList list;
    draw_shapes(list, camera, {c.shape});
    ASSERT_FALSE(list.items().empty()) << c.name;
    for (const orv_spec::DrawItem& item : list.items()) {
      const Shape* shape = nullptr;
      if (const auto* fill = std::get_if<orv_spec::DrawItem::Fill>(&item.value)) shape = &fill->shape;
      if (const auto* stroke = std::get_if<orv_spec::DrawItem::Stroke>(&item.value)) shape = &stroke->shape;
      ASSERT_NE(shape, nullptr) << c.name;
      std::vector<orv_spec::Point> points;
      // A shape may arrive as a polygon or as a path, so the points of either are gathered before
      // measuring.
      if (const auto* polygon = std::get_if<Shape::Polygon>(&shape->value)) points = polygon->points;
      if (const auto* path = std::get_if<Shape::Path>(&shape->value))
        for (const orv_spec::PathElement& element : path->elements) points.push_back(element.points[0]);
      ASSERT_FALSE(points.empty()) << c.name;
      double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
      for (const orv_spec::Point& p : points)
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
      EXPECT_LE(std::max({-x0, -y0, x1, y1}), 1 << 22) << c.name;
      EXPECT_TRUE(x0 <= 0 && y0 <= 0 && x1 >= 512 && y1 >= 512) << c.name << " still spans the view";
    }
  }
}

TEST(DrawMarkers, MarkersNearTheViewAreDrawn) {
  const camera::Camera camera{0, 0, 512, 512, 2, 0};  // zoomed in: 41 px left is still in this world
  // Places a marker so that its tip falls on the pixel (x, 256), by taking that pixel back through
  // the same camera to longitude and latitude, and returns what is drawn for it.
  const auto at_x = [&](double x, std::string title, std::string subtitle) {
    MapMarker m;
    const WorldPoint w = camera.screen_to_world({x, 256});
    const LonLat ll = world_to_lonlat(w.x, w.y);
    m.lon = ll.lon, m.lat = ll.lat, m.title = std::move(title), m.subtitle = std::move(subtitle);
    orv_spec::DrawList list;
    draw_markers(list, camera, {{1, m}});
    return list;
  };
  // A pin is still drawn when its tip is 39 px outside the view and is dropped at 41, so one that
  // is only partly outside does not vanish. Without a title it takes six items; with one, the text
  // is item 10, and a subtitle joins that same text after a line break.
  EXPECT_EQ(at_x(-39, "", "").size(), 6u);
  EXPECT_EQ(at_x(-41, "", "").size(), 0u);
  EXPECT_EQ(std::get<orv_spec::DrawItem::Text>(at_x(100, "Kyoto", "").items()[10].value).text, "Kyoto");
  const auto labelled = at_x(100, "Kyoto", "Japan");
  EXPECT_EQ(std::get<orv_spec::DrawItem::Text>(labelled.items()[10].value).text, "Kyoto\nJapan");
  // Turned by 90 degrees, a marker east of the centre is drawn above it.
  camera::Camera turned = camera;
  turned.bearing = 90;
  MapMarker east;
  const LonLat ll = world_to_lonlat(camera.screen_to_world({356, 256}).x, 256);  // 100 px east
  east.lon = ll.lon;
  orv_spec::DrawList list;
  draw_markers(list, turned, {{1, east}});
  // Item 4 is the pin's head, an ellipse given by its corner, so adding the radius of 9 gives the
  // centre. The turn carries the tip from (356, 256) to (256, 156). The pin itself stays upright,
  // with its head 18 px above the tip on the screen.
  const auto& head = std::get<Shape::Ellipse>(std::get<orv_spec::DrawItem::Fill>(list.items()[4].value).shape.value);
  EXPECT_NEAR(head.x + 9, 256, 1e-9);
  EXPECT_NEAR(head.y + 9, 156 - 18, 1e-9);
}

}  // namespace
}  // namespace orv_piece_map::render
