/*
 * Reads one style property from layer JSON into a LayerProperty, an expression paired with its
 * fallback value, and later evaluates it to plain C++ types. The readers choose the JSON value and
 * hand it to build, which parses it or makes a literal of the default. Evaluation goes through
 * resolve, which passes either the result or the default to a converter, so a converter has to
 * cope with both. Parse errors surface while reading; evaluation falls back instead of reporting.
 */
#include "orv/piece_map/style/layer_property.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "orv/piece_map/style/property_spec.hpp"
#include "orv/piece_map/style/property_value.hpp"

namespace orv_piece_map::style {

namespace {

using expression::Color;
using expression::EvaluationContext;
using expression::ExprValue;

const orv_json::Value* find(const orv_json::Object* object, std::string_view key) {
  if (!object) return nullptr;
  const auto it = object->find(key);
  return it == object->end() ? nullptr : &it->second;
}

// The spec comes from key even when the JSON was found under another name, as in
// read_extrusion_property. A null pointer means the property is absent, while a JSON null is a
// value and goes to the parser.
std::expected<LayerProperty, MapError> build(const orv_json::Value* value, std::string_view layer_id,
                                             std::string_view key) {
  PropertySpec spec = property_spec(key);
  ExprValue fallback = spec.default_value ? *spec.default_value : ExprValue();
  expression::PropertyExpression expression;
  if (value) {
    auto parsed = parse_property_value(*value, spec, is_interpolatable(spec), takes_tokens(spec));
    if (!parsed) {
      return std::unexpected(
          MapError::invalid(fmt::format("layer {}: {}: {}", layer_id, key, parsed.error().to_string())));
    }
    expression = std::move(*parsed);
  } else {
    // fallback must still hold its value after this call, since it is moved into the result below.
    expression = expression::PropertyExpression::make(expression::make_literal(fallback.type_of(), "", fallback));
  }
  // Read before the return statement moves from expression.
  const bool feature_constant = expression.feature_constant;
  return LayerProperty{std::move(expression), std::move(fallback), feature_constant};
}

// Calls `convert` with the evaluated value, or with the default when the
// evaluation fails or gives null; the default is not copied.
template <typename Convert>
auto resolve(const LayerProperty& p, const EvaluationContext& ctx, Convert convert) {
  const auto value = p.expression.evaluate(ctx);
  if (value && !value->is_null()) return convert(*value);
  return convert(p.default_value);
}

// Items for which pick gives null are dropped, so the result can be shorter than the source:
// picking numbers from [1, "a", 2] gives {1, 2}.
template <typename Item, typename Pick>
std::vector<Item> items_of(const ExprValue& value, Pick pick) {
  std::vector<Item> out;
  if (const auto* items = value.as_array()) {
    for (const ExprValue& item : *items) {
      if (const auto* x = (item.*pick)()) out.push_back(*x);
    }
  }
  return out;
}

}  // namespace

std::expected<LayerProperty, MapError> read_layer_property(std::string_view layer_id, const orv_json::Object* paint,
                                                           const orv_json::Object* layout, std::string_view key) {
  // Paint wins when both objects hold the key, even if its value there is a JSON null.
  const orv_json::Value* value = find(paint, key);
  if (!value) value = find(layout, key);
  return build(value, layer_id, key);
}

std::expected<LayerProperty, MapError> read_extrusion_property(const orv_json::Object* paint,
                                                               std::string_view layer_id, std::string_view key) {
  // "fill-color" is looked up as "fill-extrusion-color", while the spec and the error text keep
  // "fill-color". Callers pass the short form, since a key that already holds "fill-extrusion-"
  // would be lengthened again.
  std::string lookup;
  constexpr std::string_view kFill = "fill-";
  for (std::size_t pos = 0; pos < key.size();) {
    if (key.substr(pos).starts_with(kFill)) {
      lookup += "fill-extrusion-";
      pos += kFill.size();
    } else {
      lookup += key[pos++];
    }
  }
  return build(find(paint, lookup), layer_id, key);
}

std::string label_number_text(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  if (x == 0) return "0";  // also -0
  // Shortest fixed notation: exact digits for integers, no exponent ever.
  char buffer[400];
  // The longest outputs are tiny numbers with their leading zeros, under 330 characters, so the
  // buffer suffices and the end pointer is all that is needed.
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed).ptr;
  return std::string(buffer, end);
}

