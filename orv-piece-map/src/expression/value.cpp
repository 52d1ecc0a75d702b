/*
 * Gives expression values their type, text and JSON forms, and the comparisons and searches built
 * on them. to_string serves plain text and hands arrays, objects and collators to to_json, which
 * recurses through nested values. Equality and array searches share scalar_equal, so "==" and
 * membership agree on what matches.
 */
#include "orv/piece_map/expression/value.hpp"

#include <cmath>
#include <limits>

#include "orv/base/utf8.hpp"
#include "orv/json/writer.hpp"
#include "orv/piece_map/expression/number_text.hpp"

namespace orv_piece_map::expression {

// Tables, features and results hold values by the thousand: the large kinds
// stay boxed so that a value is no bigger than a string and its kind.
static_assert(sizeof(ExprValue) <= sizeof(std::string) + sizeof(void*));

// A stored NaN and a value that is not a number look the same to the caller.
double ExprValue::as_number_or_nan() const {
  if (const double* n = as_number()) return *n;
  return std::numeric_limits<double>::quiet_NaN();
}

ExprType ExprValue::type_of() const {
  using K = ExprType::Kind;
  switch (kind()) {
    case Kind::Null: return K::Null;
    case Kind::Boolean: return K::Boolean;
    case Kind::Number: return K::Number;
    case Kind::String: return K::String;
    case Kind::Color: return K::Color;
    case Kind::Object: return K::Object;
    case Kind::Formatted: return K::Formatted;
    case Kind::ResolvedImage: return K::ResolvedImage;
    case Kind::Collator: return K::Collator;
    case Kind::Array: {
      const Array& items = *as_array();
      // Length 0 with value items is the form check_subtype lets stand for an empty array of any
      // item type.
      if (items.empty()) return ExprType::array(ExprType(), 0);
      // The first item's type, unless the items differ or hold arrays.
      ExprType item = items.front().type_of();
      // [1, 2] gives array<number, 2> and [1, "a"] gives array<value, 2>. A lone item skips this
      // loop, so [[1]] keeps its inner type while [[1], [2]] becomes array<value, 2>.
      for (std::size_t i = 1; i < items.size(); ++i) {
        ExprType next = items[i].type_of();
        if (!(next == item) || next.is(K::Array)) {
          item = ExprType();
          break;
        }
      }
      return ExprType::array(std::move(item), items.size());
    }
  }
  return ExprType();
}

std::string json_quote(std::string_view text) {
  std::string out;
  orv_json::Writer(out).string(text);
  return out;
}

// A string is bare here but quoted inside an array or object, because those go through to_json.
std::string ExprValue::to_string() const {
  switch (kind()) {
    case Kind::Null: return "";
    case Kind::Boolean: return *as_boolean() ? "true" : "false";
    case Kind::Number: return number_to_string(*as_number());
    case Kind::String: return *as_string();
    case Kind::Color: return as_color()->to_string();
    case Kind::Formatted: {
      std::string out;
      for (const auto& section : *as_formatted()) out += section.text;
      return out;
    }
    case Kind::ResolvedImage: return as_image()->name;
    case Kind::Array:
    case Kind::Object:
    case Kind::Collator: return to_json();
  }
  return "";
}

std::string ExprValue::to_json() const {
  switch (kind()) {
    case Kind::Null: return "null";
    case Kind::Boolean: return *as_boolean() ? "true" : "false";
    case Kind::Number: {
      const double n = *as_number();
      // JSON has no NaN or infinity, so they become null.
      return std::isfinite(n) ? number_to_string(n) : "null";
    }
    case Kind::String: return json_quote(*as_string());
    case Kind::Color: {
      const Color& c = *as_color();
      // Channels are written multiplied by alpha: red 1 at alpha 0.5 is written as 0.5.
      return "{\"r\":" + number_to_string(c.r * c.a) + ",\"g\":" + number_to_string(c.g * c.a) +
             ",\"b\":" + number_to_string(c.b * c.a) + ",\"a\":" + number_to_string(c.a) + "}";
    }
    case Kind::Array: {
      std::string out = "[";
      const Array& items = *as_array();
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        out += items[i].to_json();
      }
      return out + "]";
    }
    case Kind::Object: {
      std::string out = "{";
      bool first = true;
      for (const auto& [key, value] : *as_object()) {
        if (!first) out += ',';
        first = false;
        out += json_quote(key) + ":" + value.to_json();
      }
      return out + "}";
    }
    case Kind::Formatted: return json_quote(to_string());
    case Kind::ResolvedImage: {
      const ResolvedImage& image = *as_image();
      return "{\"name\":" + json_quote(image.name) +
             ",\"available\":" + (image.available ? "true" : "false") + "}";
    }
    case Kind::Collator: return "{}";
  }
  return "null";
}

