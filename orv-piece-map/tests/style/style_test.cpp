/*
 * Feeds small JSON texts to parse_style and parse_layer and pins what comes back: the fields of
 * the style or layer, or the exact wording of the error. The helpers at the top do the parsing, so
 * a table of cases can hold plain text, with an empty string standing for a document that reads.
 * Paint and layout values are checked by evaluating them in an EvaluationContext, since they are
 * held as expressions and not as plain values. The budget tests call parse_style with a step count
 * to bring the limit within reach of a small document, while the last test reads one large style
 * that mixes expressions with legacy values.
 */
#include <gtest/gtest.h>

#include "../expression/expr_support.hpp"
#include "orv/piece_map/style/label_language.hpp"
#include "orv/piece_map/style/style.hpp"

namespace {

using namespace orv_piece_map::style;
using orv_piece_map::expression::Color;
using orv_piece_map::expression::DocumentParseBudget;
using orv_piece_map::expression::EvaluationContext;
using orv_piece_map::expression::testing::json;

// The display text of the read's error, or "" when `text` reads.
template <typename Read>
std::string error_of(Read read, std::string_view text) {
  auto result = read(json(text));
  return result ? "" : result.error().to_string();
}

// What `text` reads as; fails the test when it does not read.
template <typename Read>
auto read_ok(Read read, std::string_view text) {
  auto result = read(json(text));
  EXPECT_TRUE(result) << result.error().to_string();
  // A failed read yields a default-constructed value, so the caller goes on after the recorded
  // failure and its later checks run on an empty style or layer. EXPECT is used because gtest's
  // ASSERT macros need a function returning void.
  return result ? std::move(*result) : typename decltype(result)::value_type{};
}

// The lambda keeps parse_style callable with one argument: it also takes a step count, and a
// default argument is lost when a function is passed as a value. parse_layer goes in as it is.
constexpr auto read_style = [](const orv_json::Value& document) { return parse_style(document); };
std::string style_error(std::string_view document) { return error_of(read_style, document); }
MapStyle style_ok(std::string_view document) { return read_ok(read_style, document); }
std::string layer_error(std::string_view layer) { return error_of(parse_layer, layer); }
StyleLayer layer_ok(std::string_view layer) { return read_ok(parse_layer, layer); }

TEST(ParseStyle, DocumentErrors) {
  // The version has to be written as the integer 8: 8.0 and 8e0 are refused although they are
  // equal in value. The last case shows the lenient side, where sources given as an array and
  // layers given as an object raise no error. In the layers case the valid first entry does not
  // hide the 5 after it.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"[]", "invalid: style is not an object"},
      {R"("style")", "invalid: style is not an object"},
      {"{}", "invalid: style version must be 8"},
      {R"({"version": 8.0})", "invalid: style version must be 8"},
      {R"({"version": 8e0})", "invalid: style version must be 8"},
      {R"({"version": "8"})", "invalid: style version must be 8"},
      {R"({"version": 7})", "invalid: style version must be 8"},
      {R"({"version": -8})", "invalid: style version must be 8"},
      // The version is checked before any layer.
      {R"({"version": 7, "layers": [5]})", "invalid: style version must be 8"},
      // Sources are checked in name order, not document order.
      {R"({"version": 8, "sources": {"b": {}, "a": 1}})", "invalid: source a is not an object"},
      {R"({"version": 8, "sources": {"b": {}, "a": 1, "c": []}})", "invalid: source a is not an object"},
      {R"({"version": 8, "layers": [{"id": "ok"}, 5, {}]})", "invalid: layer is not an object"},
      {R"({"version": 8, "sources": [1], "layers": {"a": 1}})", ""},
  };
  for (const auto& [document, error] : cases) EXPECT_EQ(style_error(document), error) << document;
}

