#pragma once
// The runtime values of the style expression language: what an expression
// evaluates to, what a literal holds and what a property defaults to. A value
// owns all its contents; copying is a deep copy.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "orv/piece_map/expression/color.hpp"
#include "orv/piece_map/expression/type.hpp"

namespace orv_piece_map::expression {

struct FormattedSection {
  std::string text;  // empty for an image run
  std::optional<std::string> image;
  std::optional<double> scale;
  std::optional<std::vector<std::string>> font_stack;
  std::optional<Color> text_color;
  std::optional<std::string> vertical_align;
  friend bool operator==(const FormattedSection&, const FormattedSection&) = default;
};

struct ResolvedImage {
  std::string name;
  bool available = false;
  friend bool operator==(const ResolvedImage&, const ResolvedImage&) = default;
};

struct CollatorValue {
  bool case_sensitive = false;
  bool diacritic_sensitive = false;
  std::optional<std::string> locale;
  friend bool operator==(const CollatorValue&, const CollatorValue&) = default;
};

struct Null {
  friend bool operator==(Null, Null) = default;
};

enum class CompareOp { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual };

namespace detail {

// A value of a large, rarely used kind held on the heap, so that every value
// stays as small as a string: features, tables and results hold many values.
// Copies are deep; a moved-from box reads as an empty T.
template <class T>
class Boxed {
 public:
  explicit Boxed(T value) : p_(std::make_unique<T>(std::move(value))) {}
  Boxed(const Boxed& other) : p_(other.p_ ? std::make_unique<T>(*other.p_) : nullptr) {}
  Boxed& operator=(const Boxed& other) {
    if (this != &other) p_ = other.p_ ? std::make_unique<T>(*other.p_) : nullptr;
    return *this;
  }
  Boxed(Boxed&&) noexcept = default;
  Boxed& operator=(Boxed&&) noexcept = default;

  const T& get() const {
    static const T empty{};
    return p_ ? *p_ : empty;
  }
  friend bool operator==(const Boxed& a, const Boxed& b) { return a.get() == b.get(); }

 private:
  std::unique_ptr<T> p_;
};

template <class T>
const T* unbox(const Boxed<T>* boxed) {
  return boxed ? &boxed->get() : nullptr;
}

}  // namespace detail

class ExprValue {
 public:
  using Array = std::vector<ExprValue>;
  using Object = std::map<std::string, ExprValue, std::less<>>;  // byte order of keys
  using Formatted = std::vector<FormattedSection>;

  // Kinds in the language's order; the index of the variant alternative.
  enum class Kind { Null, Boolean, Number, String, Color, Array, Object, Formatted, ResolvedImage, Collator };

  ExprValue() = default;
  ExprValue(Null) {}
  ExprValue(bool b) : v_(b) {}
  ExprValue(double n) : v_(n) {}
  ExprValue(int n) : v_(static_cast<double>(n)) {}
  ExprValue(std::string s) : v_(std::move(s)) {}
  ExprValue(const char* s) : v_(std::string(s)) {}
  ExprValue(Color c) : v_(c) {}
  ExprValue(Array a) : v_(std::move(a)) {}
  ExprValue(Object o) : v_(detail::Boxed<Object>(std::move(o))) {}
  ExprValue(Formatted f) : v_(std::move(f)) {}
  ExprValue(ResolvedImage i) : v_(detail::Boxed<ResolvedImage>(std::move(i))) {}
  ExprValue(CollatorValue c) : v_(detail::Boxed<CollatorValue>(std::move(c))) {}

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool is_null() const { return kind() == Kind::Null; }

  const bool* as_boolean() const { return std::get_if<bool>(&v_); }
  const double* as_number() const { return std::get_if<double>(&v_); }
  const std::string* as_string() const { return std::get_if<std::string>(&v_); }
  const Color* as_color() const { return std::get_if<Color>(&v_); }
  const Array* as_array() const { return std::get_if<Array>(&v_); }
  const Object* as_object() const { return detail::unbox(std::get_if<detail::Boxed<Object>>(&v_)); }
  const Formatted* as_formatted() const { return std::get_if<Formatted>(&v_); }
  const ResolvedImage* as_image() const { return detail::unbox(std::get_if<detail::Boxed<ResolvedImage>>(&v_)); }
  const CollatorValue* as_collator() const { return detail::unbox(std::get_if<detail::Boxed<CollatorValue>>(&v_)); }

  // The double of a number; NaN for every other kind.
  double as_number_or_nan() const;

  ExprType type_of() const;
  // The text "to-string" gives ("" for null).
  std::string to_string() const;
  // JSON-like text: arrays, objects and collators inside to_string.
  std::string to_json() const;
  // "null" for null, else to_string().
  std::string to_text_or_null() const;

  // The "==" family without a collator.
  static bool compare(const ExprValue& lhs, CompareOp op, const ExprValue& rhs);

  // Structural equality of the representation (tests, caches); the
  // language's own "==" is compare().
  friend bool operator==(const ExprValue&, const ExprValue&) = default;

 private:
  std::variant<Null, bool, double, std::string, Color, Array, detail::Boxed<Object>, Formatted,
               detail::Boxed<ResolvedImage>, detail::Boxed<CollatorValue>>
      v_;
};

// Membership for "in" on arrays: only null, boolean, number and string needles match.
bool array_contains(const ExprValue::Array& items, const ExprValue& needle);
// First matching position at or after `start`, counted from the beginning.
std::optional<std::size_t> array_index_of(const ExprValue::Array& items, const ExprValue& needle,
                                          std::size_t start);
// Position of `needle` in `haystack` (both code points), trying starts first..last.
std::optional<std::size_t> chars_index_of(const std::u32string& haystack, const std::u32string& needle,
                                          std::size_t first, std::size_t last);
// Number of Unicode scalar values.
std::size_t char_count(std::string_view text);

// A JSON string literal: quotes, backslashes and control characters escaped.
std::string json_quote(std::string_view text);

}  // namespace orv_piece_map::expression
