#pragma once
// Legacy function objects ({"stops": [...], "property": ..., "type": ...}) as
// property values, rewritten into expression JSON that is then parsed like
// any other expression; they are never evaluated on their own.

#include <expected>
#include <string_view>

#include "orv/json/value.hpp"
#include "orv/piece_map/map_error.hpp"
#include "orv/piece_map/style/property_spec.hpp"

namespace orv_piece_map::style {

// The expression for a zoom, property, zoom-and-property or identity
// function. `interpolatable`: the property's values blend (number, colour,
// array of numbers); `tokens`: its texts may hold "{name}" tokens. Fails only
// on a function type without a rule.
std::expected<orv_json::Value, MapError> convert_function(const orv_json::Object& function,
                                                         const PropertySpec& spec, bool interpolatable,
                                                         bool tokens);

// Booleans, numbers and strings as they are; null, arrays and objects as
// ["literal", value], so the parser does not take them for expressions.
orv_json::Value wrap_literal(orv_json::Value value);

// "{name}" tokens of a label text as "get" expressions: "Hi {name}!" gives
// ["concat", "Hi ", ["get", "name"], "!"]; a text without tokens stays a string.
orv_json::Value convert_token_string(std::string_view text);

}  // namespace orv_piece_map::style