// A symbol layer takes a thousand times its text once read; the bound
// counts layers of any type (bare ones here, which read into little).
TEST(ParseStyle, AStyleOfMoreLayersThanAnyRealOneIsRefused) {
  // The index test leaves out the comma before the first layer, so count 2 gives two objects with
  // one comma between them.
  auto document = [](std::size_t count) {
    std::string text = R"({"version": 8, "layers": [)";
    for (std::size_t i = 0; i < count; ++i) text += std::string(i ? "," : "") + R"({"id": "s"})";
    return text + "]}";
  };
  // These two counts sit on either side of the bound: 10000 layers still read and one more is
  // refused, so the limit itself is allowed.
  EXPECT_EQ(style_ok(document(10000)).layers.size(), 10000u);
  EXPECT_EQ(style_error(document(10001)), "invalid: style has more than 10000 layers");
}

// Each expression below parses well within its own budget; all of a
// document's share one more, so many large ones cannot build trees of any
// size together. The layer whose expression runs out fails the read.
TEST(ParseStyle, TheExpressionsOfADocumentShareOneParseBudget) {
  // A symbol layer whose text field joins 200 feature properties, and a
  // filter of about the same size.
  std::string pieces = R"(["concat")";
  // Index 0 of the finished array is the operator name, so the get for k0 sits at index 1 and the
  // one for k49 at index 50. The paths in the expected errors count this way.
  for (int i = 0; i < 200; ++i) pieces += R"(, ["get", "k)" + std::to_string(i) + R"("])";
  pieces += "]";
  // Both layer texts stop right after the id key with their object still open. The caller appends
  // a quoted id and the lambda below adds the closing brace, so neither is valid JSON alone.
  const std::string text_layer = R"({"type": "symbol", "layout": {"text-field": )" + pieces + R"(}, "id": )";
  const std::string filter_layer = R"({"type": "fill", "filter": ["==", )" + pieces + R"(, "x"], "id": )";
  auto document = [&](std::initializer_list<std::string> layers) {
    std::string text = R"({"version": 8, "layers": [)";
    // A text still ending in the opening bracket has no layer yet, so the comma is left out there.
    for (const std::string& layer : layers) text += (text.back() == '[' ? "" : ",") + layer + "}";
    return json(text + "]}");
  };
  // This hides the file's error_of template within the test, because the step count has to reach
  // parse_style and the template's callable takes just the document.
  auto error_of = [](const orv_json::Value& style, std::size_t steps) {
    const auto read = parse_style(style, steps);
    return read ? std::string() : read.error().to_string();
  };
  const orv_json::Value three =
      document({text_layer + R"("a")", text_layer + R"("b")", filter_layer + R"("c")"});
  struct Case {
    std::size_t steps;
    std::string_view error;  // "" when the style reads
  };
  // The positions fit a cost of one step per operator and two per get, so a text field takes 1 +
  // 200 * 2 = 401. With 500 steps, layer a leaves 99; layer b spends 1 on concat and 98 on 49
  // gets, then stops at the 50th. With 1000, two text fields leave 198; the filter spends 2 on its
  // operators and 196 on 98 gets, then stops at the 99th. A change in what a step costs moves
  // these indices.
  const Case cases[] = {
      {3000, ""},
      {1000, "invalid: layer c: filter: invalid: expression[1][99]: Expression is too complex."},
      {500, "invalid: layer b: text-field: invalid: expression[50]: Expression is too complex."},
  };
  for (const auto& [steps, error] : cases) EXPECT_EQ(error_of(three, steps), error) << steps;
  // Each read has a budget of its own: one refused does not hold back the next.
  EXPECT_EQ(error_of(three, 1000), error_of(three, 1000));
  // The default holds a style far larger than these.
  EXPECT_EQ(error_of(three, DocumentParseBudget::kDefaultSteps), "");
}