// Falls back twice: a value of another kind gives the default, and a default that is no number, as
// for a property without one, gives 0. The bool, color and string versions follow the same
// pattern.
double LayerProperty::evaluate_number(const EvaluationContext& ctx) const {
  return resolve(*this, ctx, [&](const ExprValue& v) {
    if (const double* n = v.as_number()) return *n;
    const double* d = default_value.as_number();
    return d ? *d : 0.0;
  });
}

bool LayerProperty::evaluate_bool(const EvaluationContext& ctx) const {
  return resolve(*this, ctx, [&](const ExprValue& v) {
    if (const bool* b = v.as_boolean()) return *b;
    const bool* d = default_value.as_boolean();
    return d ? *d : false;
  });
}

Color LayerProperty::evaluate_color(const EvaluationContext& ctx) const {
  return resolve(*this, ctx, [&](const ExprValue& v) {
    if (const Color* c = v.as_color()) return *c;
    if (const std::string* s = v.as_string()) {
      if (auto parsed = Color::parse(*s)) return *parsed;
    }
    const Color* d = default_value.as_color();
    return d ? *d : Color{};
  });
}

std::string LayerProperty::evaluate_string(const EvaluationContext& ctx) const {
  return resolve(*this, ctx, [&](const ExprValue& v) {
    if (const std::string* s = v.as_string()) return *s;
    const std::string* d = default_value.as_string();
    return d ? *d : std::string();
  });
}

// Unlike in evaluate_string, a value of another kind does not give the default: numbers are
// written out, formatted sections are joined, and the rest, such as a boolean, give empty text.
std::string LayerProperty::evaluate_text(const EvaluationContext& ctx) const {
  return resolve(*this, ctx, [](const ExprValue& v) {
    if (const std::string* s = v.as_string()) return *s;
    if (const double* n = v.as_number()) return label_number_text(*n);
    std::string text;
    if (const auto* sections = v.as_formatted()) {
      for (const auto& section : *sections) text += section.text;
    }
    return text;
  });
}

std::optional<std::string> LayerProperty::evaluate_image_name(const EvaluationContext& ctx) const {
  return resolve(*this, ctx, [](const ExprValue& v) -> std::optional<std::string> {
    if (const auto* image = v.as_image()) return image->name;
    if (const std::string* s = v.as_string(); s && !s->empty()) return *s;
    return std::nullopt;
  });
}

std::vector<double> LayerProperty::evaluate_number_array(const EvaluationContext& ctx) const {
  return resolve(*this, ctx, [&](const ExprValue& v) {
    // The default steps in only when the value is no array; an array holding no numbers gives an
    // empty vector.
    return items_of<double>(v.as_array() ? v : default_value, &ExprValue::as_number);
  });
}

std::vector<std::string> LayerProperty::evaluate_string_array(const EvaluationContext& ctx) const {
  return resolve(*this, ctx, [&](const ExprValue& v) {
    return items_of<std::string>(v.as_array() ? v : default_value, &ExprValue::as_string);
  });
}

ExprValue LayerProperty::evaluate_value(const EvaluationContext& ctx) const {
  return resolve(*this, ctx, [](const ExprValue& v) { return v; });
}

bool LayerProperty::is_non_default() const {
  // An explicitly styled literal that equals the default counts as default too; an expression that
  // is no literal counts as non-default whatever it evaluates to.
  const auto* literal = expression.expression ? expression.expression->as<expression::node::Literal>() : nullptr;
  return !(literal && literal->value == default_value);
}

}  // namespace orv_piece_map::style
