// Fuzz entry for the style reader: a downloaded style document is read as
// the map reads it, once as it is and once with its labels localized, and
// every layer's filter and properties are evaluated in each situation of
// map_situations.hpp through every typed accessor a renderer calls. Besides
// "never crash, hang or grow without bound", a refused style says why and
// the properties' constancy flags hold.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "entry_support.hpp"
#include "map_situations.hpp"
#include "orv/json/parse.hpp"
#include "orv/piece_map/style/label_language.hpp"
#include "orv/piece_map/style/style.hpp"

namespace {

using orv_fuzz::bytes_of;

namespace st = orv_piece_map::style;

// Everything a renderer may ask of one property, as one text per situation.
std::string property_outcome(const st::LayerProperty& property, const orv_fuzz_map::ex::EvaluationContext& ctx,
                             bool own_errors) {
  // The string starts with the outcome of the bare expression, which is dereferenced here, so the
  // property must hold one. The typed accessors called after it have their results dropped: they
  // run only to show that none of them crashes or hangs, and a wrong value from one would go
  // unnoticed here.
  std::string text =
      orv_fuzz_map::outcome_text(orv_fuzz_map::ex::evaluate(*property.expression.expression, ctx), own_errors);
  (void)property.expression.evaluate(ctx);
  (void)property.evaluate_number(ctx);
  (void)property.evaluate_bool(ctx);
  (void)property.evaluate_color(ctx);
  (void)property.evaluate_string(ctx);
  (void)property.evaluate_image_name(ctx);
  (void)property.evaluate_number_array(ctx);
  (void)property.evaluate_string_array(ctx);
  (void)property.evaluate_value(ctx);
  // The bar keeps the bare outcome and the text form apart in the joined string. A property whose
  // text changes between situations thus gives different strings even where its bare outcome stays
  // the same.
  return text + '|' + property.evaluate_text(ctx);
}

// Gathers one outcome per context for the filter and for each property, then hands the whole list
// to check_constancy with the flags the reader set. The lists are kept apart because every filter
// and property carries flags of its own.
void evaluate_layers(const st::MapStyle& style, const orv_fuzz_map::Situations& situations, bool own_errors) {
  for (const st::StyleLayer& layer : style.layers) {
    // A layer may come without a filter; there is then nothing to evaluate and no flag to check.
    if (layer.filter) {
      std::vector<std::string> outcomes;
      // The outcomes follow the order of contexts(), here and for the properties below, so a
      // position in the list stands for the same situation in both.
      for (const auto& ctx : situations.contexts())
        outcomes.push_back(
            orv_fuzz_map::outcome_text(orv_fuzz_map::ex::evaluate(*layer.filter->expression, ctx), own_errors));
      orv_fuzz_map::check_constancy(outcomes, layer.filter->feature_constant, layer.filter->zoom_constant);
    }
    for (const auto& [key, property] : layer.kind.properties()) {
      std::vector<std::string> outcomes;
      for (const auto& ctx : situations.contexts()) outcomes.push_back(property_outcome(*property, ctx, own_errors));
      // For a property the two flags sit in different places: the feature flag on the property
      // itself, the zoom flag on the expression inside it. A filter has both side by side.
      orv_fuzz_map::check_constancy(outcomes, property->feature_constant, property->expression.zoom_constant);
    }
  }
}

}  // namespace