// A few steps of lets double a constant at each level, so the values folded
// while parsing count against the document's budget as well: parsed once,
// their size is what a document of that size would hold.
TEST(ParseStyle, ConstantsFoldedWhileParsingCountAgainstTheDocumentBudget) {
  // Ten lets, each binding the concat of the one before with itself: a
  // 128 KiB text from about a hundred parse steps.
  std::string doubled = "[\"var\", \"x10\"]";
  // Built from the inside out: the loop runs downwards so that x10 is bound next to the innermost
  // var and x1 ends up outermost, each let enclosing the ones that refer to its name. Running it
  // upwards would put the uses outside the scope of their variables.
  for (int i = 10; i >= 1; --i) {
    // The name already carries its JSON quotes, so at i = 10 this is "x9" ready to be placed in a
    // var expression.
    const std::string before = "\"x" + std::to_string(i - 1) + "\"";
    doubled = "[\"let\", \"x" + std::to_string(i) + "\", [\"concat\", [\"var\", " + before + "], [\"var\", " +
              before + "]], " + doubled + "]";
  }
  // x0 wraps the rest and holds 128 characters. Ten doublings give 128 * 1024 = 131072 bytes for
  // x10, and x1 to x10 together come to 128 * 2046 = 261888 bytes in each layer.
  doubled = "[\"let\", \"x0\", \"" + std::string(128, 'a') + "\", " + doubled + "]";
  std::string layers;
  for (const char* id : {"a", "b", "c"}) {
    layers += std::string(layers.empty() ? "" : ",") + R"({"type": "symbol", "id": ")" + id +
              R"(", "layout": {"text-field": )" + doubled + "}}";
  }
  const orv_json::Value style = json(R"({"version": 8, "layers": [)" + layers + "]}");
  ASSERT_TRUE(parse_style(style)) << "the default holds them";
  // 5000 steps would be ample for the roughly three hundred parse steps of the whole document, so
  // a refusal here has to come from the size of the folded text.
  const auto refused = parse_style(style, 5000);
  ASSERT_FALSE(refused) << "three times about a hundred steps, but megabytes of text";
  // The first layer alone already exceeds the limit. Only the start and end of the message are
  // compared, which leaves open the position inside the nested lets where the budget ran out.
  EXPECT_TRUE(refused.error().to_string().starts_with("invalid: layer a: text-field: invalid: "))
      << refused.error().to_string();
  EXPECT_TRUE(refused.error().to_string().ends_with(": Expression is too complex.")) << refused.error().to_string();
}

// A template rewritten for a label language parses to a node per piece: a
// long one counts against the document's budget like any large expression.
TEST(ParseStyle, ALabelLanguageRewriteCountsAgainstTheDocumentBudget) {
  std::string field;
  for (int i = 0; i < 300; ++i) field += "{a}";
  orv_json::Value style =
      json(R"({"version": 8, "layers": [{"id": "t", "type": "symbol", "layout": {"text-field": ")" + field + R"("}}]})");
  // The rewrite changes the document in place and has to come before the read, since it is the
  // rewritten form whose size is being measured.
  localize_text_fields(style, "en");
  EXPECT_TRUE(parse_style(style, 10000));
  // The 900-character template has 300 pieces, so being refused at 1000 steps and accepted at
  // 10000 means that each piece costs more than three steps on average once rewritten.
  const auto refused = parse_style(style, 1000);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().to_string().ends_with(": Expression is too complex.")) << refused.error().to_string();
}

TEST(ParseStyle, BareDocumentHasNothing) {
  // Missing sources and layers read as empty containers, a missing name or sprite as nullopt, and
  // an unknown key is passed over.
  const MapStyle style = style_ok(R"({"version": 8, "unknown": true})");
  EXPECT_EQ(style.name, std::nullopt);
  EXPECT_EQ(style.sprite, std::nullopt);
  EXPECT_TRUE(style.sources.empty());
  EXPECT_TRUE(style.layers.empty());
}

