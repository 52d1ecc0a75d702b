#pragma once
// The table of compound operators: every operator whose parsing is a result
// type and one or two parameter lists, evaluated by its op code.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orv/piece_map/expression/type.hpp"

namespace orv_piece_map::expression {

struct CompoundParams {
  std::vector<ExprType> types;  // one per argument, or the one repeated type
  bool variadic = false;

  bool fits(std::size_t count) const { return variadic || types.size() == count; }
  const ExprType& type_at(std::size_t i) const { return variadic ? types.front() : types[i]; }
  // "(number, number)", "()", "(boolean...)".
  std::string params_text() const;
};

struct CompoundOverload {
  CompoundParams params;
  std::uint8_t op = 0;
};

struct CompoundDefinition {
  ExprType result;
  std::vector<CompoundOverload> overloads;
};

// The definition of `name` (case-sensitive), or none for an unknown name.
std::optional<CompoundDefinition> compound_definition(std::string_view name);
// The operator's name for an op code 0..44 ("" beyond).
std::string_view compound_name(std::uint8_t op);

}  // namespace orv_piece_map::expression
