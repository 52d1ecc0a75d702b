// "to-number", "to-string", "to-boolean", "to-color" and the parser's
// automatic coercions to colours, formatted text and images.

#include "orv/piece_map/expression/coercion.hpp"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "evaluator.hpp"
#include "orv/base/hex.hpp"
#include "orv/base/number.hpp"
#include "unicode.hpp"

namespace orv_piece_map::expression {

namespace {

using K = ExprType::Kind;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Reads the digits after "0x". One leading plus is accepted, so "0x+1F" gives 31; no digits or a
// foreign character gives NaN.
double hex_to_number(std::string_view digits) {
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return kNaN;
  // Summed in 64 bits: a double sum rounds 2^64 - 1 up to 2^64, past the limit.
  std::uint64_t value = 0;
  for (char c : digits) {
    const int d = orv::hex_digit_value(c);
    if (d < 0) return kNaN;
    // Tested before the shift: above 2^60 - 1 another digit would push bits out of the top.
    // Sixteen F digits still pass, a seventeenth does not, and leading zeros cost nothing.
    if (value > (UINT64_MAX >> 4)) return kNaN;  // the integer must fit 64 bits
    value = value * 16 + static_cast<std::uint64_t>(d);
  }
  return static_cast<double>(value);
}

}  // namespace

// Blank text counts as 0, not as NaN; NaN is the signal for unreadable text, which the number
// coercion uses to move on to its next argument.
double text_to_number(std::string_view raw) {
  const std::string_view text = unicode::trim(raw);
  if (text.empty()) return 0;
  if (text == "Infinity" || text == "+Infinity") return std::numeric_limits<double>::infinity();
  if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    return hex_to_number(text.substr(2));
  // The decimal reader refuses inf/nan spellings, as wanted here.
  const std::optional<double> v = orv::number::parse_double(text, {.allow_plus = true});
  return v ? *v : kNaN;
}

// Returns the first argument whose type fits. Only a type mismatch moves on to the next one; an
// argument that fails to evaluate ends the whole assertion with its error.
ValueRef Evaluator::node(const Expr& e, const node::Assertion& n, ExprValue& out) {
  if (n.args.empty()) return fail(e, "Expected a value.");
  ExprType found;
  for (const auto& arg : n.args) {
    auto v = eval(*arg, out);
    if (!v) return v;
    if (!charge_items(**v)) return too_complex(e);
    found = (*v)->type_of();
    // check_subtype yields something on a mismatch, so an empty result means the value fits and
    // its reference is passed on as it is.
    if (!check_subtype(e.ty, found)) return v;
  }
  return fail(e, fmt::format("Expected value to be of type {}, but found {} instead.", e.ty.to_string(),
                             found.to_string()));
}

// Converts to the type of the expression itself. Number and colour try their arguments in turn
// until one converts; the other targets read just the first, so their argument list must not be
// empty.
ValueRef Evaluator::node(const Expr& e, const node::Coercion& n, ExprValue& out) {
  switch (e.ty.kind()) {
    case K::Number: {
      ExprValue last;
      for (const auto& arg : n.args) {
        ORV_EVAL(v, *arg);
        double x = kNaN;
        // Null converts to 0 at once, so arguments after it serve as fallbacks for unreadable
        // values, not for null.
        if (v.is_null()) return put(out, 0.0);
        if (const bool* b = v.as_boolean()) return put(out, *b ? 1.0 : 0.0);
        if (const double* d = v.as_number()) x = *d;
        else if (const std::string* s = v.as_string()) {
          if (!charge_work(s->size())) return too_complex(e);  // the text is read whole
          x = text_to_number(*s);
        }
        else if (const auto* a = v.as_array(); a && a->empty()) x = 0;
        else if (a && a->size() == 1) x = text_to_number(a->front().to_text_or_null());
        // An empty array has become 0 and a one-item array has been read through its item's text,
        // so ["12"] gives 12. What is still NaN, including a NaN number, leaves the turn to the
        // next argument.
        if (!std::isnan(x)) return put(out, x);
        // Kept for the error message, which quotes the last value tried.
        last = v;
      }
      return fail(e, fmt::format("Could not convert {} to number.", last.to_json()));
    }
    case K::Boolean: {
      ORV_EVAL(v, *n.args.front());
      // Text is judged by emptiness alone, so "false" and "0" are both true, while the numbers 0
      // and NaN are false.
      return put(out, is_truthy(v));
    }
    case K::Color: {
      ExprValue last;
      std::optional<std::string> pending;
      for (const auto& arg : n.args) {
        ExprValue storage;
        auto ref = eval(*arg, storage);
        if (!ref) return ref;
        const ExprValue& v = **ref;
        // The rgba message belongs to the latest argument only; without the reset, an earlier bad
        // array would mask the failure of a later text.
        pending.reset();
        if (v.as_color()) {
          // A colour held elsewhere can be returned by reference, but one in this iteration's
          // storage must be copied out before that storage goes away.
          if (*ref != &storage) return ref;
          return put(out, *v.as_color());
        }
        if (const std::string* s = v.as_string()) {
          if (!charge_work(s->size())) return too_complex(e);  // the text is lowercased whole
          if (auto c = Color::parse(*s)) return put(out, *c);
        } else if (const auto* a = v.as_array()) {
          if (a->size() != 3 && a->size() != 4) {
            pending = fmt::format(
                "Invalid rgba value {}: expected an array containing either three or four numeric values.",
                v.to_json());
          } else {
            const double r = (*a)[0].as_number_or_nan(), g = (*a)[1].as_number_or_nan(),
                         b = (*a)[2].as_number_or_nan();
            const std::optional<double> alpha =
                a->size() == 4 ? std::optional((*a)[3].as_number_or_nan()) : std::nullopt;
            // Validation works on the 0 to 255 scale, so it has to come before the division by
            // 255. Alpha is already a fraction and defaults to 1.
            pending = validate_rgba(r, g, b, alpha);
            if (!pending) return put(out, Color{r / 255, g / 255, b / 255, alpha.value_or(1)});
          }
        }
        last = v;
      }
      if (pending) return fail(e, std::move(*pending));
      const std::string* s = last.as_string();
      return fail(e, fmt::format("Could not parse color from value '{}'", s ? *s : last.to_json()));
    }
    case K::Formatted: {
      ORV_EVAL(v, *n.args.front());
      FormattedSection section;
      section.text = v.to_string();
      return build(e, out, ExprValue::Formatted{std::move(section)});
    }
    case K::ResolvedImage: {
      ORV_EVAL(v, *n.args.front());
      std::string name = v.to_string();
      // An empty name means no image, so the result is null.
      if (name.empty()) return null();
      return build(e, out, ResolvedImage{std::move(name), false});
    }
    default: {
      ORV_EVAL(v, *n.args.front());
      if (v.as_string() && v_ref != &v_storage) return v_ref;  // a text is its own text
      return build(e, out, v.to_string());
    }
  }
}

}  // namespace orv_piece_map::expression
