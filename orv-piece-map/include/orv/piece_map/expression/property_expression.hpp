#pragma once
// The door between style properties and the expression language: the
// top-level parse with its error rendering, the constancy flags renderers use
// to evaluate once per tile instead of once per feature, and the rule that
// "zoom" may only feed one top-level curve.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "orv/json/value.hpp"
#include "orv/piece_map/expression/evaluate.hpp"
#include "orv/piece_map/expression/expr.hpp"
#include "orv/piece_map/map_error.hpp"

namespace orv_piece_map::expression {

struct PropertyExpression {
  ExprPtr expression;
  std::optional<ExprValue> default_value;  // returned instead of an evaluation error
  bool feature_constant = true;            // reads no feature data
  bool zoom_constant = true;               // does not read the zoom

  // Computes the flags; no default.
  static PropertyExpression make(ExprPtr expression);

  // The value, the default on an evaluation error, or
  // MapError::Invalid("expression{key}: {message}").
  std::expected<ExprValue, MapError> evaluate(const EvaluationContext& ctx) const;
};

// Parses `json` for a place whose type is `expected` (none: any type).
// A string place coerces ("to-string"), every other place asserts; an enum
// is parsed as a string. Errors: Unsupported with the first unsupported
// operator's message, else Invalid with every error as
// "expression{key}: {message}" joined by "; ".
std::expected<PropertyExpression, MapError> parse_expression(const orv_json::Value& json,
                                                             const std::optional<ExprType>& expected);

// True for every name the parser treats as an operator: the core names, the
// refused ones and the compound table. Other arrays are literal arrays.
bool is_expression_name(std::string_view name);

// The one zoom "step"/"interpolate" of an expression that may use the zoom:
// at the root, as a "let" body or as a root "coalesce" argument. A null
// pointer when there is none; an error text when a curve sits elsewhere or
// there are two.
std::expected<const Expr*, std::string> find_zoom_curve(const Expr& e);

inline constexpr std::string_view kZoomOnlyInCurve =
    "\"zoom\" expression may only be used as input to a top-level \"step\" or \"interpolate\" expression.";
inline constexpr std::string_view kOneZoomCurve =
    "Only one zoom-based \"step\" or \"interpolate\" subexpression may be used in an expression.";

}  // namespace orv_piece_map::expression
