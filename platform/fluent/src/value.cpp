/*
 * Turns number literals and named arguments into values with display options, and stores arguments
 * by name. A literal's written decimals become a minimum fraction digit count, which merge can
 * later override from named arguments and default_text pads to. Lookups in the argument store scan
 * its entries while there are few and go through an index once there are enough.
 */
#include "orv/fluent/value.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "orv/base/number.hpp"

namespace orv::fluent {
namespace {

// Digit counts come from FTL literals or arguments; anything past these caps
// is a mistake and must not make a formatter allocate without bound.
constexpr double kMaxDigitOption = 1000;

// NaN is turned away first because clamp would let it through and its cast to int is undefined.
// Other numbers are clamped, then truncated: 2.7 gives 2, -1 gives 0, infinity gives 1000.
std::optional<int> digit_option(const FluentValue& value) {
  const FluentNumber* number = value.as_number();
  if (!number || std::isnan(number->value)) return std::nullopt;
  return static_cast<int>(std::clamp(number->value, 0.0, kMaxDigitOption));
}

}  // namespace

// Names not listed here, and values of the wrong kind, leave the options as they were.
// Unrecognized text does not: a style of "foo" resets the style to decimal.
void NumberOptions::merge(const FluentArgs& named) {
  for (const auto& [name, value] : named) {
    const std::string* text = value.as_string();
    if (name == "type") {
      if (text) type = *text == "ordinal" ? PluralType::ordinal : PluralType::cardinal;
    } else if (name == "style") {
      if (text)
        style = *text == "percent"    ? NumberStyle::percent
                : *text == "currency" ? NumberStyle::currency
                                      : NumberStyle::decimal;
    } else if (name == "currency") {
      if (text) currency = *text;
    } else if (name == "currencyDisplay") {
      if (text)
        currency_display = *text == "code"   ? CurrencyDisplay::code
                           : *text == "name" ? CurrencyDisplay::name
                                             : CurrencyDisplay::symbol;
    } else if (name == "useGrouping") {
      if (text) use_grouping = *text != "false";
    } else if (name == "minimumIntegerDigits") {
      if (auto n = digit_option(value)) minimum_integer_digits = n;
    } else if (name == "minimumFractionDigits") {
      if (auto n = digit_option(value)) minimum_fraction_digits = n;
    } else if (name == "maximumFractionDigits") {
      if (auto n = digit_option(value)) maximum_fraction_digits = n;
    } else if (name == "minimumSignificantDigits") {
      if (auto n = digit_option(value)) minimum_significant_digits = n;
    } else if (name == "maximumSignificantDigits") {
      if (auto n = digit_option(value)) maximum_significant_digits = n;
    }
  }
}

std::optional<FluentNumber> FluentNumber::from_literal(std::string_view raw) {
  auto value = orv::number::parse_double(raw);
  if (!value) return std::nullopt;
  FluentNumber number{*value, {}};
  // "1.50" has its dot at 1 and size 4, so 4 - 1 - 1 = 2 digits; "1" leaves the option unset.
  if (auto dot = raw.find('.'); dot != std::string_view::npos)
    number.options.minimum_fraction_digits = static_cast<int>(raw.size() - dot - 1);
  return number;
}

std::string FluentNumber::default_text() const {
  // Fixed notation of the largest double takes 309 digits, so the buffer has to be this long.
  char buffer[400];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  std::string text = ec == std::errc() ? std::string(buffer, end) : orv::number::format_shortest(value);
  // Pads but never rounds: 1.5 with a minimum of 3 becomes 1.500. Infinity and NaN have no digits
  // to pad.
  if (options.minimum_fraction_digits && std::isfinite(value)) {
    auto dot = text.find('.');
    std::size_t have = dot == std::string::npos ? 0 : text.size() - dot - 1;
    auto want = static_cast<std::size_t>(*options.minimum_fraction_digits);
    if (have < want) {
      if (dot == std::string::npos) text.push_back('.');
      text.append(want - have, '0');
    }
  }
  return text;
}

bool operator==(const FluentValue& a, const FluentValue& b) {
  const CustomValue* ca = a.as_custom();
  const CustomValue* cb = b.as_custom();
  // A custom value never equals a plain one; between two, the left one's equals decides.
  if (ca || cb) return ca && cb && ca->equals(*cb);
  return a.kind_ == b.kind_;
}

// Returns entries_.size() when the name is absent.
std::size_t FluentArgs::find(std::string_view name) const {
  if (!index_.empty()) {
    auto found = index_.find(name);
    return found == index_.end() ? entries_.size() : found->second;
  }
  std::size_t i = 0;
  while (i < entries_.size() && entries_[i].first != name) ++i;
  return i;
}

void FluentArgs::set(std::string name, FluentValue value) {
  if (std::size_t i = find(name); i < entries_.size()) {
    // Replacing in place keeps the entry's position, so the index stays right.
    entries_[i].second = std::move(value);
    return;
  }
  entries_.emplace_back(std::move(name), std::move(value));
  // The index is either empty or covers every entry, since find trusts it alone once it is filled.
  if (!index_.empty()) {
    index_.emplace(entries_.back().first, entries_.size() - 1);
  } else if (entries_.size() == kIndexedFrom) {
    for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
  }
}

// Null when absent. The pointer leads into entries_, so do not hold it across a set.
const FluentValue* FluentArgs::get(std::string_view name) const {
  std::size_t i = find(name);
  return i < entries_.size() ? &entries_[i].second : nullptr;
}

}  // namespace orv::fluent