TEST(ParseStyle, NameAndSprite) {
  // A string is taken as it stands. In an array the entry with id "default" wins wherever it is
  // placed, so "b" beats the earlier "a"; without one the first entry serves. Entries that are not
  // objects are skipped, and a url that is not a string gives no sprite, as does a sprite that is
  // neither string nor array.
  const std::pair<std::string_view, std::optional<std::string>> sprites[] = {
      {R"("https://x/sprite")", "https://x/sprite"},
      {"[]", std::nullopt},
      {R"([{"id": "x", "url": "a"}, {"id": "default", "url": "b"}])", "b"},
      {R"([{"id": "x", "url": "a"}])", "a"},
      {R"([5, {"id": "default", "url": "b"}])", "b"},
      {R"([{"id": "x", "url": 3}])", std::nullopt},
      {R"([{"id": "Default", "url": "c"}, {"url": "d"}])", "c"},
      {"12", std::nullopt},
  };
  for (const auto& [sprite, expected] : sprites) {
    const std::string document = std::string(R"({"version": 8, "sprite": )") + std::string(sprite) + "}";
    EXPECT_EQ(style_ok(document).sprite, expected) << sprite;
  }
  EXPECT_EQ(style_ok(R"({"version": 8, "name": "Bright"})").name, "Bright");
  EXPECT_EQ(style_ok(R"({"version": 8, "name": 3})").name, std::nullopt);
}

TEST(ParseStyle, Sources) {
  // Badly typed fields inside a source do not fail the read: a list drops the entries it cannot
  // use, and a single field is left unset or at its default.
  const MapStyle style = style_ok(R"({"version": 8, "sources": {
      "tiles": {"type": "vector", "tiles": ["https://a/{z}/{x}/{y}", 1, null, "https://b/{z}/{x}/{y}"],
                "bounds": [-10, "x", -20.5, 30, 40], "minzoom": 14.7, "maxzoom": 1000,
                "scheme": "tms", "attribution": "© data", "url": 5},
      "json": {"type": "vector", "url": "https://a/tiles.json", "bounds": [1, 2, 3], "minzoom": -3, "maxzoom": "9"},
      "five": {"type": "vector", "bounds": [1, 2, 3, 4, 5], "maxzoom": 31},
      "raster": {"type": "raster", "tiles": ["https://r/{z}/{x}/{y}.png"]},
      "typeless": {"tiles": ["x"]},
      "Vector": {"type": "Vector"}
  }})");
  ASSERT_EQ(style.sources.size(), 6u);
  // Byte order of the names: capitals first.
  EXPECT_EQ(style.sources.begin()->first, "Vector");

  const auto* tiles = style.sources.at("tiles").vector();
  ASSERT_NE(tiles, nullptr);
  EXPECT_EQ(tiles->tiles, (std::vector<std::string>{"https://a/{z}/{x}/{y}", "https://b/{z}/{x}/{y}"}));
  // Non-numbers are dropped before the count is checked: "x" goes, four numbers remain and the
  // bounds stand. Three or five numbers give no bounds at all.
  EXPECT_EQ(tiles->bounds, (std::array<double, 4>{-10, -20.5, 30, 40}));
  // Zooms are cut to whole numbers and held to the range 0 to 30: 14.7 becomes 14, 1000 becomes
  // 30, and -3 in the next source becomes 0.
  EXPECT_EQ(tiles->minzoom, 14);
  EXPECT_EQ(tiles->maxzoom, 30);
  EXPECT_EQ(tiles->scheme, "tms");
  EXPECT_EQ(tiles->attribution, "© data");
  EXPECT_EQ(tiles->url, std::nullopt);

  const auto* tilejson = style.sources.at("json").vector();
  ASSERT_NE(tilejson, nullptr);
  EXPECT_EQ(tilejson->url, "https://a/tiles.json");
  EXPECT_TRUE(tilejson->tiles.empty());
  EXPECT_EQ(tilejson->bounds, std::nullopt);
  EXPECT_EQ(tilejson->minzoom, 0);
  // A maxzoom given as a string stays unset and is not replaced by a number, so callers can tell
  // that the source named no upper zoom.
  EXPECT_EQ(tilejson->maxzoom, std::nullopt);
  EXPECT_EQ(style.sources.at("five").vector()->bounds, std::nullopt);
  EXPECT_EQ(style.sources.at("five").vector()->maxzoom, 30);

  ASSERT_NE(style.sources.at("raster").other(), nullptr);
  // The type is matched with its case, so "Vector" is kept as an other source under its own name,
  // and a source without a type has the empty string there.
  EXPECT_EQ(style.sources.at("raster").other()->type, "raster");
  EXPECT_EQ(style.sources.at("typeless").other()->type, "");
  EXPECT_EQ(style.sources.at("Vector").other()->type, "Vector");
}

