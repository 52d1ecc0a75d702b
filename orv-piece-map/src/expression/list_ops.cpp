/*
 * Supplies list helpers for expression operators: filtering arrays by item type, splitting and
 * parsing text, evaluating arguments and blending number lists. The functions share no state. Some
 * results own their items, but comma_parts, whitespace_parts and select_signatures_by_arity return
 * views or pointers into their input, which must outlive the result.
 */
#include "orv/piece_map/expression/list_ops.hpp"

#include <limits>

#include "orv/base/number.hpp"
#include "orv/base/utf8.hpp"
#include "unicode.hpp"

namespace orv_piece_map::expression {

// Items of another kind are dropped, not reported: [1, "a", 2] gives {1, 2}. The result can be
// shorter than the input, so compare the sizes where that matters. The three functions below work
// the same way.
std::vector<double> value_array_numbers(const ExprValue::Array& items) {
  std::vector<double> out;
  for (const auto& item : items)
    if (const double* n = item.as_number()) out.push_back(*n);
  return out;
}

std::vector<std::string> value_array_strings(const ExprValue::Array& items) {
  std::vector<std::string> out;
  for (const auto& item : items)
    if (const std::string* s = item.as_string()) out.push_back(*s);
  return out;
}

std::vector<double> json_array_numbers(const orv_json::Array& items) {
  std::vector<double> out;
  for (const auto& item : items)
    if (const auto n = item.as_double()) out.push_back(*n);
  return out;
}

std::vector<std::string> json_array_strings(const orv_json::Array& items) {
  std::vector<std::string> out;
  for (const auto& item : items)
    if (const orv_json::String* s = item.as_string()) out.push_back(*s);
  return out;
}

// All or nothing: one bad text discards the whole list. A trailing percent sign is only recorded,
// so "50%" gives the value 50 with percent set, and scaling is left to the caller. A lone "%" is
// refused because nothing remains after the sign is removed.
std::optional<std::vector<ComponentNumber>> parse_component_numbers(const std::vector<std::string_view>& texts) {
  std::vector<ComponentNumber> out;
  out.reserve(texts.size());
  for (std::string_view text : texts) {
    ComponentNumber c;
    if (!text.empty() && text.back() == '%') {
      c.percent = true;
      text.remove_suffix(1);
    }
    if (text.empty()) return std::nullopt;
    // Limits the characters before parsing, so words such as "inf" or "nan" and an uppercase
    // exponent are refused whatever parse_double accepts.
    for (char ch : text)
      if (!((ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == '.' || ch == 'e')) return std::nullopt;
    const std::optional<double> v = orv::number::parse_double(text, {.allow_plus = true});
    if (!v) return std::nullopt;
    c.value = *v;
    out.push_back(c);
  }
  return out;
}

// call_length counts the operator name as well as the arguments, hence the subtraction; it must be
// at least 1 or the unsigned value wraps.
std::vector<const CompoundOverload*> select_signatures_by_arity(const std::vector<CompoundOverload>& overloads,
                                                                std::size_t call_length) {
  std::vector<const CompoundOverload*> out;
  for (const auto& overload : overloads)
    if (overload.params.fits(call_length - 1)) out.push_back(&overload);
  return out;
}

// Evaluates from left to right and returns the first error, leaving the later arguments
// unevaluated.
std::expected<ExprValue::Array, ExprError> evaluate_arguments(const std::vector<ExprPtr>& args,
                                                              const EvaluationContext& ctx) {
  ExprValue::Array values;
  values.reserve(args.size());
  for (const auto& arg : args) {
    EvalResult v = evaluate(*arg, ctx);
    if (!v) return std::unexpected(std::move(v.error()));
    values.push_back(std::move(*v));
  }
  return values;
}

// Empty pieces are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty piece.
// The separator must not be empty, because the search moves forward by its length.
ExprValue::Array split_pieces(std::string_view text, std::string_view separator) {
  ExprValue::Array pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    pieces.emplace_back(std::string(text.substr(start, at - start)));
    if (at == std::string_view::npos) break;
    start = at + separator.size();
  }
  return pieces;
}

// Each piece holds the bytes that one decode call consumed, so a two-byte character stays whole.
// Unlike split_pieces, an empty text gives an empty array.
ExprValue::Array split_characters(std::string_view text) {
  ExprValue::Array pieces;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    orv::utf8::decode(text, pos);
    pieces.emplace_back(std::string(text.substr(start, pos - start)));
  }
  return pieces;
}

std::vector<std::string> join_item_texts(const ExprValue::Array& items) {
  std::vector<std::string> texts;
  texts.reserve(items.size());
  for (const auto& item : items) texts.push_back(item.to_string());
  return texts;
}

// Blends up to the shorter length and ignores the surplus items. With 10, 20 and t = 0.25 an item
// becomes 12.5. An item that is not a number turns into NaN without affecting its neighbours.
ExprValue::Array interpolate_number_arrays(const ExprValue::Array& lower, const ExprValue::Array& upper, double t) {
  const std::size_t n = std::min(lower.size(), upper.size());
  ExprValue::Array out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double a = lower[i].as_number_or_nan(), b = upper[i].as_number_or_nan();
    out.emplace_back((b - a) * t + a);
  }
  return out;
}

std::vector<std::string> expression_error_texts(const std::vector<ExprError>& errors) {
  std::vector<std::string> texts;
  texts.reserve(errors.size());
  for (const auto& error : errors) texts.push_back(error.to_string());
  return texts;
}

// Keeps empty parts, so a caller can notice a doubled or trailing comma: "a, ,b" gives "a", "" and
// "b".
std::vector<std::string_view> comma_parts(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    parts.push_back(unicode::trim(text.substr(start, comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return parts;
}

// Never yields an empty part, however long the run of spaces. Here start is npos while the scan is
// between words.
std::vector<std::string_view> whitespace_parts(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t pos = 0, start = std::string_view::npos;
  while (pos < text.size()) {
    // decode moves pos past the character, so its first byte is remembered to end a word before a
    // space of any byte length.
    const std::size_t at = pos;
    const bool space = unicode::is_white_space(orv::utf8::decode(text, pos));
    if (space && start != std::string_view::npos) {
      parts.push_back(text.substr(start, at - start));
      start = std::string_view::npos;
    } else if (!space && start == std::string_view::npos) {
      start = at;
    }
  }
  // A word that runs to the end of the text meets no closing space and is added here.
  if (start != std::string_view::npos) parts.push_back(text.substr(start));
  return parts;
}

}  // namespace orv_piece_map::expression
