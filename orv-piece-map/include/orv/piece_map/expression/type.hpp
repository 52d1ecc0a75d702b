#pragma once
// The static types of the expression language and the subtype check the
// parser and evaluator share.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orv_piece_map::expression {

class ExprType {
 public:
  enum class Kind {
    Null, Error, Number, String, Boolean, Color, Object, Value, Formatted, ResolvedImage,
    Collator, Array, Enum,
  };

  ExprType() : kind_(Kind::Value) {}
  ExprType(Kind kind) : kind_(kind) {}  // NOLINT: simple kinds convert implicitly

  static ExprType array(std::optional<ExprType> item = std::nullopt,
                        std::optional<std::size_t> length = std::nullopt);
  static ExprType enumeration(std::vector<std::string> values);

  Kind kind() const { return kind_; }
  bool is(Kind kind) const { return kind_ == kind; }
  // Array item type; absent means Value.
  const ExprType* item() const { return item_.get(); }
  std::optional<std::size_t> length() const { return length_; }
  const std::vector<std::string>& enum_values() const { return enum_values_; }

  // "number", "array<number, 2>", "string" for an enum, ...
  std::string to_string() const;
  // Structural equality (array item types and lengths, enum values).
  friend bool operator==(const ExprType& a, const ExprType& b);
  // Equal kinds, an enum counting as a string.
  bool same_kind(const ExprType& other) const;

  ExprType(const ExprType& other);
  ExprType& operator=(const ExprType& other);
  ExprType(ExprType&&) noexcept = default;
  ExprType& operator=(ExprType&&) noexcept = default;

 private:
  Kind kind_;
  std::unique_ptr<ExprType> item_;
  std::optional<std::size_t> length_;
  std::vector<std::string> enum_values_;
};

// None when `actual` is acceptable where `expected` is asked for, else the
// message "Expected {expected} but found {actual} instead."
std::optional<std::string> check_subtype(const ExprType& expected, const ExprType& actual);

}  // namespace orv_piece_map::expression