TEST(ParseLayer, Errors) {
  // The cases also fix the order of checks: the id before the filter, the filter before the paint.
  // A nested error keeps its own kind after the outer "invalid:", as the within case shows. The
  // filter of a raster layer is still parsed while its paint is not, and a fill layer ignores
  // circle-radius. A fill-extrusion error names fill-color, the property it is stored in, not the
  // key in the document. An empty id counts as an id.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"[]", "invalid: layer is not an object"},
      {R"({"type": "fill"})", "invalid: layer without an id"},
      {R"({"id": 5, "filter": 3})", "invalid: layer without an id"},
      {R"({"id": "a", "type": "fill", "filter": ["==", "a"], "paint": {"fill-opacity": "x"}})",
       "invalid: layer a: filter: invalid: expression: Expected two or three arguments."},
      {R"({"id": "a", "type": "fill", "paint": {"fill-antialias": "x", "fill-opacity": "x"}})",
       "invalid: layer a: fill-opacity: invalid: expression: Expected number but found string instead."},
      {R"({"id": "a", "type": "raster", "filter": ["within", {}], "paint": {"fill-opacity": "x"}})",
       "invalid: layer a: filter: unsupported: within expression"},
      {R"({"id": "e", "type": "fill-extrusion", "paint": {"fill-extrusion-color": 5}})",
       "invalid: layer e: fill-color: invalid: expression: Expected color but found number instead."},
      {R"({"id": "labels", "type": "symbol", "layout": {"symbol-spacing": ["get", "s"]}})",
       "invalid: layer labels: symbol-spacing: invalid: data expressions not supported"},
      {R"({"id": "", "type": "nothing", "paint": {"fill-opacity": "x"}})", ""},
      {R"({"id": "c", "type": "fill", "paint": {"circle-radius": "x", "unknown": []}})", ""},
  };
  for (const auto& [layer, error] : cases) EXPECT_EQ(layer_error(layer), error) << layer;
}

TEST(ParseLayer, TypesAndTheirBlocks) {
  // The number is how many properties the kind lists, so adding or removing one in a block means
  // changing its row. Types are matched by case, and a type without a block has no properties.
  const std::tuple<std::string_view, LayerType::Kind, std::size_t> cases[] = {
      {"background", LayerType::Kind::Background, 2}, {"fill", LayerType::Kind::Fill, 5},
      {"fill-extrusion", LayerType::Kind::Fill, 5},    {"line", LayerType::Kind::Line, 10},
      {"symbol", LayerType::Kind::Symbol, 35},         {"circle", LayerType::Kind::Circle, 6},
      {"Fill", LayerType::Kind::Other, 0},             {"raster", LayerType::Kind::Other, 0},
  };
  for (const auto& [type, kind, count] : cases) {
    const StyleLayer layer = layer_ok(R"({"id": "x", "type": ")" + std::string(type) + "\"}");
    EXPECT_EQ(layer.kind.kind(), kind) << type;
    EXPECT_EQ(layer.kind.properties().size(), count) << type;
  }
  const StyleLayer typeless = layer_ok(R"({"id": "x"})");
  // An unrecognised or missing type keeps its text, so it can still be named later; a missing one
  // is the empty string.
  ASSERT_NE(typeless.kind.other_type(), nullptr);
  EXPECT_EQ(*typeless.kind.other_type(), "");
  EXPECT_EQ(layer_ok(R"({"id": "x", "type": "Fill"})").kind.name(), "Fill");
  // Pins the end of the symbol block's listing, so properties() has to keep a fixed order.
  EXPECT_EQ(layer_ok(R"({"id": "x", "type": "symbol"})").kind.properties().back().first, "icon-opacity");
}

