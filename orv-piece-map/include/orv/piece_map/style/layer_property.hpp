#pragma once
// One layout or paint property of a layer: read once from the style, then
// evaluated for every styled feature through typed accessors that always
// hand back a usable value, falling back to the property's default when the
// evaluation fails or yields null.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orv/json/value.hpp"
#include "orv/piece_map/expression/evaluate.hpp"
#include "orv/piece_map/expression/property_expression.hpp"
#include "orv/piece_map/map_error.hpp"

namespace orv_piece_map::style {

struct LayerProperty {
  // Parsed from the layer's value, or a literal of the default. It has no
  // default of its own: the fallback is `default_value`.
  expression::PropertyExpression expression;
  expression::ExprValue default_value;  // Null when the catalogue gives none
  bool feature_constant = true;

  double evaluate_number(const expression::EvaluationContext& ctx) const;
  bool evaluate_bool(const expression::EvaluationContext& ctx) const;
  expression::Color evaluate_color(const expression::EvaluationContext& ctx) const;
  // Keyword properties: the text as it is; the caller compares it.
  std::string evaluate_string(const expression::EvaluationContext& ctx) const;
  // Label text: strings, numbers (see label_number_text) and formatted text.
  std::string evaluate_text(const expression::EvaluationContext& ctx) const;
  std::optional<std::string> evaluate_image_name(const expression::EvaluationContext& ctx) const;
  std::vector<double> evaluate_number_array(const expression::EvaluationContext& ctx) const;
  std::vector<std::string> evaluate_string_array(const expression::EvaluationContext& ctx) const;
  expression::ExprValue evaluate_value(const expression::EvaluationContext& ctx) const;

  // Whether the style set the property to anything but a literal equal to its
  // default. Evaluates nothing.
  bool is_non_default() const;
};

// Looks `key` up in `paint`, then in `layout` (either may be absent), and
// parses the value against the key's catalogue entry; an absent key gives the
// default. Errors read "layer {id}: {key}: {parser's display text}".
std::expected<LayerProperty, MapError> read_layer_property(std::string_view layer_id, const orv_json::Object* paint,
                                                           const orv_json::Object* layout, std::string_view key);

// A fill-extrusion layer's colour and opacity, drawn as a fill: `key`
// ("fill-color") is looked up as "fill-extrusion-color" in `paint` only, but
// typed, defaulted and reported as `key`.
std::expected<LayerProperty, MapError> read_extrusion_property(const orv_json::Object* paint,
                                                               std::string_view layer_id, std::string_view key);

// A number as label text: integers below 10^15 in magnitude as integers,
// else the shortest positional decimal ("0.0000001", never an exponent);
// "inf", "-inf", "NaN".
std::string label_number_text(double x);

}  // namespace orv_piece_map::style
