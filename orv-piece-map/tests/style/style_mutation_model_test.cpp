// A style holding every kind of value the reader takes (sources, sprite
// entries, each layer type, expressions, legacy filters and functions),
// damaged by seed as parsed JSON (support/json_mutation.hpp) and as text
// (support/mutation.hpp): each must read as a style whose filters evaluate
// against real features, or fail with the reader's own error; never crash,
// read out of bounds (run under the sanitizers in CI) or run without end.

#include <gtest/gtest.h>

#include "orv/json/parse.hpp"
#include "orv/json/writer.hpp"
#include "orv/piece_map/mvt/tile.hpp"
#include "orv/piece_map/style/style.hpp"
#include "orv/testing/model_seeds.hpp"
#include "support/json_mutation.hpp"
#include "support/mutation.hpp"
#include "support/proto_writer.hpp"

namespace style_mutation {
namespace {

using namespace orv_piece_map;
using namespace orv_piece_map::testing;

constexpr std::string_view kStyle = R"json({
  "version": 8, "name": "every field",
  "sprite": [{"id": "other", "url": "https://x.invalid/o"}, {"id": "default", "url": "https://x.invalid/s"}],
  "sources": {
    "v": {"type": "vector", "tiles": ["https://x.invalid/{z}/{x}/{y}.pbf"], "bounds": [-180, -85, 180, 85],
          "minzoom": 0, "maxzoom": 14, "scheme": "tms", "attribution": "<a href=\"https://x.invalid\">X</a>"},
    "p": {"type": "vector", "url": "pmtiles://https://x.invalid/a.pmtiles"},
    "r": {"type": "raster", "tiles": ["https://x.invalid/{z}.png"]}
  },
  "layers": [
    {"id": "bg", "type": "background", "paint": {"background-color": "rgba(10, 20, 30, 0.5)"}},
    {"id": "lakes", "type": "fill", "source": "v", "source-layer": "water", "minzoom": 2, "maxzoom": 12,
     "filter": ["all", ["==", "class", "lake"], ["in", "$type", "Polygon", "LineString"], ["!has", "x"],
                [">=", "area", 5], ["!in", "kind", "a", "b"]],
     "paint": {"fill-color": {"base": 1.5, "stops": [[5, "#fff"], [10, "hsl(200, 50%, 50%)"]]},
               "fill-opacity": {"property": "depth", "type": "exponential", "stops": [[0, 0.2], [100, 1]]},
               "fill-pattern": ["image", "water"], "fill-outline-color": "red"}},
    {"id": "roads", "type": "line", "source": "v", "source-layer": "roads",
     "filter": ["match", ["get", "class"], ["primary", "secondary"], true, false],
     "layout": {"line-join": "round", "line-cap": "square", "visibility": "visible"},
     "paint": {"line-width": ["interpolate", ["exponential", 1.2], ["zoom"], 5, ["*", 0.5, ["coalesce", ["get", "lanes"], 1]], 18, 20],
               "line-color": ["case", ["boolean", ["feature-state", "hover"], false], "#f00", ["to-color", ["get", "colour"], "#000"]],
               "line-dasharray": ["literal", [2, 1]],
               "line-opacity": {"property": "rank", "type": "categorical", "stops": [[1, 1], [2, 0.5]], "default": 0.1}}},
    {"id": "labels", "type": "symbol", "source": "v", "source-layer": "places",
     "filter": ["any", ["<", ["get", "rank"], 5], ["==", ["geometry-type"], "Point"]],
     "layout": {"text-field": ["format", ["get", "name"], {"font-scale": 1.2}, "\n", {},
                               ["number-format", ["get", "pop"], {"locale": "en", "max-fraction-digits": 1}], {}],
                "text-font": ["Noto Sans Regular"], "text-size": {"property": "rank", "stops": [[{"zoom": 0, "value": 0}, 10], [{"zoom": 10, "value": 5}, 14]]},
                "text-max-width": 8, "symbol-sort-key": ["get", "rank"], "icon-image": "{class}-11",
                "text-variable-anchor": ["top", "bottom"], "symbol-placement": "point",
                "text-transform": "uppercase", "text-letter-spacing": ["step", ["zoom"], 0, 8, 0.1]},
     "paint": {"text-color": ["let", "c", ["get", "colour"], ["coalesce", ["to-color", ["var", "c"]], "#444"]],
               "text-halo-width": 1.5, "text-halo-color": ["interpolate-hcl", ["linear"], ["zoom"], 0, "#000", 5, "#fff"]}},
    {"id": "dots", "type": "circle", "source": "v", "source-layer": "places",
     "filter": ["in", ["get", "kind"], ["literal", ["a", "b", "c"]]],
     "paint": {"circle-radius": ["step", ["get", "rank"], 2, 3, 4, 6, 8], "circle-color": "#123",
               "circle-stroke-width": ["max", 0, ["-", ["length", ["to-string", ["get", "name"]]], 3]]}},
    {"id": "tall", "type": "fill-extrusion", "source": "v", "source-layer": "buildings",
     "filter": ["==", ["%", ["to-number", ["id"]], 2], 0],
     "paint": {"fill-extrusion-height": ["get", "height"], "fill-extrusion-color": ["rgb", 200, 100, ["at", 0, ["literal", [50]]]]}},
    {"id": "heat", "type": "heatmap", "source": "v", "source-layer": "places"},
    {"id": "imagery", "type": "raster", "source": "r", "layout": {"visibility": "none"}}
  ]
})json";