TEST(ParseLayer, FieldsAndDefaults) {
  // A minzoom of the wrong type falls back to the default of 0 and does not fail the layer.
  const StyleLayer plain = layer_ok(R"({"id": "p", "type": "line", "minzoom": "3"})");
  EXPECT_EQ(plain.minzoom, 0);
  EXPECT_EQ(plain.maxzoom, 24);
  EXPECT_TRUE(plain.visible);
  EXPECT_FALSE(plain.filter.has_value());
  EXPECT_EQ(plain.source, std::nullopt);

  // The zooms are kept as given, even with minzoom above maxzoom. A null filter is present and
  // evaluates to true, unlike the absent filter above. The line-color is written under layout here
  // and is still read.
  const StyleLayer full = layer_ok(R"({"id": "roads", "type": "line", "source": "osm", "source-layer": "road",
      "minzoom": 30, "maxzoom": 2, "filter": null, "layout": {"visibility": "none", "line-color": "blue"}})");
  EXPECT_EQ(full.source, "osm");
  EXPECT_EQ(full.source_layer, "road");
  EXPECT_EQ(full.minzoom, 30);
  EXPECT_EQ(full.maxzoom, 2);
  EXPECT_FALSE(full.visible);
  ASSERT_TRUE(full.filter.has_value());
  EXPECT_EQ(*full.filter->evaluate(EvaluationContext{}), orv_piece_map::expression::ExprValue(true));
  EXPECT_EQ(full.kind.get<LineProperties>()->line_color.evaluate_color({}), (Color{0, 0, 1, 1}));

  // A layer is hidden by the exact string "none" under layout. Another case, another type or the
  // same key under paint leaves it visible.
  for (std::string_view visible : {R"({"visibility": "None"})", R"({"visibility": 0})"}) {
    EXPECT_TRUE(layer_ok(R"({"id": "v", "layout": )" + std::string(visible) + "}").visible) << visible;
  }
  EXPECT_TRUE(layer_ok(R"({"id": "v", "paint": {"visibility": "none"}})").visible);
}

TEST(ParseLayer, FillExtrusionReadsItsOwnPaintKeys) {
  // The plain fill-color is ignored in favour of the extrusion key, and the opacity in paint wins
  // over the one in layout: 0.5, not 0.1.
  const StyleLayer layer = layer_ok(R"({"id": "b", "type": "fill-extrusion",
      "paint": {"fill-color": "blue", "fill-extrusion-color": "red", "fill-extrusion-opacity": 0.5},
      "layout": {"fill-extrusion-opacity": 0.1}})");
  const auto* fill = layer.kind.get<FillProperties>();
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->fill_color.evaluate_color({}), (Color{1, 0, 0, 1}));
  EXPECT_EQ(fill->fill_opacity.evaluate_number({}), 0.5);
  // Extrusion keys are looked up in paint alone, unlike the line-color under layout in the
  // previous test, so this colour stays at the default of opaque black.
  const StyleLayer layout_only = layer_ok(R"({"id": "b", "type": "fill-extrusion",
      "layout": {"fill-extrusion-color": "red"}})");
  EXPECT_EQ(layout_only.kind.get<FillProperties>()->fill_color.evaluate_color({}), (Color{0, 0, 0, 1}));
}

