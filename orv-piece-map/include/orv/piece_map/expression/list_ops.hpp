#pragma once
// Small list services shared by the style reader, the parser, the colour
// reader and the evaluator: item extraction, colour components, overload
// choice, argument evaluation, split and join, array blending and the parts
// of colour function arguments.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "orv/json/value.hpp"
#include "orv/piece_map/expression/compound.hpp"
#include "orv/piece_map/expression/evaluate.hpp"

namespace orv_piece_map::expression {

// The items of the wanted kind, in order; other items are skipped.
std::vector<double> value_array_numbers(const ExprValue::Array& items);
std::vector<std::string> value_array_strings(const ExprValue::Array& items);
std::vector<double> json_array_numbers(const orv_json::Array& items);
std::vector<std::string> json_array_strings(const orv_json::Array& items);

struct ComponentNumber {
  double value = 0;
  bool percent = false;  // the text ended in "%" (the value is as written)
  friend bool operator==(const ComponentNumber&, const ComponentNumber&) = default;
};

// Colour function components ("50%", "0.5", "1e2"); none when any fails.
std::optional<std::vector<ComponentNumber>> parse_component_numbers(const std::vector<std::string_view>& texts);

// The overloads that take as many arguments as a call of `call_length`
// elements (operator name included) passes.
std::vector<const CompoundOverload*> select_signatures_by_arity(const std::vector<CompoundOverload>& overloads,
                                                                std::size_t call_length);

// Every argument's value in order, or the first error.
std::expected<ExprValue::Array, ExprError> evaluate_arguments(const std::vector<ExprPtr>& args,
                                                              const EvaluationContext& ctx);

// "a,,b" split at "," gives "a", "", "b"; `separator` must not be empty.
ExprValue::Array split_pieces(std::string_view text, std::string_view separator);
// One String per character.
ExprValue::Array split_characters(std::string_view text);
// The text of each item; a Null item gives "" as "to-string" does.
std::vector<std::string> join_item_texts(const ExprValue::Array& items);
// Element-wise lower + t * (upper - lower) over the shorter length; an item
// that is not a Number reads as NaN.
ExprValue::Array interpolate_number_arrays(const ExprValue::Array& lower, const ExprValue::Array& upper, double t);
// "expression{key}: {message}" for each error.
std::vector<std::string> expression_error_texts(const std::vector<ExprError>& errors);

// The parts between commas (empty ones included), each without white space
// at its ends.
std::vector<std::string_view> comma_parts(std::string_view text);
// The runs of non-white-space characters.
std::vector<std::string_view> whitespace_parts(std::string_view text);

}  // namespace orv_piece_map::expression
