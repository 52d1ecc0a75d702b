/*
 * Turns one JSON property value into a parsed expression. A plain array is wrapped as a literal
 * and an object is converted as a legacy function; other values go to the expression parser as
 * they are. The parsed result is then held against the property's rules on feature data and zoom,
 * and the first failure is returned as the error.
 */
#include "orv/piece_map/style/property_value.hpp"

#include "orv/piece_map/style/legacy_function.hpp"

namespace orv_piece_map::style {

namespace {

bool is_expression_array(const orv_json::Array& array) {
  // front() needs an element, so an empty array is settled first and counts as a literal.
  if (array.empty()) return false;
  const orv_json::String* head = array.front().as_string();
  return head && expression::is_expression_name(*head);
}

}  // namespace

std::expected<expression::PropertyExpression, MapError> parse_property_value(const orv_json::Value& value,
                                                                             const PropertySpec& spec,
                                                                             bool interpolatable, bool tokens) {
  std::optional<orv_json::Value> rewritten;
  if (const auto* array = value.as_array(); array && !is_expression_array(*array)) {
    // [1, 2, 3] and ["foo", 1] are one literal value, not a call.
    rewritten = orv_json::Array{"literal", value};
  } else if (const auto* function = value.as_object()) {
    auto converted = convert_function(*function, spec, interpolatable, tokens);
    if (!converted) return std::unexpected(std::move(converted.error()));
    rewritten = std::move(*converted);
  }

  auto parsed = expression::parse_expression(rewritten ? *rewritten : value, spec.value_type);
  if (!parsed) return parsed;
  // The data rule is checked first, so a value breaking both reports it.
  if (!parsed->feature_constant && !spec.data_driven) {
    return std::unexpected(MapError::invalid("data expressions not supported"));
  }
  auto curve = expression::find_zoom_curve(*parsed->expression);
  if (!curve) return std::unexpected(MapError::invalid(std::move(curve.error())));
  // No error and no curve can still mean that the value varies with zoom, which is refused here.
  if (!*curve && !parsed->zoom_constant) {
    return std::unexpected(MapError::invalid(std::string(expression::kZoomOnlyInCurve)));
  }
  return parsed;
}

}  // namespace orv_piece_map::style
