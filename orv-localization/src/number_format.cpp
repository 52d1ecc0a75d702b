// NUMBER and the value formatter. Rounding is done here, on the exact
// shortest decimal of the double, so that 2.5 → 2 and 0.125 → 12% come out
// the same whatever the locale data would do with a binary double; the
// locale data only places digits, separators and grouping.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include "orv/base/number.hpp"
#include "orv/localization/fluent_functions.hpp"

namespace orv_localization {
namespace {

using orv::fluent::FluentNumber;
using orv::fluent::Memo;
using orv::fluent::NumberOptions;
using orv::fluent::NumberStyle;

constexpr int kMaxFractionDigits = 20;
constexpr int kMaxIntegerDigits = 21;

// sign × 0.digits × 10^point; digits has no leading or trailing zeros, and is
// empty for zero.
struct Decimal {
  bool negative = false;
  std::string digits;
  int point = 0;
  int shown_fraction = 0;  // fraction digits to show, trailing zeros included

  static std::optional<Decimal> from_double(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (ec != std::errc()) return std::nullopt;
    std::string_view text(buffer, end - buffer);
    Decimal d;
    if (text.front() == '-') {
      d.negative = true;
      text.remove_prefix(1);
    }
    auto e = text.find('e');
    int exponent = *orv::number::parse_int<int>(text.substr(e + 1), true);
    for (char c : text.substr(0, e))
      if (c != '.') d.digits.push_back(c);
    d.point = exponent + 1;
    d.trim();
    return d;
  }

  void trim() {
    std::size_t lead = leading_zeros();
    digits.erase(0, lead);
    point -= static_cast<int>(lead);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    if (digits.empty()) point = 0;
  }
  std::size_t leading_zeros() const {
    std::size_t i = 0;
    while (i < digits.size() && digits[i] == '0') ++i;
    return i;
  }
  int fraction_digits() const { return std::max(0, static_cast<int>(digits.size()) - point); }

  // Rounds half to even so that `keep` digits remain (counted from the
  // first digit; may be zero or negative).
  void round_to_digits(int keep) {
    if (keep >= static_cast<int>(digits.size())) return;
    if (keep < 0) {
      digits.clear();
      point = 0;
      return;
    }
    char first_dropped = digits[keep];
    bool rest_nonzero = digits.find_first_not_of('0', keep + 1) != std::string::npos;
    bool last_kept_odd = keep > 0 && (digits[keep - 1] - '0') % 2 == 1;
    bool up = first_dropped > '5' || (first_dropped == '5' && (rest_nonzero || last_kept_odd));
    digits.resize(keep);
    if (up) {
      int i = keep - 1;
      while (i >= 0 && digits[i] == '9') digits[i--] = '0';
      if (i >= 0) {
        ++digits[i];
      } else {
        digits.insert(digits.begin(), '1');
        ++point;
      }
    }
    trim();
  }
  void round_to_fraction(int fraction) { round_to_digits(point + fraction); }

