#pragma once
// JSON helpers shared by the legacy conversions.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "orv/json/value.hpp"

namespace orv_piece_map::style {

// Equality of JSON values in which numbers compare by value: 5, 5.0 and 5e0
// are one stop input, and 0 equals -0.0. Comparing representations would let
// such twins through as two stops or two labels, which the expression parser
// then refuses, taking the whole style down with it.
bool same_json(const orv_json::Value& a, const orv_json::Value& b);

// A text two values share exactly when same_json holds for them, so that
// values can be grouped through a hash map instead of pair by pair.
std::string same_json_key(const orv_json::Value& v);

// "boolean", "number", "string", else "object".
std::string_view json_type_name(const orv_json::Value& v);

// True when every value is a string, or every value an integer number no
// larger than 2^53 - 1 in magnitude: the only label lists "match" takes. A
// legacy list of other numbers (1.5, 2^60) is written as a chain of "=="
// tests instead, so that a valid legacy style still loads.
bool are_match_labels(std::span<const orv_json::Value> values);

// A copy of member `key` of `object`, or null when it has none.
orv_json::Value member_or_null(const orv_json::Object& object, std::string_view key);

// Charges `copies` copies of `value` that a conversion is about to write to
// the document's parse budget, when one is live; false once it is spent,
// and the parse that follows is then refused as too complex. The legacy
// forms repeat a filter's key per value and a function's property per stop
// and default per zoom: counted like the values the parser folds, a long
// key over many values cannot build gigabytes from a document of a few
// megabytes.
bool charge_copies(std::size_t copies, const orv_json::Value& value);

}  // namespace orv_piece_map::style
