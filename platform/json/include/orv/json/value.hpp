#pragma once
// The in-memory JSON value. Objects keep one value per member name, ordered by
// name in ascending byte order, so writing an object always gives the same
// text whatever order it was built in. Numbers keep the form they were read
// in: a non-negative integer, a negative integer or a float are three
// different values (8, -8 and 8.0).
//
// A value is 16 bytes. Numbers, booleans, strings of up to 15 bytes and the
// handles of arrays and objects live in them; a longer string and the items
// of an array or object live in blocks the value owns (copying copies them,
// moving hands them over).

#include <concepts>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "orv/json/string.hpp"

namespace orv_json {

class Value;
class Array;
class Object;

enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object };
enum class NumberKind : std::uint8_t { NonNegative, Negative, Float };

class Value {
 public:
  Value() noexcept { set_tag(Tag::Null); }
  Value(std::nullptr_t) noexcept : Value() {}
  Value(bool b) noexcept { set_tag(b ? Tag::True : Tag::False); }
  // Any integer: non-negative ones are held unsigned, negative ones signed,
  // so one number has exactly one representation.
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  Value(T n) noexcept {
    if constexpr (std::signed_integral<T>) {
      if (n < 0) {
        set_scalar(Tag::Negative, static_cast<std::int64_t>(n));
        return;
      }
    }
    set_scalar(Tag::NonNegative, static_cast<std::uint64_t>(n));
  }
  Value(double f) noexcept { set_scalar(Tag::Float, f); }
  Value(String s) noexcept { new (storage_) String(std::move(s)); }
  Value(const std::string& s) : Value(String(s)) {}
  Value(std::string_view s) : Value(String(s)) {}
  Value(const char* s) : Value(String(s)) {}
  Value(Array a) noexcept;
  Value(Object o) noexcept;

  Value(const Value& other);
  // String, Array and Object point nowhere into themselves, so every value moves as
  // its 16 bytes.
  Value(Value&& other) noexcept {
    std::memcpy(storage_, other.storage_, sizeof storage_);
    other.set_tag(Tag::Null);
  }
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value() {
    if (tag() >= Tag::Array) release();  // long strings, arrays and objects
  }

  Kind kind() const noexcept;
  // None unless the value is a number.
  std::optional<NumberKind> number_kind() const;

  bool is_null() const noexcept { return tag() == Tag::Null; }
  bool is_bool() const noexcept { return tag() == Tag::False || tag() == Tag::True; }
  bool is_number() const noexcept { return tag() >= Tag::NonNegative && tag() <= Tag::Float; }
  bool is_string() const noexcept { return tag() < Tag::Null || tag() == Tag::LongString; }
  bool is_array() const noexcept { return tag() == Tag::Array; }
  bool is_object() const noexcept { return tag() == Tag::Object; }

  std::optional<bool> as_bool() const;
  // Any number; integers convert to the nearest double.
  std::optional<double> as_double() const;
  // Integers only, and only when they fit; a float never converts (not even 2.0).
  std::optional<std::uint64_t> as_u64() const;
  std::optional<std::int64_t> as_i64() const;
  const String* as_string() const noexcept {
    return is_string() ? std::launder(reinterpret_cast<const String*>(storage_)) : nullptr;
  }
  // Defined beside their classes, which laundering a pointer needs complete.
  const Array* as_array() const noexcept;
  Array* as_array() noexcept;
  const Object* as_object() const noexcept;
  Object* as_object() noexcept;

  // The member named `key`; nothing when absent or when this is not an object.
  const Value* find(std::string_view key) const;

  friend bool operator==(const Value& a, const Value& b);

 private:
  // The last byte of the 16: for a string, String's own form byte (a length
  // up to 15, or LongString); for anything else one of the tags after those.
  enum class Tag : std::uint8_t {
    Null = 0x10, False, True, NonNegative, Negative, Float, Array, Object,
    LongString = static_cast<std::uint8_t>(String::kOnHeap),
  };

  Tag tag() const noexcept { return static_cast<Tag>(storage_[String::kFormByte]); }
  void set_tag(Tag tag) noexcept { storage_[String::kFormByte] = static_cast<unsigned char>(tag); }
  template <typename Scalar>
  void set_scalar(Tag tag, Scalar scalar) noexcept {
    std::memcpy(storage_, &scalar, sizeof scalar);
    set_tag(tag);
  }
  template <typename Scalar>
  Scalar scalar() const noexcept {
    Scalar out;
    std::memcpy(&out, storage_, sizeof out);
    return out;
  }
  void release() noexcept;

  alignas(8) unsigned char storage_[16];
};

static_assert(sizeof(Value) == 16);

}  // namespace orv_json

#include "orv/json/array.hpp"
#include "orv/json/object.hpp"
