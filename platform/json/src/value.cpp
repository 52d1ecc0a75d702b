#include "orv/json/value.hpp"

namespace orv_json {

Kind Value::kind() const {
  switch (data_.index()) {
    case 0: return Kind::Null;
    case 1: return Kind::Bool;
    case 2:
    case 3:
    case 4: return Kind::Number;
    case 5: return Kind::String;
    case 6: return Kind::Array;
    default: return Kind::Object;
  }
}

std::optional<NumberKind> Value::number_kind() const {
  if (std::holds_alternative<std::uint64_t>(data_)) return NumberKind::NonNegative;
  if (std::holds_alternative<std::int64_t>(data_)) return NumberKind::Negative;
  if (std::holds_alternative<double>(data_)) return NumberKind::Float;
  return std::nullopt;
}

std::optional<bool> Value::as_bool() const {
  if (auto b = std::get_if<bool>(&data_)) return *b;
  return std::nullopt;
}

std::optional<double> Value::as_double() const {
  if (auto u = std::get_if<std::uint64_t>(&data_)) return static_cast<double>(*u);
  if (auto i = std::get_if<std::int64_t>(&data_)) return static_cast<double>(*i);
  if (auto f = std::get_if<double>(&data_)) return *f;
  return std::nullopt;
}

std::optional<std::uint64_t> Value::as_u64() const {
  if (auto u = std::get_if<std::uint64_t>(&data_)) return *u;
  return std::nullopt;
}

std::optional<std::int64_t> Value::as_i64() const {
  if (auto i = std::get_if<std::int64_t>(&data_)) return *i;
  if (auto u = std::get_if<std::uint64_t>(&data_); u && *u <= INT64_MAX) {
    return static_cast<std::int64_t>(*u);
  }
  return std::nullopt;
}

const Value* Value::find(std::string_view key) const {
  const Object* object = as_object();
  if (!object) return nullptr;
  auto it = object->find(key);
  return it == object->end() ? nullptr : &it->second;
}

}  // namespace orv_json
