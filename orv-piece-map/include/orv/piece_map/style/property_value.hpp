#pragma once
// A layer property's JSON value as a typed expression: literal arrays and
// legacy functions are recognised first, then the value is parsed against the
// property's type and the two rules for whole property values are enforced
// (feature data only where accepted; "zoom" only as the input of one
// top-level curve).

#include <expected>

#include "orv/json/value.hpp"
#include "orv/piece_map/expression/property_expression.hpp"
#include "orv/piece_map/map_error.hpp"
#include "orv/piece_map/style/property_spec.hpp"

namespace orv_piece_map::style {

// `interpolatable` and `tokens` only matter for legacy function objects
// (see convert_function).
std::expected<expression::PropertyExpression, MapError> parse_property_value(const orv_json::Value& value,
                                                                             const PropertySpec& spec,
                                                                             bool interpolatable, bool tokens);

}  // namespace orv_piece_map::style
