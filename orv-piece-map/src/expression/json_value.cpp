#include "orv/piece_map/expression/json_value.hpp"

#include <cmath>

#include "orv/piece_map/expression/number_text.hpp"

namespace orv_piece_map::expression {

orv_json::Value to_json_value(const ExprValue& value) {
  using K = ExprValue::Kind;
  switch (value.kind()) {
    case K::Null: return nullptr;
    case K::Boolean: return *value.as_boolean();
    case K::Number: {
      const double n = *value.as_number();
      return std::isfinite(n) ? orv_json::Value(n) : orv_json::Value(nullptr);
    }
    case K::String: return *value.as_string();
    case K::Color: return value.as_color()->to_string();
    case K::Array: {
      orv_json::Array items;
      items.reserve(value.as_array()->size());
      for (const auto& item : *value.as_array()) items.push_back(to_json_value(item));
      return items;
    }
    case K::Object: {
      orv_json::Object members;
      for (const auto& [name, member] : *value.as_object()) members.emplace(name, to_json_value(member));
      return members;
    }
    default: return value.to_string();
  }
}

std::string json_value_text(const orv_json::Value& value) {
  switch (value.kind()) {
    case orv_json::Kind::Null: return "null";
    case orv_json::Kind::Bool: return *value.as_bool() ? "true" : "false";
    case orv_json::Kind::Number: {
      const double n = *value.as_double();
      if (!std::isfinite(n)) return "null";
      if (const auto u = value.as_u64()) return std::to_string(*u);
      if (const auto i = value.as_i64()) return std::to_string(*i);
      return number_to_string(n);
    }
    case orv_json::Kind::String: return json_quote(*value.as_string());
    case orv_json::Kind::Array: {
      std::string out = "[";
      for (const auto& item : *value.as_array()) {
        if (out.size() > 1) out += ',';
        out += json_value_text(item);
      }
      return out + "]";
    }
    case orv_json::Kind::Object: {
      std::string out = "{";
      for (const auto& [name, member] : *value.as_object()) {
        if (out.size() > 1) out += ',';
        out += json_quote(name) + ":" + json_value_text(member);
      }
      return out + "}";
    }
  }
  return "null";
}

}  // namespace orv_piece_map::expression
