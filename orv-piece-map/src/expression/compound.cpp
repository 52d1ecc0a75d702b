/*
 * Gives each built-in operator its result type and its accepted parameter lists. A name's position
 * in the table is its operator code, which ties together the lookup by name, the signature switch
 * and the lookup back to a name. Definitions are built anew on each lookup.
 */
#include "orv/piece_map/expression/compound.hpp"

#include <array>

namespace orv_piece_map::expression {

namespace {

using K = ExprType::Kind;

// The order matters: inserting or moving a name shifts the codes after it, and the case numbers in
// define must follow.
constexpr std::array<std::string_view, 45> kCompoundNames = {
    "error", "typeof", "to-rgba", "rgb", "rgba", "has", "get", "feature-state", "properties",
    "geometry-type", "id", "zoom", "+", "*", "-", "/", "%", "ln2", "pi", "e", "^", "sqrt",
    "log10", "ln", "log2", "sin", "cos", "tan", "asin", "acos", "atan", "min", "max", "abs",
    "round", "floor", "ceil", "all", "any", "!", "upcase", "downcase", "concat", "split", "join"};

CompoundParams fixed(std::vector<ExprType> types) { return {std::move(types), false}; }
CompoundParams variadic(ExprType type) { return {{std::move(type)}, true}; }

CompoundDefinition define(std::uint8_t op) {
  const ExprType number = K::Number, string = K::String, boolean = K::Boolean;
  const auto one = [&](ExprType result, CompoundParams params) {
    return CompoundDefinition{std::move(result), {{std::move(params), op}}};
  };
  // Both overloads carry the same code, so the code alone does not tell which one was chosen.
  const auto two = [&](ExprType result, CompoundParams first, CompoundParams second) {
    return CompoundDefinition{std::move(result), {{std::move(first), op}, {std::move(second), op}}};
  };
  switch (op) {
    case 0: return one(K::Error, fixed({string}));
    case 1: return one(string, fixed({K::Value}));
    case 2: return one(ExprType::array(number, 4), fixed({K::Color}));
    case 3: return one(K::Color, fixed({number, number, number}));
    case 4: return one(K::Color, fixed({number, number, number, number}));
    case 5: return two(boolean, fixed({string}), fixed({string, K::Object}));
    case 6: return two(K::Value, fixed({string}), fixed({string, K::Object}));
    case 7: return one(K::Value, fixed({string}));
    case 8: return one(K::Object, fixed({}));
    case 9: return one(string, fixed({}));
    case 10: return one(K::Value, fixed({}));
    case 12:
    case 13:
    case 31:
    case 32: return one(number, variadic(number));
    // Minus takes two numbers to subtract or one to negate.
    case 14: return two(number, fixed({number, number}), fixed({number}));
    case 15:
    case 16:
    case 20: return one(number, fixed({number, number}));
    case 11:
    case 17:
    case 18:
    case 19: return one(number, fixed({}));
    case 37:
    case 38: return two(boolean, fixed({boolean, boolean}), variadic(boolean));
    case 39: return one(boolean, fixed({boolean}));
    case 40:
    case 41: return one(string, fixed({string}));
    case 42: return one(string, variadic(K::Value));
    case 43: return one(ExprType::array(string), fixed({string, string}));
    case 44: return one(string, fixed({ExprType::array(string), string}));
    // A name added to the table without a case of its own would also land here and be typed as
    // number to number.
    default: return one(number, fixed({number}));  // 21..30, 33..36: one number to one number
  }
}

}  // namespace

// Renders a list such as "(number, number)", or "(number...)" when the type repeats; no parameters
// give "()".
std::string CompoundParams::params_text() const {
  std::string out = "(";
  for (std::size_t i = 0; i < types.size(); ++i) {
    if (i) out += ", ";
    out += types[i].to_string();
  }
  return out + (variadic ? "...)" : ")");
}

std::optional<CompoundDefinition> compound_definition(std::string_view name) {
  // Names are short and few; compare the length first so most names fail fast.
  for (std::size_t op = 0; op < kCompoundNames.size(); ++op) {
    if (kCompoundNames[op].size() == name.size() && kCompoundNames[op] == name)
      return define(static_cast<std::uint8_t>(op));
  }
  return std::nullopt;
}

// A code past the table gives an empty name instead of reading out of bounds.
std::string_view compound_name(std::uint8_t op) { return op < kCompoundNames.size() ? kCompoundNames[op] : ""; }

}  // namespace orv_piece_map::expression