// One document using every layer type and source kind and every property a
// layer reads, written both as expressions and as legacy values.
constexpr std::string_view kFullStyle = R"json({
  "version": 8, "name": "Everything", "sprite": "https://example.test/sprite",
  "glyphs": "https://example.test/fonts/{fontstack}/{range}.pbf",
  "sources": {
    "base": {"type": "vector", "url": "https://example.test/tiles.json"},
    "direct": {"type": "vector", "tiles": ["https://example.test/{z}/{x}/{y}.pbf"], "minzoom": 0, "maxzoom": 14},
    "hills": {"type": "raster", "tiles": ["https://example.test/{z}/{x}/{y}.png"], "tileSize": 256},
    "points": {"type": "geojson", "data": {"type": "FeatureCollection", "features": []}}
  },
  "layers": [
    {"id": "bg", "type": "background", "paint": {"background-color": "#f8f4f0",
      "background-opacity": {"stops": [[0, 1], [10, 0.5]]}}},
    {"id": "water", "type": "fill", "source": "base", "source-layer": "water",
      "filter": ["all", ["==", "$type", "Polygon"], ["!=", "intermittent", 1]],
      "paint": {"fill-color": "hsl(205, 56%, 73%)", "fill-opacity": ["interpolate", ["linear"], ["zoom"], 5, 0.5, 10, 1],
        "fill-outline-color": "rgba(0, 0, 0, 0.2)", "fill-pattern": "wave", "fill-antialias": false}},
    {"id": "buildings", "type": "fill-extrusion", "source": "base", "source-layer": "building", "minzoom": 14,
      "paint": {"fill-extrusion-color": ["get", "colour"], "fill-extrusion-opacity": 0.6}},
    {"id": "roads", "type": "line", "source": "base", "source-layer": "transportation",
      "filter": ["in", "class", "primary", "secondary", "motorway"],
      "layout": {"line-cap": "round", "line-join": {"stops": [[0, "bevel"], [12, "round"]]}, "line-miter-limit": 3},
      "paint": {"line-color": {"property": "class", "type": "categorical",
          "stops": [["motorway", "#e892a2"], ["primary", "#fcd6a4"]], "default": "#fff"},
        "line-width": {"base": 1.2, "stops": [[6, 0.5], [20, 18]]}, "line-gap-width": 0,
        "line-opacity": ["case", ["has", "brunnel"], 0.7, 1], "line-dasharray": [2, 1],
        "line-offset": ["*", ["number", ["get", "offset"], 0], 2], "line-pattern": ["image", "dots"]}},
    {"id": "labels", "type": "symbol", "source": "base", "source-layer": "place",
      "filter": ["has", "name"],
      "layout": {"symbol-placement": "point", "symbol-spacing": 300, "symbol-sort-key": ["get", "rank"],
        "symbol-z-order": "source", "text-field": "{name}", "text-size": {"stops": [[4, 10], [12, 16]]},
        "text-font": ["Noto Sans Regular"], "text-max-width": 8, "text-line-height": 1.1,
        "text-letter-spacing": 0.1, "text-anchor": "top", "text-offset": [0, 0.6], "text-transform": "uppercase",
        "text-padding": 3, "text-allow-overlap": false, "text-ignore-placement": false, "text-optional": true,
        "text-rotation-alignment": "viewport", "text-max-angle": 30, "text-justify": "left",
        "icon-image": {"property": "kind", "type": "identity"}, "icon-size": ["interpolate", ["linear"], ["zoom"], 10, 0.5, 16, 1],
        "icon-rotate": 0, "icon-anchor": "bottom", "icon-offset": [0, -2], "icon-padding": 1,
        "icon-allow-overlap": true, "icon-ignore-placement": true, "icon-optional": false,
        "icon-rotation-alignment": "map", "visibility": "visible"},
      "paint": {"text-color": "#333", "text-opacity": 0.9, "text-halo-color": "white", "text-halo-width": 1.5,
        "icon-opacity": ["step", ["zoom"], 0, 8, 1]}},
    {"id": "pois", "type": "circle", "source": "points",
      "filter": ["any", ["==", "kind", "shop"], ["in", "rank", 1, 2, 3]],
      "paint": {"circle-radius": {"property": "rank", "stops": [[1, 8], [5, 3]]}, "circle-color": "red",
        "circle-opacity": 0.8, "circle-stroke-width": 1, "circle-stroke-color": "#fff", "circle-stroke-opacity": 1}},
    {"id": "hillshade", "type": "raster", "source": "hills", "paint": {"raster-opacity": 0.3}}
  ]
})json";

