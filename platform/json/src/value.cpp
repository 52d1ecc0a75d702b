#include "orv/json/value.hpp"

namespace orv_json {

Value::Value(std::string s) : tag_(Tag::String), string_(new std::string(std::move(s))) {}
Value::Value(std::string_view s) : tag_(Tag::String), string_(new std::string(s)) {}
Value::Value(Array a) : tag_(Tag::Array), array_(new Array(std::move(a))) {}
Value::Value(Object o) : tag_(Tag::Object), object_(new Object(std::move(o))) {}

Value::Value(const Value& other) : tag_(other.tag_), unsigned_(other.unsigned_) {
  switch (tag_) {
    case Tag::String: string_ = new std::string(*other.string_); break;
    case Tag::Array: array_ = new Array(*other.array_); break;
    case Tag::Object: object_ = new Object(*other.object_); break;
    default: break;
  }
}

Value& Value::operator=(const Value& other) {
  if (this != &other) *this = Value(other);
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  // `other` may live inside this value's block (a member moved up to
  // replace its object), so it is taken before the block is released.
  const Tag tag = other.tag_;
  const std::uint64_t payload = other.unsigned_;
  other.tag_ = Tag::Null;
  if (tag_ >= Tag::String) release();
  tag_ = tag;
  unsigned_ = payload;
  return *this;
}

void Value::release() noexcept {
  switch (tag_) {
    case Tag::String: delete string_; break;
    case Tag::Array: delete array_; break;
    case Tag::Object: delete object_; break;
    default: break;
  }
}

std::optional<NumberKind> Value::number_kind() const {
  switch (tag_) {
    case Tag::NonNegative: return NumberKind::NonNegative;
    case Tag::Negative: return NumberKind::Negative;
    case Tag::Float: return NumberKind::Float;
    default: return std::nullopt;
  }
}

std::optional<bool> Value::as_bool() const {
  if (!is_bool()) return std::nullopt;
  return tag_ == Tag::True;
}

std::optional<double> Value::as_double() const {
  switch (tag_) {
    case Tag::NonNegative: return static_cast<double>(unsigned_);
    case Tag::Negative: return static_cast<double>(signed_);
    case Tag::Float: return float_;
    default: return std::nullopt;
  }
}

std::optional<std::uint64_t> Value::as_u64() const {
  if (tag_ == Tag::NonNegative) return unsigned_;
  return std::nullopt;
}

std::optional<std::int64_t> Value::as_i64() const {
  if (tag_ == Tag::Negative) return signed_;
  if (tag_ == Tag::NonNegative && unsigned_ <= INT64_MAX) return static_cast<std::int64_t>(unsigned_);
  return std::nullopt;
}

const Value* Value::find(std::string_view key) const {
  const Object* object = as_object();
  if (!object) return nullptr;
  auto it = object->find(key);
  return it == object->end() ? nullptr : &it->second;
}

bool operator==(const Value& a, const Value& b) {
  if (a.tag_ != b.tag_) return false;
  switch (a.tag_) {
    case Value::Tag::Null:
    case Value::Tag::False:
    case Value::Tag::True: return true;
    case Value::Tag::NonNegative:
    case Value::Tag::Negative: return a.unsigned_ == b.unsigned_;
    // As doubles compare: 0.0 equals -0.0, NaN equals nothing.
    case Value::Tag::Float: return a.float_ == b.float_;
    case Value::Tag::String: return *a.string_ == *b.string_;
    case Value::Tag::Array: return *a.array_ == *b.array_;
    case Value::Tag::Object: return *a.object_ == *b.object_;
  }
  return false;
}

}  // namespace orv_json