// Names wrapped around nodes: operators of every family, and legacy filter
// and function keys.
constexpr std::string_view kNames[] = {
    "get", "has", "literal", "match", "case", "coalesce", "interpolate", "step", "let", "var", "zoom", "format",
    "number-format", "to-color", "to-number", "at", "slice", "index-of", "in", "==", "!in", "all", "any", "!",
    "image", "collator", "within", "linear", "exponential", "stops", "property", "base", "$type", "length"};

// Tokens random bytes rarely make: they turn numbers, strings and brackets
// into one another.
constexpr std::string_view kTokens[] = {"[", "]", "{", "}", ",", ":", "\"", "1e309", "-0", "4294967296", "null",
                                        "\"zoom\"", "[\"get\",\"a\"]", "{\"stops\":[]}", "\\u0000", "\\ud800"};

struct Features {
  std::vector<mvt::TileLayer> layers;
};

// Features of each geometry type, with the properties the filters read.
Features features() {
  LayerSpec places;
  places.name = "places";
  places.keys = {"class", "rank", "name", "kind", "pop", "colour", "height"};
  places.values = {string_value("lake"), double_value(2), string_value("Ab"), string_value("b"),
                   double_value(12345.678), string_value("#abc"), double_value(-1e300)};
  places.features = {feature_message(3, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5}, 1, {command(1, 1), 2, 2}),
                     feature_message(4, {0, 0, 6, 6}, 2, {command(1, 1), 0, 0, command(2, 1), 10, 10}),
                     feature_message(std::nullopt, {1, 1}, 3,
                                     {command(1, 1), 0, 0, command(2, 2), 8, 0, 0, 8, command(7, 1)})};
  return {mvt::decode_tile(tile_message({layer_message(places)})).value()};
}

std::string text_of(const orv_json::Value& document) {
  std::string out;
  return orv_json::write(document, out) ? out : "(not writable)";
}

bool is_reader_error(const MapError& error) {
  const std::string text = error.to_string();
  return text.size() > 9 && (text.starts_with("invalid: ") || text.starts_with("unsupported: "));
}

// Whether the document read.
bool expect_reads_or_refuses(const orv_json::Value& document, const Features& tile) {
  const auto style = style::parse_style(document);
  if (!style) {
    EXPECT_TRUE(is_reader_error(style.error())) << style.error().to_string();
    return false;
  }
  for (const auto& layer : style->layers) {
    if (!layer.filter) continue;
    for (const double zoom : {0.0, 7.5, 30.0})
      for (const auto& feature : tile.layers[0].features) {
        expression::EvaluationContext ctx;
        ctx.zoom = zoom;
        ctx.feature = &feature;
        const auto decided = layer.filter->evaluate(ctx);
        if (!decided) {
          EXPECT_TRUE(is_reader_error(decided.error())) << decided.error().to_string();
        }
      }
  }
  return true;
}

TEST(StyleMutationModel, DamagedDocumentsReadOrFailWithTheReadersError) {
  const orv_json::Value style = orv_json::parse(kStyle).value();
  const Features tile = features();
  const auto sound = style::parse_style(style);
  ASSERT_TRUE(sound) << sound.error().to_string();
  ASSERT_EQ(sound->layers.size(), 8u);
  std::size_t read = 0;
  const auto ran = orv::testing::for_each_model_seed(1, 300, [&](std::uint64_t seed) {
    JsonMutator mutator(seed, kNames);
    const orv_json::Value damaged = mutator.mutate(style);
    SCOPED_TRACE(text_of(damaged));
    read += expect_reads_or_refuses(damaged, tile);
  });
  // Both ends are reached: damage the reader takes and damage it refuses.
  EXPECT_GT(read, ran / 10);
  EXPECT_LT(read, ran - ran / 10);

}

TEST(StyleMutationModel, DamagedTextReadsOrFailsWithTheReadersError) {
  const Features tile = features();
  std::size_t documents = 0;
  const auto ran = orv::testing::for_each_model_seed(1, 1500, [&](std::uint64_t seed) {
    Mutator mutator(seed);
    const std::string damaged = mutator.mutate_text(kStyle, kTokens);
    SCOPED_TRACE(damaged);
    if (const auto document = orv_json::parse_lossy(damaged)) {
      ++documents;
      expect_reads_or_refuses(*document, tile);
    }
  });
  // Text damage that still parses is what reaches the reader: a few in a hundred.
  EXPECT_GT(documents, ran / 40);

}

}  // namespace
}  // namespace style_mutation
