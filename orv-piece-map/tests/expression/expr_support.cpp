/*
 * Takes test expressions from JSON text through parsing and evaluation and back to text, so tests
 * compare plain strings. Each helper reads its text through json(), which records malformed JSON
 * as a test failure and still returns a value. eval_text labels a failure by stage: "parse: "
 * before evaluation, "error: " during it.
 */
#include "expr_support.hpp"

#include <gtest/gtest.h>

#include "orv/json/parse.hpp"
#include "orv/piece_map/expression/json_value.hpp"
#include "orv/piece_map/expression/parser.hpp"

namespace orv_piece_map::expression::testing {

orv_json::Value json(std::string_view text) {
  auto v = orv_json::parse(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v ? *v : orv_json::Value();
}

PropertyExpression parse_ok(std::string_view text, std::optional<ExprType> expected) {
  auto parsed = parse_expression(json(text), expected);
  if (!parsed) {
    ADD_FAILURE() << text << ": " << parsed.error().to_string();
    // ADD_FAILURE does not end the function, so a null literal is returned for the caller to go on
    // with.
    return PropertyExpression::make(make_literal(ExprType(), "", Null{}));
  }
  return std::move(*parsed);
}

std::string parse_error(std::string_view text, std::optional<ExprType> expected) {
  auto parsed = parse_expression(json(text), expected);
  return parsed ? "" : parsed.error().to_string();
}

std::string eval_text(std::string_view text, Input input, std::optional<ExprType> expected) {
  auto parsed = parse_expression(json(text), expected);
  if (!parsed) return "parse: " + parsed.error().to_string();
  mvt::TileFeature feature;
  EvaluationContext ctx;
  ctx.zoom = input.zoom;
  if (!input.properties.empty()) {
    // Held in a named local so that the object being looped over outlives the loop.
    const orv_json::Value properties = json(input.properties);
    for (const auto& [name, value] : *properties.as_object())
      feature.properties.emplace(name, json_to_value(value));
    ctx.feature = &feature;
  }
  EvalResult v = evaluate(*parsed->expression, ctx);
  if (!v) return "error: " + v.error().to_string();
  return json_value_text(to_json_value(*v));
}

}  // namespace orv_piece_map::expression::testing
