/*
 * Keeps a style text, a list of operator names and a tile builder that agree with each other only
 * by spelling. The style's "source-layer" names must match the layer names in the builder, and the
 * properties its filters and values read must match the builder's keys. The operator list has the
 * element type JsonMutator takes for the names it wraps around nodes. The tile is put together
 * with the shared message helpers, and its tags and geometry are given as already encoded numbers.
 */
#pragma once
// A style holding every kind of value the style reader takes (sources,
// sprite entries, each layer type, expressions, legacy filters and legacy
// functions) and a tile whose layers and properties its filters and values
// read: the valid start of the models that damage styles.

#include <string_view>

#include "support/proto_writer.hpp"

namespace orv_piece_map::testing {

// The json delimiter is needed because the text itself holds a parenthesis followed by a quote, as
// in the rgba background colour, which would end a plain raw string. The "lakes" filter uses the
// legacy form with bare property names, while the other filters are expressions; keep both forms
// when editing.
inline constexpr std::string_view kEveryFieldStyle = R"json({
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

// Names a damaged style wraps around its nodes: operators of every family,
// and legacy filter and function keys.
inline constexpr std::string_view kStyleOperatorNames[] = {
    "get", "has", "literal", "match", "case", "coalesce", "interpolate", "step", "let", "var", "zoom", "format",
    "number-format", "to-color", "to-number", "at", "slice", "index-of", "in", "==", "!in", "all", "any", "!",
    "image", "collator", "within", "linear", "exponential", "stops", "property", "base", "$type", "length"};

// The source layers the style draws ("water", "roads", "places",
// "buildings"), each with features of every geometry type that hold the
// properties its filters and values read.
inline Bytes every_field_style_tile() {
  std::vector<Bytes> layers;
  // Every layer gets the same keys, values and features, so a style whose "source-layer" is
  // swapped for another of these names still finds the same properties.
  for (const char* name : {"water", "roads", "places", "buildings"}) {
    LayerSpec layer;
    layer.name = name;
    // Tags refer to these by position, so a new key belongs at the end. The property "x" is
    // absent, which lets the "!has" test in "lakes" hold.
    layer.keys = {"class", "rank", "name", "kind", "pop", "colour", "height", "lanes", "area", "depth"};
    // Also read by position, and one value may serve several keys: the tags {0, 0, 8, 1, 9, 9}
    // mean class "lake", area 2 and depth 1e9. The list mixes strings, doubles and a signed
    // integer, with -1e300 as an extreme height.
    layer.values = {string_value("lake"), double_value(2),     string_value("Ab"),  string_value("b"),
                    double_value(12345.678), string_value("#abc"), double_value(-1e300), sint_value(3),
                    string_value("primary"), double_value(1e9)};
    // A point, a line and a polygon, with coordinates as zigzag steps: 2 is +1, 800 is +400 and
    // 799 is -400. The polygon starts at (50, 50) and runs through (450, 50) and (450, 450) to
    // (50, 450). The line runs from (0, 0) through (5, 5) to (205, 3). Only the polygon has no id,
    // so the "tall" filter, which takes the id modulo 2, meets an odd id, an even one and none.
    layer.features = {
        feature_message(3, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5}, 1, {command(1, 1), 2, 2}),
        feature_message(4, {0, 8, 6, 6, 7, 7, 1, 9}, 2, {command(1, 1), 0, 0, command(2, 2), 10, 10, 400, 3}),
        feature_message(std::nullopt, {0, 0, 8, 1, 9, 9}, 3,
                        {command(1, 1), 100, 100, command(2, 3), 800, 0, 0, 800, 799, 0, command(7, 1)})};
    layers.push_back(layer_message(layer));
  }
  return tile_message(layers);
}

}  // namespace orv_piece_map::testing
