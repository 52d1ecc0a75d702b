/*
 * Compares, keys and measures JSON values for the style conversions. same_json and same_json_key
 * must agree on what is equal, so a change to one needs the same change in the other.
 */
#include "json_support.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "orv/piece_map/expression/parser.hpp"

namespace orv_piece_map::style {

bool same_json(const orv_json::Value& a, const orv_json::Value& b) {
  if (a.is_number() && b.is_number()) return *a.as_double() == *b.as_double();
  // Once one side is a container, the other must be the same kind; members are compared in
  // iteration order, names included.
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

namespace {

// Every value's text ends where it can be told from what follows: numbers
// and string lengths end with ';', containers with their closing bracket.
void append_key(std::string& out, const orv_json::Value& v) {
  if (v.is_number()) {
    const double x = *v.as_double();
    fmt::format_to(std::back_inserter(out), "n{};", x == 0 ? 0.0 : x);  // -0.0 is 0
  } else if (const orv_json::String* s = v.as_string()) {
    fmt::format_to(std::back_inserter(out), "s{};", s->size());
    out += s->view();
  } else if (const auto* items = v.as_array()) {
    out += '[';
    for (const orv_json::Value& item : *items) append_key(out, item);
    out += ']';
  } else if (const auto* members = v.as_object()) {
    out += '{';
    for (const auto& [key, member] : *members) {
      fmt::format_to(std::back_inserter(out), "{};", key.size());
      out += key.view();
      append_key(out, member);
    }
    out += '}';
  } else if (v.is_bool()) {
    out += v == orv_json::Value(true) ? 't' : 'f';
  } else {
    out += 'z';
  }
}

}  // namespace

std::string same_json_key(const orv_json::Value& v) {
  std::string out;
  append_key(out, v);
  return out;
}

// Null and arrays also come out as "object".
std::string_view json_type_name(const orv_json::Value& v) {
  if (v.is_bool()) return "boolean";
  if (v.is_number()) return "number";
  if (v.is_string()) return "string";
  return "object";
}

bool are_match_labels(std::span<const orv_json::Value> values) {
  constexpr double kMaxLabel = 9007199254740991.0;
  // An empty list passes here, since no value breaks the rule. Mixed strings and numbers fail both
  // tests.
  if (std::ranges::all_of(values, &orv_json::Value::is_string)) return true;
  return std::ranges::all_of(values, [&](const orv_json::Value& v) {
    if (!v.is_number()) return false;
    const double x = *v.as_double();
    return std::trunc(x) == x && std::abs(x) <= kMaxLabel;
  });
}

// A missing member and one that is explicitly null look the same to the caller.
orv_json::Value member_or_null(const orv_json::Object& object, std::string_view key) {
  const auto it = object.find(key);
  return it == object.end() ? orv_json::Value() : it->second;
}

bool charge_copies(std::size_t copies, const orv_json::Value& value) {
  expression::DocumentParseBudget* budget = expression::DocumentParseBudget::current();
  // Returning on zero copies also keeps the division below from dividing by zero.
  if (!budget || copies == 0) return true;
  const std::size_t each = expression::parse_cost(value);
  // Three copies of cost 10 spend 30; a product too large for size_t is charged as SIZE_MAX
  // instead of wrapping to a small cost.
  return budget->spend(each > SIZE_MAX / copies ? SIZE_MAX : copies * each);
}

}  // namespace orv_piece_map::style