TEST(ParseStyle, ADocumentWithEveryLayerTypeSourceKindAndProperty) {
  const MapStyle style = style_ok(kFullStyle);
  EXPECT_EQ(style.name, "Everything");
  EXPECT_EQ(style.sprite, "https://example.test/sprite");
  ASSERT_EQ(style.sources.size(), 4u);
  EXPECT_NE(style.sources.at("base").vector(), nullptr);
  EXPECT_EQ(style.sources.at("points").other()->type, "geojson");
  ASSERT_EQ(style.layers.size(), 7u);
  std::vector<std::string_view> names;
  for (const StyleLayer& layer : style.layers) names.push_back(layer.kind.name());
  // The fill-extrusion layer reports "fill" because it shares that kind, while the raster layer
  // keeps its own type text. The checks below pick layers by their position in this list.
  EXPECT_EQ(names, (std::vector<std::string_view>{"background", "fill", "fill", "line", "symbol", "circle", "raster"}));

  EvaluationContext z10;
  z10.zoom = 10;
  EXPECT_EQ(style.layers[0].kind.get<BackgroundProperties>()->background_opacity.evaluate_number(z10), 0.5);
  const auto* symbol = style.layers[4].kind.get<SymbolProperties>();
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(symbol->text_transform.evaluate_string(z10), "uppercase");
  EXPECT_EQ(symbol->text_font.evaluate_string_array(z10), (std::vector<std::string>{"Noto Sans Regular"}));
  EXPECT_TRUE(symbol->symbol_sort_key.is_non_default());
  // icon-rotate is written in the document as 0, so being present is not enough to count as
  // non-default.
  EXPECT_FALSE(symbol->icon_rotate.is_non_default());
  const auto* line = style.layers[3].kind.get<LineProperties>();
  ASSERT_NE(line, nullptr);
  // The context holds a pointer to the feature, so the feature has to outlive every evaluation
  // made with it.
  orv_piece_map::mvt::TileFeature motorway;
  motorway.properties.emplace("class", "motorway");
  EvaluationContext on_motorway;
  on_motorway.feature = &motorway;
  // The categorical stops pick the entry for "motorway": e8, 92 and a2 are 232, 146 and 162.
  EXPECT_EQ(line->line_color.evaluate_color(on_motorway).to_string(), "rgba(232,146,162,1)");
  // Stops on a string property switch instead of blending: zoom 10 lies between the stops at 0 and
  // 12 and keeps "bevel", and "round" starts exactly at 12.
  EXPECT_EQ(line->line_join.evaluate_string(z10), "bevel");
  EXPECT_EQ(line->line_join.evaluate_string(EvaluationContext{.zoom = 12, .tile = {}}), "round");
  ASSERT_TRUE(style.layers[3].filter);
  // The legacy "in" filter takes a bare property name followed by the accepted values; the
  // feature's class is the third of them, so it passes.
  const auto passes = style.layers[3].filter->evaluate(on_motorway);
  ASSERT_TRUE(passes) << passes.error().to_string();
  EXPECT_EQ(*passes, orv_piece_map::expression::ExprValue(true));
}

}  // namespace
