/*
 * Checks a style property's whole path, from its key to the value that one feature gets. The first
 * tests look at the spec a key yields, the next ones parse JSON values under such a spec, and the
 * rest read whole properties out of a layer's JSON and evaluate them through the typed accessors.
 * Most cases sit in tables whose loops stream the key or value into the failure message, so a
 * failing row can be found. The helpers `read`, `Feature` and `literal` build the layer property
 * and the evaluation context that the later tests combine.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../expression/expr_support.hpp"
#include "orv/piece_map/expression/json_value.hpp"
#include "orv/piece_map/expression/parser.hpp"
#include "orv/piece_map/style/layer_property.hpp"
#include "orv/piece_map/style/property_spec.hpp"
#include "orv/piece_map/style/property_value.hpp"

namespace {

using namespace orv_piece_map::style;
using orv_piece_map::expression::Color;
using orv_piece_map::expression::EvaluationContext;
using orv_piece_map::expression::ExprType;
using orv_piece_map::expression::ExprValue;
using orv_piece_map::expression::json_to_value;
using orv_piece_map::expression::testing::json;
using K = ExprType::Kind;

TEST(PropertySpec, CatalogueEntries) {
  // `std::nullopt` means the spec has no default at all, which differs from a zero default:
  // "icon-halo-width" expects 0.0, while "symbol-sort-key" expects none.
  struct Entry {
    std::string_view key;
    std::string_view type;
    std::optional<ExprValue> default_value;
    bool data_driven;
  };
  const Color black{0, 0, 0, 1};
  // Similar keys do not share their flags, so a new entry must not be copied blindly from its
  // neighbour. "text-padding" and "icon-padding" are both numbers with default 2, yet only the
  // icon one allows feature data, and the two rotation alignments differ in the same way.
  // "Fill-Color" falls outside the catalogue because the lookup is case-sensitive.
  const Entry cases[] = {
      {"background-color", "color", ExprValue(black), false},
      {"fill-color", "color", ExprValue(black), true},
      {"text-halo-color", "color", ExprValue(Color{0, 0, 0, 0}), true},
      {"line-width", "number", ExprValue(1.0), true},
      {"text-line-height", "number", ExprValue(1.2), false},
      {"fill-antialias", "boolean", ExprValue(true), false},
      {"text-field", "formatted", ExprValue(""), true},
      {"text-font", "array<string>", ExprValue(ExprValue::Array{"Open Sans Regular", "Arial Unicode MS Regular"}),
       true},
      {"text-offset", "array<number>", ExprValue(ExprValue::Array{0.0, 0.0}), true},
      {"icon-offset", "array<number>", ExprValue(ExprValue::Array{0.0, 0.0}), true},
      {"line-dasharray", "array<number>", std::nullopt, true},
      {"symbol-sort-key", "number", std::nullopt, true},
      {"fill-outline-color", "color", std::nullopt, true},
      {"icon-image", "resolvedImage", std::nullopt, true},
      {"fill-pattern", "resolvedImage", std::nullopt, true},
      {"line-pattern", "resolvedImage", std::nullopt, true},
      {"text-padding", "number", ExprValue(2.0), false},
      {"icon-padding", "number", ExprValue(2.0), true},
      {"text-rotation-alignment", "string", ExprValue("auto"), false},
      {"icon-rotation-alignment", "string", ExprValue("auto"), true},
      {"icon-halo-width", "number", ExprValue(0.0), true},
      // Outside the catalogue: any value, no default, feature data allowed.
      {"fill-extrusion-color", "value", std::nullopt, true},
      {"visibility", "value", std::nullopt, true},
      {"Fill-Color", "value", std::nullopt, true},
      {"", "value", std::nullopt, true},
  };
  for (const auto& c : cases) {
    const PropertySpec spec = property_spec(c.key);
    EXPECT_EQ(spec.value_type.to_string(), c.type) << c.key;
    EXPECT_EQ(spec.default_value, c.default_value) << c.key;
    EXPECT_EQ(spec.data_driven, c.data_driven) << c.key;
  }
}

TEST(PropertySpec, KeywordListsAreEnumTypesInOrder) {
  // The expected type is built from the whole keyword list, so adding, dropping or renaming a
  // keyword in the catalogue needs the same change here.
  const std::pair<std::string_view, std::vector<std::string>> cases[] = {
      {"line-cap", {"butt", "round", "square"}},
      {"line-join", {"bevel", "round", "miter"}},
      {"text-anchor",
       {"center", "left", "right", "top", "bottom", "top-left", "top-right", "bottom-left", "bottom-right"}},
      {"symbol-z-order", {"auto", "viewport-y", "source"}},
      {"text-justify", {"auto", "left", "center", "right"}},
  };
  for (const auto& [key, values] : cases) {
    EXPECT_EQ(property_spec(key).value_type, ExprType::enumeration(values)) << key;
  }
  // The default cannot be derived from a keyword's position: "butt" is the first of its list, but
  // "miter" is the last of its own.
  EXPECT_EQ(property_spec("line-cap").default_value, ExprValue("butt"));
  EXPECT_EQ(property_spec("line-join").default_value, ExprValue("miter"));
}

TEST(PropertySpec, EveryCallBuildsItsOwnRecord) {
  // Overwrites the default in one returned spec and asks for the same key again. The second answer
  // must still hold the two font names, so a caller may adjust its spec without changing what
  // later callers get.
  PropertySpec first = property_spec("text-font");
  first.default_value = ExprValue(1.0);
  EXPECT_EQ(property_spec("text-font").default_value,
            ExprValue(ExprValue::Array{"Open Sans Regular", "Arial Unicode MS Regular"}));
}

TEST(PropertySpec, InterpolationAndTokenFlags) {
  // Numbers, colours and number lists can be blended between stops. Lists of strings and keywords
  // cannot.
  EXPECT_TRUE(is_interpolatable(property_spec("line-width")));
  EXPECT_TRUE(is_interpolatable(property_spec("fill-color")));
  EXPECT_TRUE(is_interpolatable(property_spec("text-offset")));
  EXPECT_FALSE(is_interpolatable(property_spec("text-font")));
  // Built by hand to get an array type with no item type given. Being an array is not enough to
  // blend; the items must be known to be numbers.
  EXPECT_FALSE(is_interpolatable(PropertySpec{ExprType::array(), std::nullopt, true}));
  EXPECT_FALSE(is_interpolatable(property_spec("line-cap")));
  EXPECT_TRUE(takes_tokens(property_spec("text-field")));
  EXPECT_TRUE(takes_tokens(property_spec("icon-image")));
  // Token support is not granted to everything made of strings: the font list is refused, while
  // the label text and the icon name accept it.
  EXPECT_FALSE(takes_tokens(property_spec("text-font")));
}

TEST(ParsePropertyValue, ArraysFunctionsAndTheWholeValueRules) {
  // The error is compared as a whole string, so these rows also pin the exact wording of the
  // messages.
  struct Case {
    std::string_view key, value, error;  // error "" = accepted
  };
  // A list whose first item is no operator, such as ["GET", "name"], is accepted as a plain font
  // list. "get" with an object argument reads that object and not the feature, so it passes even
  // where feature data is refused. A zoom curve may sit at the root or beneath "let" and
  // "coalesce", but only once; under "case" or "+" zoom is refused. Inside an output of a
  // top-level curve, zoom may be used freely, as in ["*", ["zoom"], 2].
  const Case cases[] = {
      {"line-dasharray", "[]", ""},
      {"line-dasharray", "[1, 2, 3]", ""},
      {"text-font", R"(["foo", "bar"])", ""},
      {"text-font", R"(["GET", "name"])", ""},
      {"text-field", R"(["get", "name"])", ""},
      {"symbol-spacing", R"(["get", "x"])", "invalid: data expressions not supported"},
      {"symbol-spacing", R"(["number", ["get", "x", ["literal", {"x": 3}]]])", ""},
      {"line-width", R"(["+", ["zoom"], 1])",
       R"(invalid: "zoom" expression may only be used as input to a top-level "step" or "interpolate" expression.)"},
      {"line-width", R"(["interpolate", ["linear"], ["zoom"], 0, 1, 10, ["*", ["zoom"], 2]])", ""},
      {"line-width", R"(["case", true, ["step", ["zoom"], 0, 5, 1], 0])",
       R"(invalid: "zoom" expression may only be used as input to a top-level "step" or "interpolate" expression.)"},
      {"line-width", R"(["coalesce", ["step", ["zoom"], 0, 5, 1], 0])", ""},
      {"line-width", R"(["coalesce", ["step", ["zoom"], 0, 5, 1], ["step", ["zoom"], 0, 5, 1]])",
       R"(invalid: Only one zoom-based "step" or "interpolate" subexpression may be used in an expression.)"},
      // A root "coalesce" that mixes feature values with the curve is
      // itself value-typed, so the parser asserts or coerces it to the
      // place's type; that adaptation does not move the curve off the top.
      {"line-width", R"(["coalesce", ["get", "w"], ["step", ["zoom"], 1, 5, 2]])", ""},
      {"line-width", R"(["let", "a", 1, ["coalesce", ["get", "w"], ["step", ["zoom"], 1, 5, 2]]])", ""},
      {"text-field", R"(["coalesce", ["get", "name:de"], ["step", ["zoom"], ["get", "ref"], 10, ["get", "name"]]])", ""},
      {"fill-color", R"(["coalesce", ["get", "c"], ["interpolate", ["linear"], ["zoom"], 5, "red", 10, "blue"]])", ""},
      {"line-width", R"(["coalesce", ["get", "w"], ["step", ["zoom"], 1, 5, 2], ["step", ["zoom"], 0, 5, 1]])",
       R"(invalid: Only one zoom-based "step" or "interpolate" subexpression may be used in an expression.)"},
      // An assertion written in the style is an operator like any other.
      {"line-width", R"(["number", ["step", ["zoom"], 1, 5, 2]])",
       R"(invalid: "zoom" expression may only be used as input to a top-level "step" or "interpolate" expression.)"},
      // The data rule is checked before the zoom rule.
      {"symbol-spacing", R"(["+", ["zoom"], ["get", "x"]])", "invalid: data expressions not supported"},
      {"line-width", R"(["within", {}])", "unsupported: within expression"},
      {"line-width", R"("wide")",
       "invalid: expression: Expected number but found string instead."},
  };
  for (const auto& c : cases) {
    const PropertySpec spec = property_spec(c.key);
    // Both flags are computed from the same spec that is passed in, so each value is parsed under
    // the rules of its own key.
    auto parsed = parse_property_value(json(c.value), spec, is_interpolatable(spec), takes_tokens(spec));
    // Success is mapped to the empty string, so one comparison catches both a wrongly refused
    // value and a wrongly accepted one. `error()` is called only on failure.
    EXPECT_EQ(parsed ? "" : parsed.error().to_string(), c.error) << c.key << " = " << c.value;
  }
}

// A property read from one layer whose paint object is `paint`.
LayerProperty read(std::string_view key, std::string_view paint = "{}") {
  // `p` must be a named variable because `as_object()` points into it during the read. It is gone
  // once this function returns, so the returned property must not depend on the JSON any more.
  const orv_json::Value p = json(paint);
  auto property = read_layer_property("test", p.as_object(), nullptr, key);
  // An ASSERT macro cannot be used here, since it needs a function returning void. The streamed
  // message is evaluated only when the check fails, so `error()` is not called on a good result.
  EXPECT_TRUE(property) << property.error().to_string();
  // After a failure the caller gets an empty property and carries on; the failure has already been
  // recorded above.
  return property ? std::move(*property) : LayerProperty{};
}

// A feature with its evaluation context. `ctx` holds a pointer to the `feature` member of the same
// object, so do not copy or move a `Feature`: the new context would still point at the old object.
// A temporary such as `Feature(...).ctx` is fine inside a single expression, because it lives
// until that expression ends.
struct Feature {
  orv_piece_map::mvt::TileFeature feature;
  EvaluationContext ctx;
  explicit Feature(std::string_view properties = "{}") {
    // Kept in a variable so that the object outlives the loop below, which walks it through a
    // pointer.
    const orv_json::Value members = json(properties);
    for (const auto& [name, value] : *members.as_object()) feature.properties.emplace(name, json_to_value(value));
    ctx.feature = &feature;
  }
};

// Number-list properties have no fixed length, yet zoom and data curves of
// them (written as expressions or as legacy functions) load and blend item by
// item over the shorter list.
TEST(LayerProperty, CurvesOfNumberListsLoadAndBlend) {
  // `at_zoom_12` is the list expected at the one zoom and feature shared by all rows.
  struct Case {
    std::string_view key, value;
    std::vector<double> at_zoom_12;
  };
  // Every row lands halfway between its stops. Zoom 12 between 10 and 14 gives (12 - 10) / (14 -
  // 10) = 0.5, so 0.5 and 1 blend to 0.75. The row driven by "r" gets the same 0.5 from 5 between
  // 0 and 10. Blending [0, 0] with [2, 2, 2] gives [1, 1], as the third item has no partner.
  const Case cases[] = {
      {"text-offset", R"(["interpolate", ["linear"], ["zoom"], 10, ["literal", [0, 0.5]], 14, ["literal", [0, 1]]])",
       {0, 0.75}},
      {"text-offset", R"(["interpolate", ["linear"], ["zoom"], 10, ["get", "short"], 14, ["get", "long"]])", {1, 1}},
      {"icon-offset", R"({"stops": [[10, [0, -2]], [14, [0, -4]]]})", {0, -3}},
      {"text-offset", R"({"property": "r", "stops": [[0, [0, 0]], [10, [0, 2]]]})", {0, 1}},
      {"line-dasharray", R"({"stops": [[10, [2, 1]], [14, [4, 1]]]})", {3, 1}},
  };
  Feature f(R"({"r": 5, "short": [0, 0], "long": [2, 2, 2]})");
  f.ctx.zoom = 12;
  for (const auto& c : cases) {
    // Doubled braces are literal ones in fmt, so this yields an object with one member, the key
    // and its raw JSON value.
    const std::string paint = fmt::format(R"({{"{}": {}}})", c.key, c.value);
    // Exact comparison of doubles works here because halves and quarters have exact binary forms.
    // New rows should keep to such numbers.
    EXPECT_EQ(read(c.key, paint).evaluate_number_array(f.ctx), c.at_zoom_12) << c.key << " = " << c.value;
  }
}

TEST(LayerProperty, MissingKeysGiveTheirDefaults) {
  const Feature f;
  EXPECT_EQ(read("line-width").evaluate_number(f.ctx), 1);
  EXPECT_FALSE(read("line-width").is_non_default());
  const LayerProperty sort_key = read("symbol-sort-key");
  // Without a default the number accessor answers 0, so it cannot tell "not set" from a real 0.
  // `evaluate_value` can, as it returns an empty value.
  EXPECT_EQ(sort_key.evaluate_number(f.ctx), 0);
  EXPECT_EQ(sort_key.evaluate_value(f.ctx), ExprValue());
  EXPECT_FALSE(sort_key.is_non_default());
  EXPECT_EQ(read("text-font").evaluate_string_array(f.ctx),
            (std::vector<std::string>{"Open Sans Regular", "Arial Unicode MS Regular"}));
  EXPECT_EQ(read("text-offset").evaluate_number_array(f.ctx), (std::vector<double>{0, 0}));
  EXPECT_EQ(read("line-cap").evaluate_string(f.ctx), "butt");
  EXPECT_EQ(read("fill-antialias").evaluate_bool(f.ctx), true);
  EXPECT_EQ(read("icon-image").evaluate_image_name(f.ctx), std::nullopt);
  // The flag describes the loaded value, not what the key permits: "line-width" allows feature
  // data, but with nothing set it is the same for every feature.
  EXPECT_TRUE(read("line-width").feature_constant);
}

TEST(LayerProperty, AccessorsFallBackPerFeature) {
  // One loaded property is evaluated against several features in turn, so a value that does not
  // fit must affect only the feature that carries it.
  const LayerProperty width = read("line-width", R"({"line-width": ["get", "w"]})");
  EXPECT_FALSE(width.feature_constant);
  EXPECT_EQ(width.evaluate_number(Feature(R"({"w": 3})").ctx), 3);
  EXPECT_EQ(width.evaluate_number(Feature(R"({"w": "x"})").ctx), 1);  // a string: the default, not 0
  EXPECT_EQ(width.evaluate_number(Feature().ctx), 1);

  // A failing assertion gives the default for that feature only.
  const LayerProperty asserted = read("line-width", R"({"line-width": ["number", ["get", "w"]]})");
  EXPECT_EQ(asserted.evaluate_number(Feature(R"({"w": "x"})").ctx), 1);
  // Runs after the failing feature on the same object, which shows that the failure left nothing
  // behind.
  EXPECT_EQ(asserted.evaluate_number(Feature(R"({"w": 7})").ctx), 7);

  const LayerProperty fill = read("fill-color", R"({"fill-color": ["get", "c"]})");
  EXPECT_EQ(fill.evaluate_color(Feature(R"({"c": "red"})").ctx), (Color{1, 0, 0, 1}));
  // The string is present but names no colour, so the black default applies.
  EXPECT_EQ(fill.evaluate_color(Feature(R"({"c": "no colour"})").ctx), (Color{0, 0, 0, 1}));
  const LayerProperty outline = read("fill-outline-color", R"({"fill-outline-color": ["get", "c"]})");
  // The same bad string on a key without a default gives transparent black, which keeps it
  // distinct from the opaque black of "fill-color".
  EXPECT_EQ(outline.evaluate_color(Feature(R"({"c": "no colour"})").ctx), (Color{0, 0, 0, 0}));

  const LayerProperty fonts = read("text-font", R"({"text-font": ["get", "f"]})");
  EXPECT_EQ(fonts.evaluate_string_array(Feature(R"({"f": ["A"]})").ctx), (std::vector<std::string>{"A"}));
  EXPECT_EQ(fonts.evaluate_string_array(Feature(R"({"f": 5})").ctx),
            (std::vector<std::string>{"Open Sans Regular", "Arial Unicode MS Regular"}));

  const LayerProperty image = read("icon-image", R"({"icon-image": ["get", "i"]})");
  // An empty name counts as no image, not as an image whose name is empty.
  EXPECT_EQ(image.evaluate_image_name(Feature(R"({"i": ""})").ctx), std::nullopt);
  EXPECT_EQ(image.evaluate_image_name(Feature(R"({"i": "bus"})").ctx), "bus");
  // The "image" operator yields an image value rather than a string, and the accessor still
  // returns its plain name.
  const LayerProperty resolved = read("icon-image", R"({"icon-image": ["image", "shop"]})");
  EXPECT_EQ(resolved.evaluate_image_name(Feature().ctx), "shop");
}

// A property whose expression is the literal `value`: what a typed
// expression may hand the accessors, without the parser's adaptation.
LayerProperty literal(ExprValue value, ExprValue fallback = {}) {
  using orv_piece_map::expression::make_literal;
  using orv_piece_map::expression::PropertyExpression;
  // `value` is copied into the literal, not moved, because `type_of()` reads it in the same
  // argument list and the order in which arguments are evaluated is not fixed.
  return LayerProperty{PropertyExpression::make(make_literal(value.type_of(), "", value)), std::move(fallback), true};
}

TEST(LayerProperty, ArraysKeepItemsOfTheirKindOnly) {
  const Feature f;
  // Items of the wrong kind are dropped one by one and the rest keep their order, so this list
  // reads as [1, 2] for numbers and ["x"] for strings.
  const ExprValue mixed(ExprValue::Array{1.0, "x", 2.0});
  EXPECT_EQ(literal(mixed).evaluate_number_array(f.ctx), (std::vector<double>{1, 2}));
  EXPECT_EQ(literal(mixed).evaluate_string_array(f.ctx), (std::vector<std::string>{"x"}));
  // A value that is no array at all sends the accessor to the default, and the default is filtered
  // in the same way.
  EXPECT_EQ(literal(ExprValue("no array"), mixed).evaluate_number_array(f.ctx), (std::vector<double>{1, 2}));
  // Neither the value nor the empty default is an array, so the result is an empty list.
  EXPECT_EQ(literal(ExprValue(3.0)).evaluate_string_array(f.ctx), (std::vector<std::string>{}));
}

TEST(LayerProperty, LabelTexts) {
  const Feature f;
  const auto section = [](std::string text) {
    orv_piece_map::expression::FormattedSection s;
    s.text = std::move(text);
    return s;
  };
  // Numbers are written out as text and the sections of a formatted value are joined without a
  // separator. Booleans and colours have no label text and give an empty string.
  const std::pair<ExprValue, std::string_view> cases[] = {
      {ExprValue(3.0), "3"},
      {ExprValue(2.5), "2.5"},
      {ExprValue(1e16), "10000000000000000"},
      {ExprValue(true), ""},
      {ExprValue("Elm"), "Elm"},
      {ExprValue(ExprValue::Formatted{section("a"), section("b")}), "ab"},
      {ExprValue(Color{1, 0, 0, 1}), ""},
  };
  for (const auto& [value, text] : cases) {
    // The default is not looked at a second time.
    EXPECT_EQ(literal(value, ExprValue("fallback")).evaluate_text(f.ctx), text) << value.to_json();
  }
  // Repeats the joining of sections with a value that went through the parser instead of a
  // hand-built one.
  const LayerProperty formatted = read("text-field", R"({"text-field": ["format", "a", {}, "b", {}]})");
  EXPECT_EQ(formatted.evaluate_text(f.ctx), "ab");
}

TEST(LayerProperty, NumbersAsLabelText) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  // Numbers are written without an exponent, however large or small, and negative zero loses its
  // sign. Note the spelling: infinities are lower case, while "NaN" is mixed. Comparing text also
  // makes the NaN row possible, as NaN never equals itself.
  const std::pair<double, std::string_view> cases[] = {
      {3, "3"},       {-12, "-12"},    {-0.0, "0"},          {1.5, "1.5"},     {0.1, "0.1"},
      {1e15, "1000000000000000"},      {1e-7, "0.0000001"},  {inf, "inf"},     {-inf, "-inf"},
      {std::nan(""), "NaN"},           {1152921504606846976.0, "1152921504606846976"},
  };
  for (const auto& [x, text] : cases) EXPECT_EQ(label_number_text(x), text) << x;
}

TEST(LayerProperty, NonDefaultOnlyForValuesOtherThanTheDefaultLiteral) {
  EXPECT_TRUE(read("fill-outline-color", R"({"fill-outline-color": "red"})").is_non_default());
  EXPECT_FALSE(read("line-width", R"({"line-width": 1})").is_non_default());
  EXPECT_TRUE(read("line-width", R"({"line-width": 2})").is_non_default());
  // The comparison is by value, not by spelling: "#000" parses to the same opaque black as the
  // default.
  EXPECT_FALSE(read("fill-color", R"({"fill-color": "#000"})").is_non_default());
  // An expression that reads the feature counts as non-default, even though some features may end
  // up with the default width.
  EXPECT_TRUE(read("line-width", R"({"line-width": ["get", "w"]})").is_non_default());
}

TEST(LayerProperty, PaintWinsOverLayoutAndErrorsNameLayerAndKey) {
  const orv_json::Value paint = json(R"({"line-color": "red"})");
  const orv_json::Value layout = json(R"({"line-color": "blue", "line-cap": "round"})");
  auto color = read_layer_property("roads", paint.as_object(), layout.as_object(), "line-color");
  // ASSERT rather than EXPECT, because the next line dereferences the result.
  ASSERT_TRUE(color);
  EXPECT_EQ(color->evaluate_color(Feature().ctx), (Color{1, 0, 0, 1}));
  // "line-cap" is absent from the paint object, so the lookup goes on to the layout object.
  auto cap = read_layer_property("roads", paint.as_object(), layout.as_object(), "line-cap");
  ASSERT_TRUE(cap);
  EXPECT_EQ(cap->evaluate_string(Feature().ctx), "round");

  const orv_json::Value bad = json(R"({"symbol-spacing": ["get", "s"]})");
  // A null paint object is accepted and simply holds no keys.
  auto refused = read_layer_property("labels", nullptr, bad.as_object(), "symbol-spacing");
  ASSERT_FALSE(refused);
  // The parser's own message is kept whole at the end, behind the layer and the key, which is why
  // "invalid:" appears twice.
  EXPECT_EQ(refused.error().to_string(),
            "invalid: layer labels: symbol-spacing: invalid: data expressions not supported");
}

TEST(LayerProperty, ExtrusionPropertiesComeFromTheirOwnPaintKeys) {
  // Both keys are present with different colours, so red proves that the request for "fill-color"
  // was answered from "fill-extrusion-color".
  const orv_json::Value paint = json(R"({"fill-color": "blue", "fill-extrusion-color": "red"})");
  auto color = read_extrusion_property(paint.as_object(), "b", "fill-color");
  ASSERT_TRUE(color);
  EXPECT_EQ(color->evaluate_color(Feature().ctx), (Color{1, 0, 0, 1}));
  const orv_json::Value bad = json(R"({"fill-extrusion-opacity": "x"})");
  auto refused = read_extrusion_property(bad.as_object(), "b", "fill-opacity");
  ASSERT_FALSE(refused);
  // The message names the key that was asked for, "fill-opacity", not the one found in the JSON.
  // Only the prefix is checked, so the parser's wording may change. `detail()` starts at the
  // layer, without the leading "invalid:" that `to_string()` adds.
  EXPECT_TRUE(refused.error().detail().starts_with("layer b: fill-opacity: invalid: ")) << refused.error().detail();
}

}  // namespace
