/*
 * Rewrites the "text-field" of symbol layers in a style document so that labels prefer
 * "name:<language>" and fall back to the original value. The tests run localize_text_fields on a
 * parsed document, which it changes in place, and compare the result as JSON text. One test goes
 * on to parse the rewritten style and evaluate its labels against a feature. The last test covers
 * text_template_expression, which turns a "{key}" template into the kind of expression seen as the
 * fallback.
 */
#include <gtest/gtest.h>

#include "../expression/expr_support.hpp"
#include "orv/piece_map/expression/json_value.hpp"
#include "orv/piece_map/style/label_language.hpp"
#include "orv/piece_map/style/style.hpp"

namespace {

using namespace orv_piece_map::style;
using orv_piece_map::expression::json_value_text;
using orv_piece_map::expression::testing::json;

// The "layers" of `document` after the rewrite, as JSON text.
std::string localized(std::string_view layers, std::string_view language) {
  // `layers` is pasted in as raw JSON, so it has to be a complete value.
  orv_json::Value document = json(R"({"version": 8, "layers": )" + std::string(layers) + "}");
  localize_text_fields(document, language);
  return json_value_text(*document.find("layers"));
}

// Expected JSON takes the same parse and print route as the actual result, so spacing and line
// breaks in the literals do not matter.
std::string text(std::string_view json_text) { return json_value_text(json(json_text)); }

TEST(LocalizeTextFields, WrapsSymbolTextFields) {
  struct Case {
    std::string_view field, expected;
  };
  // A string is wrapped once it holds a "{", even an unclosed one as in "a {b", which then stays
  // literal text. "Main street" has nothing to look up and is left as it is, as are numbers and
  // "stops" objects. An expression array is wrapped whole, without changes inside it.
  const Case cases[] = {
      {R"("{name}")", R"(["coalesce", ["get", "name:de"], ["to-string", ["coalesce", ["get", "name"], ""]]])"},
      {R"("{name} - {ref}")",
       R"(["coalesce", ["get", "name:de"], ["concat", ["to-string", ["coalesce", ["get", "name"], ""]], " - ",
                                                       ["to-string", ["coalesce", ["get", "ref"], ""]]]])"},
      {R"(["get", "name"])", R"(["coalesce", ["get", "name:de"], ["get", "name"]])"},
      {R"("a {b")", R"(["coalesce", ["get", "name:de"], "a {b"])"},
      {R"("{}")", R"(["coalesce", ["get", "name:de"], ["to-string", ["coalesce", ["get", ""], ""]]])"},
      {R"("Main street")", R"("Main street")"},
      {"5", "5"},
      {R"({"stops": [[0, "{name}"]]})", R"({"stops": [[0, "{name}"]]})"},
  };
  for (const auto& c : cases) {
    const std::string layers = R"([{"type": "symbol", "layout": {"text-field": )" + std::string(c.field) + "}}]";
    // The blanks around the language are trimmed: the key is "name:de", not "name:  de\t".
    EXPECT_EQ(localized(layers, "  de\t"), text(R"([{"type": "symbol", "layout": {"text-field": )" +
                                                 std::string(c.expected) + "}}]"))
        << c.field;
  }
}

TEST(LocalizeTextFields, LeavesOtherShapesAlone) {
  // The type is matched with its exact case, the field counts only under "layout", and layers or
  // layouts that are not objects are passed over.
  const std::string_view untouched[] = {
      R"([{"type": "line", "layout": {"text-field": "{name}"}}])",
      R"([{"type": "Symbol", "layout": {"text-field": "{name}"}}])",
      R"([{"type": "symbol"}])",
      R"([{"type": "symbol", "layout": 5}])",
      R"([{"type": "symbol", "paint": {"text-field": "{name}"}}])",
      R"([5, "symbol"])",
  };
  for (std::string_view layers : untouched) EXPECT_EQ(localized(layers, "de"), text(layers)) << layers;
  const std::string_view symbol = R"([{"type": "symbol", "layout": {"text-field": "{name}"}}])";
  EXPECT_EQ(localized(symbol, ""), text(symbol));
  EXPECT_EQ(localized(symbol, " \u3000"), text(symbol));  // blank in Unicode terms

  // Here "layers" is an object instead of an array, and the document must come through unchanged.
  orv_json::Value not_a_style = json(R"({"layers": {"a": 1}})");
  localize_text_fields(not_a_style, "de");
  EXPECT_EQ(json_value_text(not_a_style), text(R"({"layers": {"a": 1}})"));
}

// The rewrite puts every text field under a "coalesce" with a feature
// lookup; a field that changes with the zoom must still load and label.
TEST(LocalizeTextFields, ZoomCurvesStillLoadAfterTheRewrite) {
  orv_json::Value document = json(R"({"version": 8, "sources": {}, "layers": [
    {"id": "towns", "type": "symbol",
     "layout": {"text-field": ["step", ["zoom"], ["get", "ref"], 10, ["get", "name"]]}}]})");
  localize_text_fields(document, "de");
  auto style = parse_style(document);
  ASSERT_TRUE(style) << style.error().to_string();
  // The pointer is null when the layer is of another kind, hence the check before it is used.
  const auto* symbol = style->layers[0].kind.get<SymbolProperties>();
  ASSERT_NE(symbol, nullptr);
  orv_piece_map::mvt::TileFeature feature;
  feature.properties.emplace("ref", orv_piece_map::expression::ExprValue("B 9"));
  feature.properties.emplace("name", orv_piece_map::expression::ExprValue("Bonn"));
  orv_piece_map::expression::EvaluationContext ctx;
  // The context points at the feature, so the "name:de" added further down is seen without setting
  // it again.
  ctx.feature = &feature;
  // Without "name:de" the "coalesce" falls through to the step: 8 is below the stop at 10 and
  // gives "ref", 12 is above it and gives "name".
  ctx.zoom = 8;
  EXPECT_EQ(symbol->text_field.evaluate_text(ctx), "B 9");
  ctx.zoom = 12;
  EXPECT_EQ(symbol->text_field.evaluate_text(ctx), "Bonn");
  feature.properties.emplace("name:de", orv_piece_map::expression::ExprValue("Bonn (de)"));
  EXPECT_EQ(symbol->text_field.evaluate_text(ctx), "Bonn (de)");
}

