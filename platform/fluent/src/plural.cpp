#include "plural.hpp"

#include <algorithm>
#include <cmath>

#include <unicode/numberformatter.h>

namespace orv::fluent {
namespace {

std::string to_utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

bool shows_fraction_digits(const NumberOptions& options) {
  return options.minimum_fraction_digits.value_or(0) > 0 || options.minimum_significant_digits ||
         options.maximum_significant_digits;
}

}  // namespace

icu::PluralRules* PluralSelector::rules(PluralType type) {
  auto& slot = type == PluralType::ordinal ? ordinal_ : cardinal_;
  if (!slot) {
    UErrorCode status = U_ZERO_ERROR;
    slot.reset(icu::PluralRules::forLocale(
        locale_, type == PluralType::ordinal ? UPLURAL_TYPE_ORDINAL : UPLURAL_TYPE_CARDINAL, status));
    if (U_FAILURE(status)) slot.reset();
  }
  return slot.get();
}

std::string PluralSelector::select(const FluentNumber& number) {
  icu::PluralRules* plural = rules(number.options.type);
  if (!plural || !std::isfinite(number.value)) return "other";
  const bool percent = number.options.style == NumberStyle::percent;
  const double value = percent ? number.value * 100 : number.value;
  // Whole numbers shown without fraction digits are the common case and
  // need no formatter.
  if (!shows_fraction_digits(number.options) && value == std::trunc(value) &&
      std::abs(value) < 9007199254740992.0)
    return to_utf8(plural->select(value));

  const NumberOptions& o = number.options;
  icu::number::Precision precision = icu::number::Precision::unlimited();
  if (o.minimum_significant_digits || o.maximum_significant_digits) {
    int min = std::clamp(o.minimum_significant_digits.value_or(1), 1, 21);
    int max = std::clamp(o.maximum_significant_digits.value_or(21), min, 21);
    precision = icu::number::Precision::minMaxSignificantDigits(min, max);
  } else {
    // Percents show no fraction digits beyond the minimum unless asked to.
    int min = std::clamp(o.minimum_fraction_digits.value_or(0), 0, 20);
    int shown_by_default = o.style == NumberStyle::percent ? min : std::max(min, 3);
    int max = std::clamp(o.maximum_fraction_digits.value_or(shown_by_default), min, 20);
    precision = icu::number::Precision::minMaxFraction(min, max);
  }
  UErrorCode status = U_ZERO_ERROR;
  // A percent is the shown decimal shifted by two places. The float product
  // can fall on the other side of a tie (4.025 * 100 is 402.50000000000006
  // while 402.5 shows as 402), so the shift is left to the formatter.
  auto formatted = icu::number::NumberFormatter::withLocale(locale_)
                       .precision(precision)
                       .scale(percent ? icu::number::Scale::powerOfTen(2) : icu::number::Scale::none())
                       .formatDouble(number.value, status);
  if (U_FAILURE(status)) return "other";
  icu::UnicodeString keyword = plural->select(formatted, status);
  if (U_FAILURE(status)) return "other";
  return to_utf8(keyword);
}

}  // namespace orv::fluent
