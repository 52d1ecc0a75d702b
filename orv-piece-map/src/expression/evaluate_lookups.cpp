// Lookups in arrays and texts: "at", "in", "index-of", "slice" and "length".

#include <fmt/format.h>

#include <cmath>

#include "evaluator.hpp"
#include "orv/piece_map/expression/number_text.hpp"
#include "unicode.hpp"

namespace orv_piece_map::expression {

namespace {

// Finds items, positions and ranges in arrays and texts. Operands are evaluated first, then the
// container's kind picks the array or the text path, and any other kind fails with a message
// naming the type found. Positions in texts count code points, not bytes. Indices for "index-of"
// and "slice" are clamped into range, whereas "at" reports an index out of range as an error.
// Searches and walks over characters are charged as work, because they take time without building
// anything.
std::string type_text(const ExprValue& v) { return v.type_of().to_string(); }

// A double index read as the language does: NaN counts as 0, the rest is
// truncated toward zero.
double truncated(double x) { return std::isnan(x) ? 0 : std::trunc(x); }

// The needle of "in" and "index-of" must be a scalar.
std::optional<std::string> needle_error(const ExprValue& needle) {
  using K = ExprValue::Kind;
  const K k = needle.kind();
  // Arrays, objects, colours and the other kinds fall through to the error.
  if (k == K::Null || k == K::Boolean || k == K::Number || k == K::String) return std::nullopt;
  return fmt::format("Expected first argument to be of type boolean, string, number or null, but found {} instead.",
                     type_text(needle));
}

// Called only once the haystack has proved to be neither a string nor an array.
std::string haystack_error(const ExprValue& haystack) {
  return fmt::format("Expected second argument to be of type array or string, but found {} instead.",
                     type_text(haystack));
}

// An index into a text or array of `length` items, clamped to 0..length in
// double arithmetic first so the cast to an integer stays defined for any
// value a feature can carry; negative ones may count from the end.
std::size_t clamp_index(double x, std::size_t length, bool negative_from_end) {
  // With length 5 and counting from the end, -2 becomes 3, -9 becomes -4 and then 0, 7.9 becomes 7
  // and then 5, and NaN becomes 0. Without counting from the end, -2 becomes 0.
  double i = truncated(x);
  if (i < 0 && negative_from_end) i += static_cast<double>(length);
  if (i < 0) return 0;
  // length itself is a valid result, meaning the position past the last item, so callers must not
  // read an item at it unchecked.
  if (i > static_cast<double>(length)) return length;
  return static_cast<std::size_t>(i);
}

}  // namespace

ValueRef Evaluator::node(const Expr& e, const node::At& n, ExprValue& out) {
  // The index is evaluated before the array, so when both fail the index's error is the one
  // returned.
  ORV_EVAL(index, *n.index);
  ORV_EVAL(array, *n.array);
  const ExprValue::Array* items = array.as_array();
  if (!items)
    return fail(e, fmt::format("Expected value to be of type array, but found {} instead.", type_text(array)));
  const double i = index.as_number_or_nan();
  // Range is tested before wholeness, so -0.5 is reported as out of bounds and not as a fraction.
  if (i < 0) return fail(e, fmt::format("Array index out of bounds: {} < 0.", number_to_string(i)));
  // The size is made signed before 1 is taken off, so index 0 into an empty array reads "0 > -1"
  // instead of wrapping to a huge number.
  if (i >= static_cast<double>(items->size()))
    return fail(e, fmt::format("Array index out of bounds: {} > {}.", number_to_string(i),
                               static_cast<long long>(items->size()) - 1));
  // NaN also ends here: it passes both range tests, since comparisons with it are false, and then
  // differs from itself. Past this line the cast to an index is defined.
  if (std::trunc(i) != i)
    return fail(e, fmt::format("Array index must be an integer, but found {} instead.", number_to_string(i)));
  const ExprValue& item = (*items)[static_cast<std::size_t>(i)];
  // An item of a value that outlives the call is itself a place; one of a
  // value built here is copied out before its storage goes.
  if (array_ref != &array_storage) return &item;
  ExprValue copy = item;
  return build(e, out, std::move(copy));
}

ValueRef Evaluator::node(const Expr& e, const node::In& n, ExprValue& out) {
  ORV_EVAL(needle, *n.needle);
  ORV_EVAL(haystack, *n.haystack);
  // A haystack that is not truthy, such as null, answers false before either type check, so even
  // an unsuitable needle gives no error. "index-of" has no such shortcut.
  if (!is_truthy(haystack)) return put(out, false);
  if (auto message = needle_error(needle)) return fail(e, std::move(*message));
  if (const std::string* s = haystack.as_string()) {
    const std::string text = needle.to_text_or_null();
    // Charged for the worst case, where the needle is compared at every position: 1000 bytes and a
    // needle of 5 count 5000 steps. An empty needle counts as 1 so that the product does not drop
    // to 0.
    if (!charge_work(s->size() * std::max<std::size_t>(text.size(), 1))) return too_complex(e);
    return put(out, s->find(text) != std::string::npos);
  }
  if (const auto* items = haystack.as_array()) {
    if (!charge_items(haystack)) return too_complex(e);
    return put(out, array_contains(*items, needle));
  }
  return fail(e, haystack_error(haystack));
}

ValueRef Evaluator::node(const Expr& e, const node::IndexOf& n, ExprValue& out) {
  ORV_EVAL(needle, *n.needle);
  ORV_EVAL(haystack, *n.haystack);
  if (auto message = needle_error(needle)) return fail(e, std::move(*message));
  double from = 0;
  if (n.start) {
    ORV_EVAL(start, *n.start);
    // A start that is not a number reads as NaN and so as 0, which searches from the beginning.
    from = truncated(start.as_number_or_nan());
  }
  if (const auto* items = haystack.as_array()) {
    if (!charge_items(haystack)) return too_complex(e);
    // A negative start counts from the end in an array, so -1 among 4 items starts at 3. In a
    // text, below, it means the beginning.
    const auto found = array_index_of(*items, needle, clamp_index(from, items->size(), true));
    return put(out, found ? static_cast<double>(*found) : -1.0);
  }
  if (const std::string* s = haystack.as_string()) {
    // Both texts become code points so that the start and the result count characters, even where
    // one takes several bytes in the string.
    const std::u32string text = unicode::code_points(*s);
    const std::u32string search = unicode::code_points(needle.to_text_or_null());
    if (!charge_work(text.size() * std::max<std::size_t>(search.size(), 1))) return too_complex(e);
    const std::size_t first = clamp_index(from, text.size(), false);
    const auto found = chars_index_of(text, search, first, text.size());
    return put(out, found ? static_cast<double>(*found) : -1.0);
  }
  return fail(e, haystack_error(haystack));
}

ValueRef Evaluator::node(const Expr& e, const node::Slice& n, ExprValue& out) {
  ORV_EVAL(input, *n.input);
  ORV_EVAL(start, *n.start);
  std::optional<double> end;
  if (n.end) {
    ORV_EVAL(v, *n.end);
    end = v.as_number_or_nan();
  }
  // Turns start and end into a pair with b <= f, both within 0..length. For length 5, start -3
  // without an end gives (2, 5), and start 3 with end 1 gives (3, 3), an empty slice. Both uses
  // below depend on this order: f - b would otherwise wrap, and the iterators would be reversed.
  const auto range = [&](std::size_t length) {
    const std::size_t b = clamp_index(start.as_number_or_nan(), length, true);
    // An end that is present but not a number reads as NaN and so as 0, unlike an absent end,
    // which means the full length.
    const std::size_t f = end ? clamp_index(*end, length, true) : length;
    return std::pair(b, std::max(b, f));
  };
  if (const std::string* s = input.as_string()) {
    if (!charge_work(s->size())) return too_complex(e);  // every character is read
    const std::u32string text = unicode::code_points(*s);
    const auto [b, f] = range(text.size());
    return build(e, out, unicode::from_code_points(std::u32string_view(text).substr(b, f - b)));
  }
  if (const auto* items = input.as_array()) {
    const auto [b, f] = range(items->size());
    return build(e, out,
                 ExprValue::Array(items->begin() + static_cast<std::ptrdiff_t>(b),
                                  items->begin() + static_cast<std::ptrdiff_t>(f)));
  }
  return fail(e, fmt::format("Expected first argument to be of type array or string, but found {} instead.",
                             type_text(input)));
}

ValueRef Evaluator::node(const Expr& e, const node::Length& n, ExprValue& out) {
  ORV_EVAL(input, *n.input);
  if (const std::string* s = input.as_string()) {
    if (!charge_work(s->size())) return too_complex(e);  // every character is counted
    // Counts characters, in line with the positions used by "index-of" and "slice".
    return put(out, static_cast<double>(char_count(*s)));
  }
  // The size of an array is known without a walk, so no work is charged.
  if (const auto* items = input.as_array()) return put(out, static_cast<double>(items->size()));
  return fail(e, fmt::format("Expected value to be of type string or array, but found {} instead.",
                             type_text(input)));
}

}  // namespace orv_piece_map::expression
