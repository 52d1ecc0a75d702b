/*
 * Turns expression values into JSON trees and JSON trees into text. The two steps are independent:
 * to_json_value builds a tree, and json_value_text prints one through the recursive write_text.
 * Both map NaN and the infinities to null, because JSON has no token for them.
 */
#include "orv/piece_map/expression/json_value.hpp"

#include <cmath>

#include "orv/json/writer.hpp"
#include "orv/piece_map/expression/number_text.hpp"

namespace orv_piece_map::expression {

// Kinds without a JSON counterpart, colors among them, become their string form, so the conversion
// cannot be reversed from the result alone. Arrays and objects convert item by item, at any depth.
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

namespace {

void write_text(orv_json::Writer& w, const orv_json::Value& value) {
  switch (value.kind()) {
    case orv_json::Kind::Null: w.null(); return;
    case orv_json::Kind::Bool: w.boolean(*value.as_bool()); return;
    // Unsigned is tried before signed, so the signed branch is left with values that do not fit
    // the first, such as -3. Numbers that fit neither, such as 0.5, take their text from
    // number_to_string and so match the way expressions print them.
    case orv_json::Kind::Number: {
      const double n = *value.as_double();
      if (!std::isfinite(n)) w.null();
      else if (const auto u = value.as_u64()) w.number(*u);
      else if (const auto i = value.as_i64()) w.number(*i);
      else w.number_text(number_to_string(n));
      return;
    }
    case orv_json::Kind::String: w.string(*value.as_string()); return;
    case orv_json::Kind::Array:
      w.begin_array();
      for (const auto& item : *value.as_array()) write_text(w, item);
      w.end_array();
      return;
    case orv_json::Kind::Object:
      w.begin_object();
      // Members are written in the object's own iteration order; nothing is sorted here.
      for (const auto& [name, member] : *value.as_object()) {
        w.key(name);
        write_text(w, member);
      }
      w.end_object();
      return;
  }
}

}  // namespace

std::string json_value_text(const orv_json::Value& value) {
  std::string out;
  orv_json::Writer w(out);
  write_text(w, value);
  return out;
}

}  // namespace orv_piece_map::expression
