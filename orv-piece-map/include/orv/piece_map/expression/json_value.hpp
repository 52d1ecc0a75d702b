#pragma once
// Expression values back to JSON: colours become "rgba(...)" texts, other
// values JSON has no form for become their text, NaN and infinities null.

#include <string>

#include "orv/json/value.hpp"
#include "orv/piece_map/expression/value.hpp"

namespace orv_piece_map::expression {

orv_json::Value to_json_value(const ExprValue& value);

// Compact JSON text of such a value with every number written as the
// language writes it (integers exactly, never "1.0").
std::string json_value_text(const orv_json::Value& value);

}  // namespace orv_piece_map::expression