// The rewrite does not recognise its own output, so a second call on the same document nests
// another lookup around the first.
TEST(LocalizeTextFields, RunningTwiceWrapsTwice) {
  orv_json::Value document = json(R"({"layers": [{"type": "symbol", "layout": {"text-field": ["get", "n"]}}]})");
  localize_text_fields(document, "fr");
  localize_text_fields(document, "fr");
  EXPECT_EQ(json_value_text(document),
            text(R"({"layers": [{"type": "symbol", "layout": {"text-field":
                 ["coalesce", ["get", "name:fr"], ["coalesce", ["get", "name:fr"], ["get", "n"]]]}}]})"));
}

TEST(TextTemplateExpression, SplitsTemplates) {
  // A lone part stands by itself, and "concat" appears only from two parts on. A key runs from the
  // first "{" to the next "}", so "{{a}" asks for the key "{a". An unclosed "{" at the end stays
  // text. The inner "coalesce" supplies "" for a missing property.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", R"("")"},
      {"plain", R"("plain")"},
      {"{a}", R"(["to-string", ["coalesce", ["get", "a"], ""]])"},
      {"x{a}y", R"(["concat", "x", ["to-string", ["coalesce", ["get", "a"], ""]], "y"])"},
      {"{{a}", R"(["to-string", ["coalesce", ["get", "{a"], ""]])"},
      {"{a} {", R"(["concat", ["to-string", ["coalesce", ["get", "a"], ""]], " {"])"},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(json_value_text(text_template_expression(input)), text(expected)) << input;
  }
}

}  // namespace
