#include "orv/piece_map/expression/property_expression.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <array>

#include "orv/piece_map/expression/compound.hpp"
#include "orv/piece_map/expression/list_ops.hpp"
#include "orv/piece_map/expression/parser.hpp"

namespace orv_piece_map::expression {

namespace {

using K = ExprType::Kind;

constexpr std::array<std::string_view, 44> kNames = {
    "literal", "array", "boolean", "number", "string", "object", "to-boolean", "to-color", "to-number",
    "to-string", "==", "!=", "<", ">", "<=", ">=", "at", "in", "index-of", "slice", "length", "let", "var",
    "case", "coalesce", "match", "step", "interpolate", "interpolate-hcl", "interpolate-lab", "collator",
    "number-format", "format", "image", "global-state", "semiliteral",
    // Recognised, then refused by the parser as unsupported.
    "within", "distance", "elevation", "accumulated", "line-progress", "heatmap-density",
    "resolved-locale", "is-supported-script"};

bool is_curve(const Expr& e) {
  if (const auto* s = e.as<node::Step>()) return is_zoom_node(*s->input);
  if (const auto* i = e.as<node::Interpolate>()) return is_zoom_node(*i->input);
  return false;
}

// The parser's own assertion or coercion of a node to its place's type: it
// keeps the wrapped node's key, which a written "number" or "to-string"
// never shares with its arguments.
bool is_adaptation(const Expr& e) {
  const std::vector<ExprPtr>* args = nullptr;
  if (const auto* a = e.as<node::Assertion>()) args = &a->args;
  else if (const auto* c = e.as<node::Coercion>()) args = &c->args;
  return args && args->size() == 1 && (*args)[0]->key == e.key;
}

// None, a curve or an error text.
using CurveSearch = std::variant<std::monostate, const Expr*, std::string>;

CurveSearch search(const Expr& e) {
  // Each child is searched once and its answer reused below: searching a
  // "let" body or a "coalesce" argument again would double the work at
  // every nested level.
  const std::vector<const Expr*> children = e.children();
  std::vector<CurveSearch> found;
  found.reserve(children.size());
  for (const Expr* child : children) found.push_back(search(*child));

  CurveSearch r;
  if (e.as<node::Let>()) {
    r = found.back();  // the body is the last child
    if (std::holds_alternative<std::string>(r)) return r;
  } else if (is_adaptation(e)) {
    // Stands where the wrapped node stood: a root "coalesce" of a feature
    // value and a curve (as the label language rewrite makes) is value-typed
    // and so wrapped, yet its curve is still top-level.
    r = found.front();
    if (std::holds_alternative<std::string>(r)) return r;
  } else if (e.as<node::Coalesce>()) {
    for (const CurveSearch& a : found) {
      if (std::holds_alternative<std::string>(a)) return a;
      if (std::holds_alternative<const Expr*>(a)) {
        r = a;
        break;
      }
    }
  } else if (is_curve(e)) {
    r = &e;
  }
  for (CurveSearch& c : found) {
    if (std::holds_alternative<std::string>(c)) {
      r = std::move(c);
    } else if (const auto* curve = std::get_if<const Expr*>(&c)) {
      if (std::holds_alternative<std::monostate>(r)) {
        r = std::string(kZoomOnlyInCurve);
      } else if (std::holds_alternative<std::string>(r) || std::get<const Expr*>(r) != *curve) {
        r = std::string(kOneZoomCurve);
      }
    }
  }
  return r;
}

}  // namespace

PropertyExpression PropertyExpression::make(ExprPtr expression) {
  PropertyExpression p;
  const auto children = expression->children();
  p.feature_constant = !is_feature_node(*expression) && !expr_uses_feature(children);
  p.zoom_constant = !is_zoom_node(*expression) && !expr_uses_zoom(children);
  p.expression = std::move(expression);
  return p;
}

std::expected<ExprValue, MapError> PropertyExpression::evaluate(const EvaluationContext& ctx) const {
  EvalResult v = expression::evaluate(*expression, ctx);
  if (v) return std::move(*v);
  if (default_value) return *default_value;
  return std::unexpected(MapError::invalid(v.error().to_string()));
}

std::expected<PropertyExpression, MapError> parse_expression(const orv_json::Value& json,
                                                             const std::optional<ExprType>& expected) {
  const TypeAnnotation annotation =
      expected && *expected == ExprType(K::String) ? TypeAnnotation::Coerce : TypeAnnotation::Assert;
  std::optional<ExprType> handed = expected;
  if (handed && handed->is(K::Enum)) handed = ExprType(K::String);
  if (handed && handed->is(K::Value)) handed.reset();

  ParsingContext ctx;
  ctx.node_budget = parse_budget(json);
  ExprPtr root = parse_node(ctx, json, handed ? &*handed : nullptr, annotation);
  const auto& errors = ctx.errors();
  if (root && errors.empty()) return PropertyExpression::make(std::move(root));
  for (const ExprError& error : errors)
    if (error.unsupported) return std::unexpected(MapError::unsupported(error.message));
  if (errors.empty()) return std::unexpected(MapError::invalid("expression: could not be parsed"));
  return std::unexpected(MapError::invalid(fmt::format("{}", fmt::join(expression_error_texts(errors), "; "))));
}

bool is_expression_name(std::string_view name) {
  for (std::string_view known : kNames)
    if (known == name) return true;
  return compound_definition(name).has_value();
}

std::expected<const Expr*, std::string> find_zoom_curve(const Expr& e) {
  CurveSearch r = search(e);
  if (auto* error = std::get_if<std::string>(&r)) return std::unexpected(std::move(*error));
  if (const auto* curve = std::get_if<const Expr*>(&r)) return *curve;
  return nullptr;
}

}  // namespace orv_piece_map::expression
