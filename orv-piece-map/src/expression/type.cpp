/*
 * Describes expression types and decides whether one type fits where another is expected. An array
 * type owns its item type, so types nest, and copying, printing, comparing and matching all
 * recurse through the items. Equality is strict, while check_subtype uses the looser matching of
 * accepts and words a mismatch with to_string.
 */
#include "orv/piece_map/expression/type.hpp"

#include <array>

namespace orv_piece_map::expression {

// No item means items of any value type; no length means any length.
ExprType ExprType::array(std::optional<ExprType> item, std::optional<std::size_t> length) {
  ExprType type(Kind::Array);
  if (item) type.item_ = std::make_unique<ExprType>(std::move(*item));
  type.length_ = length;
  return type;
}

ExprType ExprType::enumeration(std::vector<std::string> values) {
  ExprType type(Kind::Enum);
  type.enum_values_ = std::move(values);
  return type;
}

// Clones the item type recursively, so two types never share one.
ExprType::ExprType(const ExprType& other)
    : kind_(other.kind_),
      item_(other.item_ ? std::make_unique<ExprType>(*other.item_) : nullptr),
      length_(other.length_),
      enum_values_(other.enum_values_) {}

ExprType& ExprType::operator=(const ExprType& other) {
  // The copy is complete before the old item type is released, so assigning a type from its own
  // nested item works.
  if (this != &other) *this = ExprType(other);
  return *this;
}

std::string ExprType::to_string() const {
  switch (kind_) {
    case Kind::Null: return "null";
    case Kind::Error: return "error";
    case Kind::Number: return "number";
    case Kind::String: return "string";
    case Kind::Boolean: return "boolean";
    case Kind::Color: return "color";
    case Kind::Object: return "object";
    case Kind::Value: return "value";
    case Kind::Formatted: return "formatted";
    case Kind::ResolvedImage: return "resolvedImage";
    case Kind::Collator: return "collator";
    case Kind::Enum: return "string";
    case Kind::Array: {
      const std::string item = item_ ? item_->to_string() : "value";
      // A length forces the long form: "array<value, 2>", though without one the same type is
      // plain "array".
      if (length_) return "array<" + item + ", " + std::to_string(*length_) + ">";
      if (item == "value") return "array";
      return "array<" + item + ">";
    }
  }
  return "value";
}

bool operator==(const ExprType& a, const ExprType& b) {
  if (a.kind_ != b.kind_) return false;
  if (a.kind_ == ExprType::Kind::Array) {
    // An absent item type and an item type of Value mean the same.
    const ExprType value;
    const ExprType& ai = a.item_ ? *a.item_ : value;
    const ExprType& bi = b.item_ ? *b.item_ : value;
    return a.length_ == b.length_ && ai == bi;
  }
  // Enums are equal only with the same values in the same order, though same_kind treats them all
  // as strings.
  if (a.kind_ == ExprType::Kind::Enum) return a.enum_values_ == b.enum_values_;
  return true;
}

bool ExprType::same_kind(const ExprType& other) const {
  const auto base = [](Kind k) { return k == Kind::Enum ? Kind::String : k; };
  return base(kind_) == base(other.kind_);
}

namespace {

bool accepts(const ExprType& expected, const ExprType& actual) {
  using Kind = ExprType::Kind;
  if (actual.is(Kind::Error)) return true;
  if (!expected.is(Kind::Array) && expected.same_kind(actual)) return true;
  if (expected.is(Kind::Array) && actual.is(Kind::Array)) {
    const ExprType value;
    const ExprType& expected_item = expected.item() ? *expected.item() : value;
    const ExprType& actual_item = actual.item() ? *actual.item() : value;
    // An empty array has no items to contradict the expected item type, so array<value, 0> fits
    // array<number> but not array<number, 2>. Comparing items would refuse it, since value does
    // not fit number.
    if (actual.length() == 0u && actual_item.is(Kind::Value))
      return !expected.length() || expected.length() == 0u;
    // A required length needs a known, equal one: an array of unknown length does not fit
    // array<number, 2>.
    return accepts(expected_item, actual_item) &&
           (!expected.length() || actual.length() == expected.length());
  }
  if (expected.is(Kind::Value)) {
    // Collator is absent, so neither a collator nor an array of collators fits value.
    static const std::array<ExprType, 9> value_types = {
        Kind::Null, Kind::Number, Kind::String, Kind::Boolean, Kind::Color, Kind::Formatted,
        Kind::Object, ExprType::array(), Kind::ResolvedImage};
    for (const auto& candidate : value_types)
      if (accepts(candidate, actual)) return true;
  }
  return false;
}

}  // namespace

// Returns nothing when the type fits, otherwise the message to report.
std::optional<std::string> check_subtype(const ExprType& expected, const ExprType& actual) {
  if (accepts(expected, actual)) return std::nullopt;
  return "Expected " + expected.to_string() + " but found " + actual.to_string() + " instead.";
}

}  // namespace orv_piece_map::expression