  // "-12.50": plain ASCII, as the locale data's decimal parser expects. A
  // negative zero, and a negative value rounded to zero, keep their sign:
  // "0" would read back as another number than the one shown.
  std::string text() const {
    std::string out = negative ? "-" : "";
    if (point <= 0) out.push_back('0');
    for (int i = 0; i < point; ++i) out.push_back(i < static_cast<int>(digits.size()) ? digits[i] : '0');
    if (shown_fraction > 0) {
      out.push_back('.');
      for (int i = 0; i < shown_fraction; ++i) {
        int index = point + i;
        out.push_back(index >= 0 && index < static_cast<int>(digits.size()) ? digits[index] : '0');
      }
    }
    return out;
  }
};

void apply_digit_options(Decimal& d, const NumberOptions& o) {
  if (o.minimum_significant_digits || o.maximum_significant_digits) {
    if (o.maximum_significant_digits) d.round_to_digits(std::max(*o.maximum_significant_digits, 1));
    int padded = 0;
    if (o.minimum_significant_digits && !d.digits.empty())
      padded = *o.minimum_significant_digits - d.point;
    else if (o.minimum_significant_digits)
      padded = *o.minimum_significant_digits - 1;  // zero: "0.00" shows 3
    // Only the padding is capped: the digits the value keeps all show, even
    // far below the point (at most some 340 places for the tiniest double).
    d.shown_fraction = std::max(d.fraction_digits(), std::min(padded, kMaxFractionDigits));
  } else {
    int minimum = o.minimum_fraction_digits.value_or(0);
    int maximum = o.maximum_fraction_digits.value_or(
        o.style == NumberStyle::percent || minimum > 3 ? minimum : 3);
    d.round_to_fraction(std::min(maximum, kMaxFractionDigits));
    d.shown_fraction = std::max(d.fraction_digits(), std::min(minimum, kMaxFractionDigits));
  }
}

icu::Locale locale_of(const Memo& memo) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale = icu::Locale::forLanguageTag(memo.language_tag(), status);
  return U_SUCCESS(status) ? locale : icu::Locale("en");
}

std::optional<std::string> format_decimal(Memo& memo, const Decimal& d, const NumberOptions& o) {
  using icu::number::LocalizedNumberFormatter;
  std::string ascii = d.text();
  int integers = std::clamp(o.minimum_integer_digits.value_or(1), 1, kMaxIntegerDigits);
  // One formatter per grouping, fraction width and integer width: building
  // one costs far more than formatting, and a kept one gets compiled by the
  // locale data after a few uses.
  auto key = static_cast<std::uint32_t>((o.use_grouping ? 1 : 0) | integers << 1 | d.shown_fraction << 6);
  return memo.with<LocalizedNumberFormatter>(
      key,
      [&] {
        return std::make_unique<LocalizedNumberFormatter>(
            icu::number::NumberFormatter::withLocale(locale_of(memo))
                .grouping(o.use_grouping ? UNUM_GROUPING_AUTO : UNUM_GROUPING_OFF)
                .precision(icu::number::Precision::minMaxFraction(d.shown_fraction, d.shown_fraction))
                .integerWidth(icu::number::IntegerWidth::zeroFillTo(integers)));
      },
      [&](LocalizedNumberFormatter* formatter) -> std::optional<std::string> {
        if (!formatter) return std::nullopt;
        UErrorCode status = U_ZERO_ERROR;
        auto formatted = formatter->formatDecimal(icu::StringPiece(ascii.data(), ascii.size()), status);
        if (U_FAILURE(status)) return std::nullopt;
        std::string out;
        formatted.toString(status).toUTF8String(out);
        if (U_FAILURE(status)) return std::nullopt;
        return out;
      });
}

bool has_arabic_indic_digit(std::string_view text) {
  // U+0660..U+0669 are D9 A0..D9 A9 in UTF-8.
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) == 0xD9 && static_cast<unsigned char>(text[i + 1]) >= 0xA0 &&
        static_cast<unsigned char>(text[i + 1]) <= 0xA9)
      return true;
  return false;
}

}  // namespace

PercentPattern percent_pattern(std::string_view tag, std::string_view number_text) {
  if (has_arabic_indic_digit(number_text)) return {"", "\u066A"};
  std::size_t cut = tag.find_first_of("-_");
  std::string_view language = tag.substr(0, cut);
  std::string_view region;
  if (cut != std::string_view::npos) {
    std::string_view rest = tag.substr(cut + 1);
    std::string_view next = rest.substr(0, rest.find_first_of("-_"));
    if (next.size() == 2) region = next;
  }
  if (language.size() != 2) return {"", "%"};
  if (language == "fr") return {"", region == "CH" ? "%" : "\u202F%"};
  if (language == "de") return {"", region == "CH" || region == "LI" ? "%" : "\u00A0%"};
  static constexpr std::string_view kSpaced[] = {"es", "ca", "sv", "nb", "nn", "no", "da", "fi", "ru", "cs", "sk"};
  if (std::find(std::begin(kSpaced), std::end(kSpaced), language) != std::end(kSpaced)) return {"", "\u00A0%"};
  if (language == "tr") return {"%", ""};
  if (language == "eu") return {"%\u00A0", ""};
  return {"", "%"};
}

std::optional<std::string> format_fluent_number(const FluentValue& value, Memo& memo) {
  const FluentNumber* number = value.as_number();
  if (!number) return std::nullopt;
  const NumberOptions& o = number->options;
  bool percent = o.style == NumberStyle::percent;
  auto decimal = Decimal::from_double(number->value);
  // Infinity and NaN have no digits to place, and no percent sign either.
  if (!decimal) return number->default_text();
  if (percent) decimal->point += decimal->digits.empty() ? 0 : 2;
  apply_digit_options(*decimal, o);
  std::optional<std::string> text = format_decimal(memo, *decimal, o);
  if (!text) text = number->default_text();
  if (!percent) return text;
  PercentPattern pattern = percent_pattern(memo.language_tag(), *text);
  return std::string(pattern.prefix) + *text + std::string(pattern.suffix);
}

FluentValue number_function(std::span<const FluentValue> positional, const FluentArgs& named) {
  if (positional.empty()) return FluentValue::error();
  FluentNumber number;
  if (const std::string* text = positional.front().as_string()) {
    auto parsed = orv::number::parse_double(*text, {.allow_plus = true, .allow_inf_nan = true});
    if (!parsed) return FluentValue::error();
    number.value = *parsed;
  } else if (const FluentNumber* given = positional.front().as_number()) {
    number = *given;
  } else {
    return FluentValue::error();
  }
  number.options.merge(named);
  return number;
}

void configure_bundle(orv::fluent::Bundle& bundle) {
  bundle.set_value_formatter(format_fluent_number);
  // A refusal means the name is taken already; the first registration stays.
  bundle.add_function("NUMBER", number_function);
  bundle.add_function("DATETIME", datetime_function);
}

}  // namespace orv_localization
