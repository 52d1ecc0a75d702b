#pragma once
// The in-memory JSON value. Objects keep one value per member name, ordered by
// name in ascending byte order, so writing an object always gives the same
// text whatever order it was built in. Numbers keep the form they were read
// in: a non-negative integer, a negative integer or a float are three
// different values (8, -8 and 8.0).
//
// A value is 16 bytes: numbers and booleans live in it, strings, arrays and
// objects in a block of their own that the value owns (copying copies the
// block, moving hands it over).

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv_json {

class Value;
class Object;
using Array = std::vector<Value>;

enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object };
enum class NumberKind : std::uint8_t { NonNegative, Negative, Float };

class Value {
 public:
  Value() noexcept = default;
  Value(std::nullptr_t) noexcept {}
  Value(bool b) noexcept : tag_(b ? Tag::True : Tag::False) {}
  // Any integer: non-negative ones are held unsigned, negative ones signed,
  // so one number has exactly one representation.
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  Value(T n) noexcept {
    if constexpr (std::signed_integral<T>) {
      if (n < 0) {
        tag_ = Tag::Negative;
        signed_ = n;
        return;
      }
    }
    tag_ = Tag::NonNegative;
    unsigned_ = static_cast<std::uint64_t>(n);
  }
  Value(double f) noexcept : tag_(Tag::Float), float_(f) {}
  Value(std::string s);
  Value(std::string_view s);
  Value(const char* s) : Value(std::string_view(s)) {}
  Value(Array a);
  Value(Object o);

  Value(const Value& other);
  Value(Value&& other) noexcept : tag_(other.tag_), unsigned_(other.unsigned_) { other.tag_ = Tag::Null; }
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value() {
    if (tag_ >= Tag::String) release();
  }

  Kind kind() const {
    // In the order of Tag.
    constexpr Kind kinds[] = {Kind::Null,   Kind::Bool,   Kind::Bool,   Kind::Number, Kind::Number,
                              Kind::Number, Kind::String, Kind::Array,  Kind::Object};
    return kinds[static_cast<std::uint8_t>(tag_)];
  }
  // None unless the value is a number.
  std::optional<NumberKind> number_kind() const;

  bool is_null() const { return tag_ == Tag::Null; }
  bool is_bool() const { return tag_ == Tag::False || tag_ == Tag::True; }
  bool is_number() const { return kind() == Kind::Number; }
  bool is_string() const { return tag_ == Tag::String; }
  bool is_array() const { return tag_ == Tag::Array; }
  bool is_object() const { return tag_ == Tag::Object; }

  std::optional<bool> as_bool() const;
  // Any number; integers convert to the nearest double.
  std::optional<double> as_double() const;
  // Integers only, and only when they fit; a float never converts (not even 2.0).
  std::optional<std::uint64_t> as_u64() const;
  std::optional<std::int64_t> as_i64() const;
  const std::string* as_string() const { return is_string() ? string_ : nullptr; }
  const Array* as_array() const { return is_array() ? array_ : nullptr; }
  Array* as_array() { return is_array() ? array_ : nullptr; }
  const Object* as_object() const { return is_object() ? object_ : nullptr; }
  Object* as_object() { return is_object() ? object_ : nullptr; }

  // The member named `key`; nothing when absent or when this is not an object.
  const Value* find(std::string_view key) const;

  friend bool operator==(const Value& a, const Value& b);

 private:
  // Blocks follow the inline kinds, so `tag_ >= String` means "owns a block".
  enum class Tag : std::uint8_t { Null, False, True, NonNegative, Negative, Float, String, Array, Object };

  void release() noexcept;

  Tag tag_ = Tag::Null;
  union {
    std::uint64_t unsigned_ = 0;
    std::int64_t signed_;  // negative values only (see the integer constructor)
    double float_;
    std::string* string_;
    Array* array_;
    Object* object_;
  };
};

static_assert(sizeof(Value) == 16);

}  // namespace orv_json

#include "orv/json/object.hpp"
