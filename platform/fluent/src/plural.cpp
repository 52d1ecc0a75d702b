#include "plural.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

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
  // A maximum below its minimum rounds the number first, which then shows
  // padded to the minimum: 1.5 with at least two fraction digits and at
  // most none shows as 2.00, and is selected as that.
  std::optional<icu::number::Precision> rounding;
  if (o.minimum_significant_digits || o.maximum_significant_digits) {
    int min = std::clamp(o.minimum_significant_digits.value_or(1), 1, 21);
    int max = std::clamp(o.maximum_significant_digits.value_or(21), 1, 21);
    if (max < min) {
      rounding = icu::number::Precision::minMaxSignificantDigits(1, max);
      max = min;
    }
    precision = icu::number::Precision::minMaxSignificantDigits(min, max);
  } else {
    // Percents show no fraction digits beyond the minimum unless asked to.
    int min = std::clamp(o.minimum_fraction_digits.value_or(0), 0, 20);
    int shown_by_default = o.style == NumberStyle::percent ? min : std::max(min, 3);
    int max = std::clamp(o.maximum_fraction_digits.value_or(shown_by_default), 0, 20);
    if (max < min) {
      rounding = icu::number::Precision::minMaxFraction(0, max);
      max = min;
    }
    precision = icu::number::Precision::minMaxFraction(min, max);
  }
  UErrorCode status = U_ZERO_ERROR;
  // A percent is the shown decimal shifted by two places. The float product
  // can fall on the other side of a tie (4.025 * 100 is 402.50000000000006
  // while 402.5 shows as 402), so the shift is left to the formatter.
  const auto formatter = icu::number::NumberFormatter::withLocale(locale_);
  auto formatted = formatter.precision(rounding.value_or(precision))
                       .scale(percent ? icu::number::Scale::powerOfTen(2) : icu::number::Scale::none())
                       .formatDouble(number.value, status);
  if (rounding && U_SUCCESS(status)) {
    const std::string rounded = formatted.toDecimalNumber<std::string>(status);
    if (U_SUCCESS(status))
      formatted = formatter.precision(precision).formatDecimal(icu::StringPiece(rounded.data(), rounded.size()), status);
  }
  if (U_FAILURE(status)) return "other";
  icu::UnicodeString keyword = plural->select(formatted, status);
  if (U_FAILURE(status)) return "other";
  return to_utf8(keyword);
}

}  // namespace orv::fluent