// Keeps null apart from the empty string, which to_string renders alike.
std::string ExprValue::to_text_or_null() const { return is_null() ? "null" : to_string(); }

namespace {

// Equality of the four kinds "==" and membership look at; other kinds never match.
bool scalar_equal(const ExprValue& a, const ExprValue& b) {
  using Kind = ExprValue::Kind;
  // Nothing is converted: the number 1 and the string "1" are unequal.
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Kind::Null: return true;
    case Kind::Boolean: return *a.as_boolean() == *b.as_boolean();
    case Kind::Number: return *a.as_number() == *b.as_number();
    case Kind::String: return *a.as_string() == *b.as_string();
    // Even two identical arrays or colours are unequal, so NotEqual holds for them.
    default: return false;
  }
}

}  // namespace

// Ordering works between two numbers or two strings; other pairings answer false to each ordering
// operator.
bool ExprValue::compare(const ExprValue& lhs, CompareOp op, const ExprValue& rhs) {
  if (op == CompareOp::Equal) return scalar_equal(lhs, rhs);
  if (op == CompareOp::NotEqual) return !scalar_equal(lhs, rhs);
  int order;  // -1, 0, 1
  if (lhs.kind() == Kind::Number && rhs.kind() == Kind::Number) {
    const double a = *lhs.as_number(), b = *rhs.as_number();
    // NaN has no order, so even "<=" and ">=" are false.
    if (std::isnan(a) || std::isnan(b)) return false;
    order = a < b ? -1 : (a > b ? 1 : 0);
  } else if (lhs.kind() == Kind::String && rhs.kind() == Kind::String) {
    // Compares bytes, which for UTF-8 is code point order: "Z" sorts before "a", whatever the
    // language.
    const int c = lhs.as_string()->compare(*rhs.as_string());
    order = c < 0 ? -1 : (c > 0 ? 1 : 0);
  } else {
    return false;
  }
  switch (op) {
    case CompareOp::Less: return order < 0;
    case CompareOp::Greater: return order > 0;
    case CompareOp::LessEqual: return order <= 0;
    case CompareOp::GreaterEqual: return order >= 0;
    default: return false;
  }
}

bool array_contains(const ExprValue::Array& items, const ExprValue& needle) {
  return array_index_of(items, needle, 0).has_value();
}

// The index counts from the front of the array, not from `start`; a start past the end finds
// nothing.
std::optional<std::size_t> array_index_of(const ExprValue::Array& items, const ExprValue& needle,
                                          std::size_t start) {
  for (std::size_t i = start; i < items.size(); ++i)
    if (scalar_equal(items[i], needle)) return i;
  return std::nullopt;
}

std::optional<std::size_t> chars_index_of(const std::u32string& haystack, const std::u32string& needle,
                                          std::size_t first, std::size_t last) {
  // `last` is inclusive and limits where a match may begin, not where it ends: "an" in "banana"
  // from 2 to 3 is found at 3. Allowing i to equal the size lets an empty needle match at the very
  // end.
  for (std::size_t i = first; i <= last && i <= haystack.size(); ++i) {
    // i never exceeds the size here, so the unsigned subtraction cannot wrap.
    if (haystack.size() - i < needle.size()) continue;
    if (haystack.compare(i, needle.size(), needle) == 0) return i;
  }
  return std::nullopt;
}

std::size_t char_count(std::string_view text) { return orv::utf8::count_code_points(text); }

}  // namespace orv_piece_map::expression
