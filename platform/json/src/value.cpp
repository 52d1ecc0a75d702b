#include "orv/json/value.hpp"

namespace orv_json {

Value::Value(Array a) noexcept {
  new (storage_) Array(std::move(a));
  set_tag(Tag::Array);
}

Value::Value(Object o) noexcept {
  new (storage_) Object(std::move(o));
  set_tag(Tag::Object);
}

Value::Value(const Value& other) {
  switch (other.tag()) {
    case Tag::LongString: new (storage_) String(*other.as_string()); break;
    case Tag::Array:
      new (storage_) Array(*other.as_array());
      set_tag(Tag::Array);
      break;
    case Tag::Object:
      new (storage_) Object(*other.as_object());
      set_tag(Tag::Object);
      break;
    default: std::memcpy(storage_, other.storage_, sizeof storage_); break;
  }
}

Value& Value::operator=(const Value& other) {
  if (this != &other) *this = Value(other);
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  // `other` may live inside this value's block (a member moved up to
  // replace its object), so it is taken before the block is released.
  Value taken(std::move(other));
  if (tag() >= Tag::Array) release();
  std::memcpy(storage_, taken.storage_, sizeof storage_);
  taken.set_tag(Tag::Null);
  return *this;
}

void Value::release() noexcept {
  switch (tag()) {
    case Tag::LongString: std::launder(reinterpret_cast<String*>(storage_))->~String(); break;
    case Tag::Array: as_array()->~Array(); break;
    case Tag::Object: as_object()->~Object(); break;
    default: break;
  }
}

Kind Value::kind() const noexcept {
  switch (tag()) {
    case Tag::Null: return Kind::Null;
    case Tag::False:
    case Tag::True: return Kind::Bool;
    case Tag::NonNegative:
    case Tag::Negative:
    case Tag::Float: return Kind::Number;
    case Tag::Array: return Kind::Array;
    case Tag::Object: return Kind::Object;
    default: return Kind::String;
  }
}

std::optional<NumberKind> Value::number_kind() const {
  switch (tag()) {
    case Tag::NonNegative: return NumberKind::NonNegative;
    case Tag::Negative: return NumberKind::Negative;
    case Tag::Float: return NumberKind::Float;
    default: return std::nullopt;
  }
}

std::optional<bool> Value::as_bool() const {
  if (!is_bool()) return std::nullopt;
  return tag() == Tag::True;
}

std::optional<double> Value::as_double() const {
  switch (tag()) {
    case Tag::NonNegative: return static_cast<double>(scalar<std::uint64_t>());
    case Tag::Negative: return static_cast<double>(scalar<std::int64_t>());
    case Tag::Float: return scalar<double>();
    default: return std::nullopt;
  }
}

std::optional<std::uint64_t> Value::as_u64() const {
  if (tag() == Tag::NonNegative) return scalar<std::uint64_t>();
  return std::nullopt;
}

std::optional<std::int64_t> Value::as_i64() const {
  if (tag() == Tag::Negative) return scalar<std::int64_t>();
  if (tag() == Tag::NonNegative && scalar<std::uint64_t>() <= INT64_MAX) {
    return static_cast<std::int64_t>(scalar<std::uint64_t>());
  }
  return std::nullopt;
}

const Value* Value::find(std::string_view key) const {
  const Object* object = as_object();
  if (!object) return nullptr;
  auto it = object->find(key);
  return it == object->end() ? nullptr : &it->second;
}

bool operator==(const Value& a, const Value& b) {
  if (a.is_string()) return b.is_string() && *a.as_string() == *b.as_string();
  if (a.tag() != b.tag()) return false;
  switch (a.tag()) {
    case Value::Tag::NonNegative:
    case Value::Tag::Negative: return a.scalar<std::uint64_t>() == b.scalar<std::uint64_t>();
    // As doubles compare: 0.0 equals -0.0, NaN equals nothing.
    case Value::Tag::Float: return a.scalar<double>() == b.scalar<double>();
    case Value::Tag::Array: return *a.as_array() == *b.as_array();
    case Value::Tag::Object: return *a.as_object() == *b.as_object();
    default: return true;  // null, false, true
  }
}

}  // namespace orv_json
