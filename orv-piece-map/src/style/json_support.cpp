#include "json_support.hpp"

#include <algorithm>

namespace orv_piece_map::style {

bool same_json(const orv_json::Value& a, const orv_json::Value& b) {
  if (a.is_number() && b.is_number()) return *a.as_double() == *b.as_double();
  if (const auto* xs = a.as_array()) {
    const auto* ys = b.as_array();
    return ys && std::ranges::equal(*xs, *ys, same_json);
  }
  if (const auto* xs = a.as_object()) {
    const auto* ys = b.as_object();
    return ys && std::ranges::equal(*xs, *ys, [](const auto& x, const auto& y) {
             return x.first == y.first && same_json(x.second, y.second);
           });
  }
  return a == b;
}

std::string_view json_type_name(const orv_json::Value& v) {
  if (v.is_bool()) return "boolean";
  if (v.is_number()) return "number";
  if (v.is_string()) return "string";
  return "object";
}

orv_json::Value member_or_null(const orv_json::Object& object, std::string_view key) {
  const auto it = object.find(key);
  return it == object.end() ? orv_json::Value() : it->second;
}

}  // namespace orv_piece_map::style