// The first seed is a whole style with sources and many layer types, mixing older stop functions
// with expressions. The others are one layer each, without sources. The third makes a line width
// depend on both zoom and a feature's rank, so it is constant in neither.
std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  std::vector<std::vector<std::uint8_t>> seeds;
  // The tilde in the raw string delimiter is needed: colors such as "hsl(205, 56%, 73%)" contain a
  // parenthesis followed by a quote, which would end a plain raw string. Escapes such as \n in a
  // text field stay two characters here and are left to the JSON parser.
  for (std::string_view text : {
           R"~({"version": 8, "name": "Bright", "sprite": "https://tiles.example/sprite",
  "sources": {"openmaptiles": {"type": "vector", "url": "https://tiles.example/tiles.json"},
              "overlay": {"type": "vector", "tiles": ["https://o.example/{z}/{x}/{y}.pbf"], "bounds": [-180, -85, 180, 85],
                          "minzoom": 2, "maxzoom": 14, "scheme": "tms", "attribution": "<a href=\"https://o.example\">© O</a>"},
              "relief": {"type": "raster", "tiles": ["https://r.example/{z}/{x}/{y}.png"]}},
  "layers": [
    {"id": "background", "type": "background", "paint": {"background-color": "#f8f4f0"}},
    {"id": "water", "type": "fill", "source": "openmaptiles", "source-layer": "water", "filter": ["==", "$type", "Polygon"],
     "paint": {"fill-color": "hsl(205, 56%, 73%)", "fill-opacity": {"base": 1, "stops": [[6, 0.5], [12, 1]]}}},
    {"id": "park", "type": "fill", "source": "openmaptiles", "source-layer": "park", "minzoom": 8,
     "paint": {"fill-pattern": "park", "fill-outline-color": "rgba(95, 208, 100, 1)"}},
    {"id": "building", "type": "fill-extrusion", "source": "openmaptiles", "source-layer": "building",
     "paint": {"fill-extrusion-color": ["interpolate", ["linear"], ["get", "height"], 0, "#ddd", 50, "#aaa"]}},
    {"id": "road", "type": "line", "source": "openmaptiles", "source-layer": "transportation",
     "filter": ["all", ["in", "class", "primary", "secondary"], ["!=", "brunnel", "tunnel"]],
     "layout": {"line-cap": "round", "line-join": "round"},
     "paint": {"line-color": {"property": "class", "type": "categorical", "stops": [["primary", "#fc8"], ["secondary", "#ffa"]], "default": "#fff"},
               "line-width": {"base": 1.2, "stops": [[5, 0.4], [6, 0.7], [20, 18]]}, "line-dasharray": [2, 1]}},
    {"id": "poi", "type": "circle", "source": "openmaptiles", "source-layer": "poi", "filter": [">=", "rank", 2],
     "paint": {"circle-radius": {"property": "rank", "stops": [[{"zoom": 0, "value": 0}, 1], [{"zoom": 20, "value": 10}, 8]]},
               "circle-color": ["case", ["boolean", ["feature-state", "hover"], false], "red", "blue"]}},
    {"id": "label", "type": "symbol", "source": "openmaptiles", "source-layer": "place", "layout": {
       "text-field": "{name:latin}\n{name:nonlatin}", "text-font": ["Noto Sans Regular"], "text-size": {"stops": [[3, 11], [8, 16]]},
       "text-max-width": 8, "text-transform": "uppercase", "icon-image": "{class}_11", "symbol-placement": "point",
       "text-anchor": "top", "text-offset": [0, 0.6], "visibility": "visible"},
     "paint": {"text-color": "#333", "text-halo-color": "rgba(255,255,255,0.8)", "text-halo-width": 1.2}}
  ]})~",
           R"~({"version": 8, "layers": [{"id": "n", "type": "symbol", "layout": {"text-field": ["number-format", ["get", "height"], {"min-fraction-digits": 1}], "symbol-sort-key": ["get", "rank"]}, "filter": ["has", "name"]}]})~",
           R"~({"version": 8, "layers": [{"id": "l", "type": "line", "layout": {"visibility": "none"}, "paint": {"line-width": ["interpolate", ["exponential", 2], ["zoom"], 10, ["*", ["get", "rank"], 0.5], 20, 40]}}]})~",
           R"~({"version": 8, "layers": [{"id": "s", "type": "symbol", "filter": ["!in", "$id", 1, 2.5, 3], "layout": {"text-field": {"type": "identity", "property": "name"}, "icon-size": {"type": "exponential", "property": "rank", "stops": [[0, 1], [10, 2]]}}}]})~",
       })
    seeds.push_back(bytes_of(text));
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built on the first input and shared by all later ones, so evaluation must leave it unchanged
  // for a failure to be reproducible from its input alone.
  static const orv_fuzz_map::Situations situations;
  auto document = orv_json::parse_lossy(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!document) return 0;
  // Worked out once, from the document before localizing, and used for both passes.
  const bool own_errors = orv_fuzz_map::raises_own_errors(*document);
  // Localizing edits its argument in place, so it gets a copy; the loop below still needs the
  // document as it was sent.
  orv_json::Value localized = *document;
  st::localize_text_fields(localized, "de");
  // Pointers let the loop visit both documents without copying either again.
  for (const orv_json::Value* d : {&*document, &localized}) {
    const auto style = st::parse_style(*d);
    if (!style) {
      if (style.error().detail().empty()) orv_fuzz::fail("a refused style says nothing of why");
      // Moves on to the other document rather than returning, so a refusal of one does not keep
      // the other from being checked.
      continue;
    }
    evaluate_layers(*style, situations, own_errors);
  }
  // Zero is the normal result for libFuzzer, also for refused styles; a broken property is
  // reported through fail, not through this value.
  return 0;
}
