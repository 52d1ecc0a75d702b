#pragma once
// Shorthands for the expression tests: parse JSON text, evaluate it against
// a feature given as JSON, and compare results as JSON text.

#include <optional>
#include <string>
#include <string_view>

#include "orv/piece_map/expression/property_expression.hpp"

namespace orv_piece_map::expression::testing {

// The parsed expression; fails the test on a parse error.
PropertyExpression parse_ok(std::string_view json, std::optional<ExprType> expected = std::nullopt);
// The parse error text ("invalid: ..."), or "" when the parse succeeds.
std::string parse_error(std::string_view json, std::optional<ExprType> expected = std::nullopt);

struct Input {
  std::string_view properties = "";  // JSON object; "" means no feature
  double zoom = 0;
};

// The result as JSON text, or "error: expression[key]: message", or
// "parse: ..." when the expression does not parse.
std::string eval_text(std::string_view json, Input input = {},
                      std::optional<ExprType> expected = std::nullopt);

orv_json::Value json(std::string_view text);

}  // namespace orv_piece_map::expression::testing
