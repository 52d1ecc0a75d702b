#pragma once
// The catalogue of layout and paint properties the renderer knows: the type a
// value must have, the value a style that leaves the property out gets, and
// whether expressions reading feature data are accepted.

#include <optional>
#include <string_view>

#include "orv/piece_map/expression/type.hpp"
#include "orv/piece_map/expression/value.hpp"

namespace orv_piece_map::style {

struct PropertySpec {
  // Keyword properties carry an enum type with their allowed texts in order.
  expression::ExprType value_type;
  std::optional<expression::ExprValue> default_value;
  bool data_driven = true;
};

// Total: a key outside the catalogue (compared byte for byte) gets the
// fallback {value, no default, data-driven}. Every call builds a new record.
PropertySpec property_spec(std::string_view key);

// Values of the property blend along a curve: number, color, array of numbers.
bool is_interpolatable(const PropertySpec& spec);
// Texts of the property may hold "{name}" tokens: formatted and resolvedImage.
bool takes_tokens(const PropertySpec& spec);

}  // namespace orv_piece_map::style
