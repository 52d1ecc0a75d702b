#pragma once
// Layer filters: either an expression or the legacy filter syntax
// (["==", "class", "park"], ["in", "$type", "Point"], ["has", "name"], ...).
// Legacy filters are rewritten into equivalent expression JSON and then
// parsed as a boolean expression like any other.

#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "orv/json/value.hpp"
#include "orv/piece_map/expression/property_expression.hpp"
#include "orv/piece_map/map_error.hpp"

namespace orv_piece_map::style {

enum class FilterSyntax { Expression, Legacy, Either };

// Which syntax a filter is written in; Either is treated as an expression.
FilterSyntax classify_filter(const orv_json::Value& filter);

// (property key, JSON type name) pairs that the comparisons of a conversion
// met, each key once: an "any" branch only matches features whose
// properties have those types, as legacy comparisons never coerced.
using ExpectedTypes = std::vector<std::pair<std::string, std::string>>;

// The expression for a legacy filter; other filters are copied. Whatever has
// no rule becomes true. Never fails.
orv_json::Value convert_filter(const orv_json::Value& filter, ExpectedTypes& types);

// A null filter passes everything. The result defaults to false, so a filter
// whose evaluation fails for a feature rejects that feature.
std::expected<expression::PropertyExpression, MapError> parse_filter(const orv_json::Value& filter);

}  // namespace orv_piece_map::style
