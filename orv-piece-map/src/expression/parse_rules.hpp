#pragma once
// The parse rules of the individual operators, called by parse_node's
// dispatch. Each receives the whole expression array (name included) and
// returns null on failure, with its errors filed.

#include <string_view>

#include "orv/piece_map/expression/parser.hpp"

namespace orv_piece_map::expression::rules {

using Json = orv_json::Value;
using JsonArray = orv_json::Array;

// Control flow and bindings.
ExprPtr parse_case(ParsingContext& ctx, const JsonArray& a, const ExprType* expected);
ExprPtr parse_match(ParsingContext& ctx, const JsonArray& a, const ExprType* expected);
ExprPtr parse_coalesce(ParsingContext& ctx, const JsonArray& a, const ExprType* expected);
ExprPtr parse_step(ParsingContext& ctx, const JsonArray& a, const ExprType* expected);
ExprPtr parse_interpolate(ParsingContext& ctx, const JsonArray& a, const ExprType* expected,
                          std::string_view name);
ExprPtr parse_let(ParsingContext& ctx, const JsonArray& a, const ExprType* expected);
ExprPtr parse_var(ParsingContext& ctx, const JsonArray& a);
ExprPtr parse_semiliteral(ParsingContext& ctx, const JsonArray& a);

// Value operators.
ExprPtr parse_image(ParsingContext& ctx, const JsonArray& a);
ExprPtr parse_length(ParsingContext& ctx, const JsonArray& a);
ExprPtr parse_at(ParsingContext& ctx, const JsonArray& a, const ExprType* expected);
ExprPtr parse_in(ParsingContext& ctx, const JsonArray& a);
ExprPtr parse_index_of(ParsingContext& ctx, const JsonArray& a);
ExprPtr parse_slice(ParsingContext& ctx, const JsonArray& a);
ExprPtr parse_comparison(ParsingContext& ctx, const JsonArray& a, std::string_view name);
ExprPtr parse_format(ParsingContext& ctx, const JsonArray& a);
ExprPtr parse_collator(ParsingContext& ctx, const JsonArray& a);
ExprPtr parse_number_format(ParsingContext& ctx, const JsonArray& a);
ExprPtr parse_global_state(ParsingContext& ctx, const JsonArray& a);
ExprPtr parse_compound(ParsingContext& ctx, const JsonArray& a, std::string_view name);

// Shared helpers.
ExprPtr make_node(ExprType ty, ExprKind kind, const ParsingContext& ctx);
// "number", "boolean", or "object" for null, arrays and objects.
std::string_view json_kind_name(const Json& json);

}  // namespace orv_piece_map::expression::rules
