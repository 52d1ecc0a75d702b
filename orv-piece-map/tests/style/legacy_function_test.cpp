/*
 * Converts legacy style functions and token strings into expression arrays and compares them with
 * the expected arrays as JSON text. The table cases run through one parameterised test: a helper
 * looks up the property's spec by key, converts the function and returns either the expression or
 * the error message as a string. Because the expected text is parsed and written by the same
 * writer, its spacing and line breaks play no part. Separate tests build large functions to check
 * running time and the document budget, and the last one sends functions through the property
 * parser and evaluates them against a zoom and a feature.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "../expression/expr_support.hpp"
#include "orv/piece_map/expression/json_value.hpp"
#include "orv/piece_map/expression/parser.hpp"
#include "orv/piece_map/style/legacy_function.hpp"
#include "orv/piece_map/style/property_value.hpp"

namespace {

using namespace orv_piece_map::style;
using orv_piece_map::expression::json_value_text;
using orv_piece_map::expression::testing::json;

// The converted expression as JSON text, or "error: " and the message.
std::string converted(std::string_view function, std::string_view key) {
  // The spec steers the whole conversion. With the same untyped stops, "line-width" gives an
  // "interpolate" and "line-cap" a "step", and where the function has no "default" the spec's own
  // one is written as the fallback.
  const PropertySpec spec = property_spec(key);
  // as_object() is dereferenced unchecked, so a case's function text has to be a JSON object.
  auto result = convert_function(*json(function).as_object(), spec, is_interpolatable(spec), takes_tokens(spec));
  // detail() is the bare message. to_string(), which other tests here compare, puts "invalid: " in
  // front of it.
  if (!result) return "error: " + result.error().detail();
  return json_value_text(*result);
}

// Expected JSON in the written form of the results; "error: ..." as it is.
std::string text_of(std::string_view expected) {
  if (expected.starts_with("error: ")) return std::string(expected);
  // Expected arrays may be spread over several lines in raw strings, so they are parsed and
  // written again before the comparison.
  return json_value_text(json(expected));
}

// The members are views, and GoogleTest keeps the cases until the tests run. The text behind them
// must live that long, which string literals do; a std::string built on the spot would not.
struct Case {
  std::string_view function;
  std::string_view key;  // picks the property type and default
  std::string_view expected;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failing case would be shown as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.function << " for " << c.key; }

// Holds no state; it just ties the parameter type to the instantiations below. Their prefixes,
// such as "ZoomFunctions/", keep these cases apart from the plain tests that use the same suite
// name.
class ConvertFunction : public ::testing::TestWithParam<Case> {};

TEST_P(ConvertFunction, GivesTheExpectedExpression) {
  const Case& c = GetParam();
  EXPECT_EQ(converted(c.function, c.key), text_of(c.expected)) << c.function << " for " << c.key;
}

// A step leaves out its first input: stops 0 and 10 with outputs 1 and 5 become 1, 10, 5. With a
// single stop the output is written twice, once as the base value and once after an input of 0, so
// that the step still has a pair. A base of 1 or 1.0 counts as linear. A stop that is no pair, the
// 7 below, is carried over as a null input and a null literal instead of failing the conversion.
INSTANTIATE_TEST_SUITE_P(
    ZoomFunctions, ConvertFunction,
    ::testing::Values(
        Case{R"({"stops": [[0, 1], [10, 5]]})", "line-width", R"(["interpolate", ["linear"], ["zoom"], 0, 1, 10, 5])"},
        Case{R"({"stops": [[0, 1], [10, 5]], "base": 2})", "line-width",
             R"(["interpolate", ["exponential", 2], ["zoom"], 0, 1, 10, 5])"},
        Case{R"({"stops": [[0, 1], [10, 5]], "base": 1.0})", "line-width",
             R"(["interpolate", ["linear"], ["zoom"], 0, 1, 10, 5])"},
        Case{R"({"stops": [[0, 1], [10, 5]]})", "line-cap", R"(["step", ["zoom"], 1, 10, 5])"},
        Case{R"({"stops": [[0, "a"]]})", "line-cap", R"(["step", ["zoom"], "a", 0, "a"])"},
        // Repeated inputs keep their first output, also when written 5.0.
        Case{R"({"stops": [[5, 1], [5, 2], [8, 3]], "type": "exponential"})", "line-width",
             R"(["interpolate", ["linear"], ["zoom"], 5, 1, 8, 3])"},
        Case{R"({"stops": [[5, 1], [5.0, 2], [8, 3]]})", "line-width",
             R"(["interpolate", ["linear"], ["zoom"], 5, 1, 8, 3])"},
        Case{R"({"stops": [[0, "red"], [10, "blue"]], "colorSpace": "lab"})", "fill-color",
             R"(["interpolate-lab", ["linear"], ["zoom"], 0, "red", 10, "blue"])"},
        Case{R"({"stops": [[0, "red"], [10, "blue"]], "colorSpace": "rgb"})", "fill-color",
             R"(["interpolate", ["linear"], ["zoom"], 0, "red", 10, "blue"])"},
        // Token texts in a zoom function of a label property.
        Case{R"({"stops": [[0, "{name}"], [5, "{a} {b}"]]})", "text-field",
             R"(["step", ["zoom"], ["to-string", ["get", "name"]], 5, ["concat", ["get", "a"], " ", ["get", "b"]]])"},
        Case{R"({"stops": [[0, [1, 2]], 7]})", "line-dasharray",
             R"(["interpolate", ["linear"], ["zoom"], 0, ["literal", [1, 2]], null, ["literal", null]])"},
        Case{R"({"stops": [[0, 1]], "type": "categorical"})", "line-width",
             R"(error: Unknown zoom function type "categorical")"}));

// With a "default", a curve is wrapped in a type test, so a feature whose property is no number
// gets the default; without one the bare "number" assertion stands. Categorical stops end in the
// function's default or else the property's: 1 for "line-width", "" for "icon-image", null for
// "symbol-sort-key". Tokens are left alone here, so "{x}" stays plain text, unlike in a zoom
// function.
INSTANTIATE_TEST_SUITE_P(
    PropertyFunctions, ConvertFunction,
    ::testing::Values(
        Case{R"({"property": "rank", "stops": [[1, "a"], [2, "b"]], "type": "categorical", "default": "z"})",
             "text-field", R"(["match", ["get", "rank"], 1, "a", 2, "b", "z"])"},
        Case{R"({"property": "on", "type": "categorical", "stops": [[true, 1], [false, 0]]})", "line-width",
             R"(["case", ["==", ["get", "on"], true], 1, ["==", ["get", "on"], false], 0, 1])"},
        // Numbers "match" cannot take as labels are tested one by one; other lists stay a "match".
        Case{R"({"property": "w", "type": "categorical", "stops": [[1.5, 1], [2, 2], [1152921504606846976, 3]]})",
             "line-width",
             R"(["case", ["==", ["get", "w"], 1.5], 1, ["==", ["get", "w"], 2], 2,
                 ["==", ["get", "w"], 1152921504606846976], 3, 1])"},
        Case{R"({"property": "w", "type": "categorical", "stops": [[1.5, 1], ["a", 2]]})", "line-width",
             R"(["match", ["get", "w"], 1.5, 1, "a", 2, 1])"},
        Case{R"({"property": "kind", "type": "categorical", "stops": [["a", "x.png"]]})", "icon-image",
             R"(["match", ["get", "kind"], "a", "x.png", ""])"},
        Case{R"({"property": "kind", "type": "categorical", "stops": [["a", 1]]})", "symbol-sort-key",
             R"(["match", ["get", "kind"], "a", 1, null])"},
        Case{R"({"property": "h", "stops": [[0, 0], [100, 10]], "default": 3})", "line-width",
             R"(["case", ["==", ["typeof", ["get", "h"]], "number"],
                 ["interpolate", ["linear"], ["number", ["get", "h"]], 0, 0, 100, 10], 3])"},
        Case{R"({"property": "h", "stops": [[0, "a"], [100, "b"]]})", "line-cap",
             R"(["step", ["number", ["get", "h"]], "a", 100, "b"])"},
        Case{R"({"property": "h", "stops": [[0, "{x}"]]})", "text-field",
             R"(["step", ["number", ["get", "h"]], "{x}", 0, "{x}"])"},
        Case{R"({"property": "h", "type": "identity", "stops": [[0, 1]]})", "line-width",
             "error: Unknown property function type identity"}));

// The stops are sorted into groups by zoom, each group becomes a property function of its own, and
// a curve over the zoom takes those as outputs. The property's default therefore appears once per
// inner function, and twice for the single "line-cap" zoom, whose step repeats its output.
INSTANTIATE_TEST_SUITE_P(
    ZoomAndPropertyFunctions, ConvertFunction,
    ::testing::Values(
        Case{R"({"stops": [[{"zoom": 0, "value": 1}, 2], [{"zoom": 0, "value": 5}, 3], [{"zoom": 10, "value": 1}, 4]],
                 "property": "p"})",
             "line-width",
             R"(["interpolate", ["linear"], ["zoom"],
                 0, ["interpolate", ["linear"], ["number", ["get", "p"]], 1, 2, 5, 3],
                 10, ["interpolate", ["linear"], ["number", ["get", "p"]], 1, 4]])"},
        // Zooms 0 and 0.0 are one group; the colour space reaches only the zoom curve.
        Case{R"({"stops": [[{"zoom": 0, "value": 1}, "red"], [{"zoom": 0.0, "value": 2}, "blue"]],
                 "property": "p", "colorSpace": "hcl"})",
             "fill-color",
             R"(["interpolate-hcl", ["linear"], ["zoom"],
                 0, ["interpolate", ["linear"], ["number", ["get", "p"]], 1, "red", 2, "blue"]])"},
        // A zoom seen again later joins its first group; -0 and 0e5 are zoom 0.
        Case{R"({"stops": [[{"zoom": 0, "value": 1}, 2], [{"zoom": 10, "value": 1}, 4], [{"zoom": -0, "value": 5}, 3],
                           [{"zoom": 0e5, "value": 7}, 6]],
                 "property": "p"})",
             "line-width",
             R"(["interpolate", ["linear"], ["zoom"],
                 0, ["interpolate", ["linear"], ["number", ["get", "p"]], 1, 2, 5, 3, 7, 6],
                 10, ["interpolate", ["linear"], ["number", ["get", "p"]], 1, 4]])"},
        // Zooms of other types group by value too (and are refused by the parser later).
        Case{R"({"stops": [[{"zoom": [1, "a"], "value": 1}, 2], [{"zoom": [1.0, "a"], "value": 3}, 4],
                           [{"zoom": {"a": 1}, "value": 1}, 5], [{"zoom": [1, "a", 1], "value": 1}, 6]],
                 "property": "p"})",
             "line-width",
             R"(["interpolate", ["linear"], ["zoom"],
                 [1, "a"], ["interpolate", ["linear"], ["number", ["get", "p"]], 1, 2, 3, 4],
                 {"a": 1}, ["interpolate", ["linear"], ["number", ["get", "p"]], 1, 5],
                 [1, "a", 1], ["interpolate", ["linear"], ["number", ["get", "p"]], 1, 6]])"},
        Case{R"({"stops": [[{"zoom": 0, "value": "a"}, "x"]], "property": "p", "type": "categorical"})", "line-cap",
             R"(["step", ["zoom"], ["match", ["get", "p"], "a", "x", "butt"], 0,
                 ["match", ["get", "p"], "a", "x", "butt"]])"},
        Case{R"({"stops": [[{"zoom": 0, "value": 1}, 2]], "property": "p", "type": "nope"})", "line-width",
             "error: Unknown property function type nope"}));

// A function without stops passes the property's value through. With no default "line-width" gets
// a bare "get"; with one, the getter is wrapped in a form that fits the property type and can fall
// back: "number", "to-color", "string", "array", or for an enumeration a "match" over the
// permitted words.
INSTANTIATE_TEST_SUITE_P(
    IdentityFunctions, ConvertFunction,
    ::testing::Values(Case{R"({"property": "name"})", "line-width", R"(["get", "name"])"},
                      Case{R"({"property": "name", "default": 4})", "line-width",
                           R"(["number", ["get", "name"], 4])"},
                      Case{R"({"property": "name", "default": "red"})", "fill-color",
                           R"(["to-color", ["get", "name"], "red"])"},
                      Case{R"({"property": "cap", "default": "round"})", "line-cap",
                           R"(["match", ["get", "cap"], ["butt", "round", "square"], ["get", "cap"], "round"])"},
                      Case{R"({"property": "d", "default": [2, 1]})", "line-dasharray",
                           R"(["array", "number", null, ["get", "d"], ["literal", [2, 1]]])"},
                      Case{R"({"default": 1})", "visibility", R"(["value", ["get", null], 1])"},
                      // Formatted text and images are read from a string,
                      // which the parser adapts as it does for tokens.
                      Case{R"({"property": "name", "default": "x"})", "text-field",
                           R"(["string", ["get", "name"], "x"])"},
                      Case{R"({"property": "kind", "default": "dot"})", "icon-image",
                           R"(["string", ["get", "kind"], "dot"])"}));

// Each stop's zoom was looked for among all groups so far: a style with tens
// of thousands of zooms took minutes to read.
TEST(ConvertFunction, ManyZoomGroupsAreFormedInOnePass) {
  // Each stop has a zoom of its own, so comparing it with all earlier groups would take about 1.25
  // billion comparisons (50,000 * 49,999 / 2).
  constexpr int kZooms = 50'000;
  std::string stops;
  // Doubled braces are fmt's escape for single ones. The first stop gets no comma in front, since
  // z is 0 there.
  for (int z = 0; z < kZooms; ++z) stops += fmt::format(R"({}[{{"zoom": {}, "value": 1}}, 2])", z ? "," : "", z);
  const std::string function = R"({"property": "p", "stops": [)" + stops + "]}";
  const PropertySpec spec = property_spec("line-width");
  auto result = convert_function(*json(function).as_object(), spec, true, false);
  ASSERT_TRUE(result);
  ASSERT_TRUE(result->as_array());
  // Each zoom adds an input and an output, so the size is 3 + 100,000 = 100,003. A lost or merged
  // group would make it smaller by two. The 3u keeps the comparison with size() unsigned.
  EXPECT_EQ(result->as_array()->size(), 3u + 2 * kZooms);  // operator, curve type, input, then the stops
}

// The case form writes the getter once per stop, and a zoom-and-property
// function the default once per zoom: a 64 KiB property or default over
// two thousand stops would build 128 MiB from a document of 200 KiB. What a
// conversion writes counts against the document's budget, so such a
// function is refused before it is built; a short one still converts.
TEST(ConvertFunction, CopiesOfThePropertyAndDefaultCountAgainstTheDocumentBudget) {
  const std::string long_text = "\"" + std::string(64 * 1024, 'p') + "\"";
  std::string categorical, zooms;
  for (int i = 0; i < 2000; ++i) {
    // The ".5" matters: labels that are all numbers but not whole take the "case" form, which
    // repeats the getter for every stop. Whole labels would become one "match" with a single
    // getter, and the long property name would be written once.
    categorical += fmt::format("{}[{}.5, 1]", i ? "," : "", i);
    // Distinct zooms put each stop in a group of its own, so the default is copied 2000 times.
    zooms += fmt::format(R"({}[{{"zoom": {}, "value": 1}}, 2])", i ? "," : "", i);
  }
  // Hides the outer Case inside this test. It owns its text, because these functions are put
  // together at run time.
  struct Case {
    std::string function;
    bool converts;
  };
  // Each refused function has a twin with the same stops and a short property or default that must
  // convert. This shows that the copies use up the budget and not the number of stops.
  const Case cases[] = {
      {R"({"type": "categorical", "property": )" + long_text + R"(, "stops": [)" + categorical + "]}", false},
      {R"({"type": "categorical", "property": "p", "stops": [)" + categorical + "]}", true},
      {R"({"property": "p", "default": )" + long_text + R"(, "stops": [)" + zooms + "]}", false},
      {R"({"property": "p", "default": 3, "stops": [)" + zooms + "]}", true},
  };
  const PropertySpec spec = property_spec("line-width");
  for (const Case& c : cases) {
    // Made anew for every case, so that what one conversion has used does not count against the
    // next. It is not passed to convert_function; being alive during the call is what makes it
    // apply.
    const orv_piece_map::expression::DocumentParseBudget budget;
    const auto result = convert_function(*json(c.function).as_object(), spec, true, false);
    // The function text can be over 64 KiB long, so a failure shows just its first 80 characters.
    EXPECT_EQ(result.has_value(), c.converts) << c.function.substr(0, 80);
    if (!c.converts && !result) {
      EXPECT_EQ(result.error().to_string(), "invalid: expression: Expression is too complex.");
    }
  }
}

TEST(ConvertFunction, IdentityOfAStringPropertyAssertsAString) {
  // A spec built by hand, of kind String. Unlike "line-width", which gives a bare "get" when an
  // identity function has no default, a string property still has its getter wrapped in "string".
  PropertySpec spec{orv_piece_map::expression::ExprType::Kind::String, std::nullopt, true};
  auto result = convert_function(*json(R"({"property": "name"})").as_object(), spec, false, false);
  ASSERT_TRUE(result);
  EXPECT_EQ(json_value_text(*result), text_of(R"(["string", ["get", "name"]])"));
}

TEST(ConvertTokenString, SplitsTokensAndKeepsTextsWithoutThem) {
  // A lone token needs "to-string" to become text, while tokens inside "concat" are written as
  // bare getters. Empty braces and an unclosed brace are ordinary text. In "{{x}" the token starts
  // at the inner brace and the outer one is kept as text.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"{name}", R"(["to-string", ["get", "name"]])"},
      {"Hi {name}!", R"(["concat", "Hi ", ["get", "name"], "!"])"},
      {"{a}{b}", R"(["concat", ["get", "a"], ["get", "b"]])"},
      {"{}", R"("{}")"},
      {"a{b", R"("a{b")"},
      {"{{x}", R"(["concat", "{", ["get", "x"]])"},
      {"plain", R"("plain")"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(json_value_text(convert_token_string(text)), text_of(expected)) << text;
  }
}

// Converted functions must also parse: the conversion's output is only
// useful when the expression parser accepts it.
TEST(ParsePropertyValue, LegacyFunctionsParseAndEvaluate) {
  const PropertySpec width = property_spec("line-width");
  auto zoom = parse_property_value(json(R"({"stops": [[0, 1], [10, 5]]})"), width, true, false);
  ASSERT_TRUE(zoom) << zoom.error().to_string();
  orv_piece_map::expression::EvaluationContext ctx;
  // Zoom 5 is halfway between the stops at 0 and 10, so the width is 1 + 0.5 * (5 - 1) = 3.
  ctx.zoom = 5;
  EXPECT_EQ(*zoom->evaluate(ctx), orv_piece_map::expression::ExprValue(3.0));

  const PropertySpec cap = property_spec("line-cap");
  // Not interpolatable, so this becomes a step from a single stop, which the parser must accept
  // with its repeated output.
  auto single = parse_property_value(json(R"({"stops": [[0, "round"]]})"), cap, false, false);
  ASSERT_TRUE(single) << single.error().to_string();
  EXPECT_EQ(*single->evaluate(ctx), orv_piece_map::expression::ExprValue("round"));

  // 5 and 5.0 are the same input. Were both written, the inputs would not ascend strictly, so the
  // second has to be dropped for the result to parse.
  auto twins = parse_property_value(json(R"({"stops": [[5, 1], [5.0, 2], [8, 3]]})"), width, true, false);
  EXPECT_TRUE(twins) << twins.error().to_string();

  // A categorical function at fractional stops is valid and must not take the style down.
  auto fractional = parse_property_value(
      json(R"({"property": "w", "type": "categorical", "stops": [[0.5, 4], [1.5, 6]]})"), width, true, false);
  ASSERT_TRUE(fractional) << fractional.error().to_string();
  orv_piece_map::mvt::TileFeature feature;
  // 1.5 equals the second label, so its output 6 is expected and not the property's default.
  feature.properties.emplace("w", orv_piece_map::expression::ExprValue(1.5));
  // The context keeps a plain pointer, so the feature must outlive each evaluation that uses it.
  // The pointer is cleared again afterwards.
  ctx.feature = &feature;
  EXPECT_EQ(*fractional->evaluate(ctx), orv_piece_map::expression::ExprValue(6.0));
  ctx.feature = nullptr;

  // An identity function with a default on formatted text or an image
  // gives the feature's text, or the default where it has none.
  for (const char* key : {"text-field", "icon-image"}) {
    const PropertySpec spec = property_spec(key);
    auto named = parse_property_value(json(R"({"property": "name", "default": "none"})"), spec,
                                      is_interpolatable(spec), takes_tokens(spec));
    ASSERT_TRUE(named) << key << ": " << named.error().to_string();
    orv_piece_map::mvt::TileFeature with_name;
    with_name.properties.emplace("name", orv_piece_map::expression::ExprValue("Kyoto"));
    // In this list &feature still means the outer feature, which has "w" but no "name" and so must
    // give the default "none". Inside the loop the name stands for the current pointer.
    for (const auto& [feature, text] : {std::pair{&with_name, "Kyoto"}, std::pair{&feature, "none"}}) {
      ctx.feature = feature;
      auto value = named->evaluate(ctx);
      ASSERT_TRUE(value) << key;
      EXPECT_EQ(value->to_text_or_null(), text) << key;
    }
  }
  ctx.feature = nullptr;

  // "identity" is refused for a function that has stops and reads the zoom; it is no curve type.
  auto bad = parse_property_value(json(R"({"stops": [[0, 1]], "type": "identity"})"), width, true, false);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().to_string(), "invalid: Unknown zoom function type \"identity\"");
}

}  // namespace
