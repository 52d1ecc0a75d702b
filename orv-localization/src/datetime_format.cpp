// DATETIME and the date-time value it returns. Dates and times are civil
// values without a zone: they are formatted on UTC, so a date never moves by
// a day with the machine's time zone.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include <fmt/format.h>
#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include "orv/base/civil_days.hpp"
#include "orv/base/utf8.hpp"
#include "orv/localization/fluent_functions.hpp"

namespace orv_localization {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int32_t kFirstLocaleYear = 1;
constexpr std::int32_t kLastLocaleYear = 5'828'962;  // its calendar ends on 5828963-12-20

bool all_digits(std::string_view text, std::size_t size) {
  return text.size() == size && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int to_int(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

icu::DateFormat::EStyle date_style_of(std::uint8_t style) {
  switch (style) {
    case kStyleLong: return icu::DateFormat::kLong;
    case kStyleMedium: return icu::DateFormat::kMedium;
    case kStyleShort: return icu::DateFormat::kShort;
    default: return icu::DateFormat::kNone;
  }
}

// Time styles ask for three precisions: with the zone, with seconds, and
// hours and minutes only.
icu::DateFormat::EStyle time_style_of(std::uint8_t style) { return date_style_of(style); }

std::unique_ptr<icu::DateFormat> make_date_format(const std::string& tag, std::uint8_t date_style,
                                                  std::uint8_t time_style) {
  // Asked for neither part, the locale data falls back to a pattern of its
  // own with both ("20240501 12:00 AM"), inventing a midnight or a 1970.
  if (date_style == kStyleNone && time_style == kStyleNone) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
  if (U_FAILURE(status)) return nullptr;
  std::unique_ptr<icu::DateFormat> format(
      icu::DateFormat::createDateTimeInstance(date_style_of(date_style), time_style_of(time_style), locale));
  if (!format) return nullptr;
  format->adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
  // The Julian calendar before 1582 would shift old dates by days.
  if (auto* gregorian = dynamic_cast<icu::GregorianCalendar*>(const_cast<icu::Calendar*>(format->getCalendar()))) {
    gregorian->setGregorianChange(-8.64e15, status);
  }
  return format;
}

}  // namespace

std::optional<IsoDate> parse_iso_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  std::string_view y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
  if (!all_digits(y, 4) || !all_digits(m, 2) || !all_digits(d, 2)) return std::nullopt;
  int month = to_int(m), day = to_int(d);
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  return IsoDate{to_int(y), static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day)};
}

std::optional<IsoTime> parse_iso_time(std::string_view text) {
  int parts[3] = {0, 0, 0};
  int count = 0;
  for (;;) {
    std::size_t colon = text.find(':');
    std::string_view part = text.substr(0, colon);
    if (count == 3 || !all_digits(part, 2)) return std::nullopt;
    parts[count++] = to_int(part);
    if (colon == std::string_view::npos) break;
    text.remove_prefix(colon + 1);
  }
  if (count < 2 || parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return std::nullopt;
  return IsoTime{static_cast<std::uint8_t>(parts[0]), static_cast<std::uint8_t>(parts[1]),
                 static_cast<std::uint8_t>(parts[2])};
}

std::uint8_t parse_style_option(const FluentArgs& named, std::string_view name) {
  const FluentValue* value = named.get(name);
  const std::string* text = value ? value->as_string() : nullptr;
  if (!text) return kStyleNotGiven;
  if (*text == "full" || *text == "long") return kStyleLong;
  if (*text == "medium") return kStyleMedium;
  if (*text == "short") return kStyleShort;
  if (*text == "none") return kStyleNone;
  return kStyleNotGiven;
}

FluentValue datetime_function(std::span<const FluentValue> positional, const FluentArgs& named) {
  if (positional.empty()) return FluentValue::error();
  const FluentValue& argument = positional.front();
  std::optional<IsoDate> date;
  std::optional<IsoTime> time;
  if (const std::string* given = argument.as_string()) {
    std::string_view text = orv::utf8::trim_white_space(*given);
    std::size_t split = text.find_first_of("T ");
    if (split != std::string_view::npos) {
      date = parse_iso_date(text.substr(0, split));
      time = parse_iso_time(text.substr(split + 1));
      if (!date || !time) return argument;
    } else if (text.find('-') != std::string_view::npos) {
      if (!(date = parse_iso_date(text))) return argument;
    } else if (!(time = parse_iso_time(text))) {
      return argument;
    }
  } else if (const auto* number = argument.as_number()) {
    if (!std::isfinite(number->value)) return argument;
    // Saturating: the cast alone is undefined past the integer range.
    constexpr double kLimit = 9223372036854775807.0;
    std::int64_t seconds = number->value >= kLimit    ? std::numeric_limits<std::int64_t>::max()
                           : number->value <= -kLimit ? std::numeric_limits<std::int64_t>::min()
                                                      : static_cast<std::int64_t>(number->value);
    std::int64_t days = seconds / kSecondsPerDay;
    std::int64_t second_of_day = seconds % kSecondsPerDay;
    if (second_of_day < 0) {
      second_of_day += kSecondsPerDay;
      --days;
    }
    const orv::civil::Date civil = orv::civil::date_from_days(days);
    // A year that does not fit the date's field cannot be shown; the
    // number stays as it was given.
    if (civil.year < std::numeric_limits<std::int32_t>::min() || civil.year > std::numeric_limits<std::int32_t>::max())
      return argument;
    date = IsoDate{static_cast<std::int32_t>(civil.year), static_cast<std::uint8_t>(civil.month),
                   static_cast<std::uint8_t>(civil.day)};
    time = IsoTime{static_cast<std::uint8_t>(second_of_day / 3600), static_cast<std::uint8_t>(second_of_day / 60 % 60),
                   static_cast<std::uint8_t>(second_of_day % 60)};
  } else {
    return argument;
  }
  std::uint8_t d = parse_style_option(named, "dateStyle");
  std::uint8_t t = parse_style_option(named, "timeStyle");
  std::uint8_t date_style = date ? (d == kStyleNotGiven ? kStyleMedium : d) : kStyleNone;
  std::uint8_t time_style = time ? (t == kStyleNotGiven ? kStyleShort : t) : kStyleNone;
  return FluentValue(std::make_shared<FluentDateTime>(date, time, date_style, time_style));
}

std::string FluentDateTime::format_plain() const {
  std::string out;
  if (date) {
    // Four digits after the sign for years before 0 (-0033).
    const std::int64_t year = date->year;
    out = fmt::format("{}{:04}-{:02}-{:02}", year < 0 ? "-" : "", year < 0 ? -year : year, date->month, date->day);
  }
  if (time) {
    if (date) out.push_back(' ');
    out += fmt::format("{:02}:{:02}", time->hour, time->minute);
    if (time->second != 0) out += fmt::format(":{:02}", time->second);
  }
  return out;
}

std::string FluentDateTime::format(orv::fluent::Memo& memo) const {
  IsoDate day = date.value_or(IsoDate{1970, 1, 1});
  IsoTime clock = time.value_or(IsoTime{0, 0, 0});
  if (day.month < 1 || day.month > 12 || day.day < 1 || day.day > orv::civil::days_in_month(day.year, day.month) ||
      clock.hour > 23 || clock.minute > 59 || clock.second > 60)
    return format_plain();
  // Years the locale data cannot show as they are: it writes a year before
  // 1 as a year of an era its patterns do not name (0000 as "1", -0001 as
  // "2"), and pins later dates than its calendar holds to its own last day.
  if (day.year < kFirstLocaleYear || day.year > kLastLocaleYear) return format_plain();
  // Style code + 1 wraps "none" (255) to 0.
  std::uint32_t key = static_cast<std::uint8_t>(date_style + 1) << 8 | static_cast<std::uint8_t>(time_style + 1);
  return memo.with<icu::DateFormat>(
      key, [&] { return make_date_format(memo.language_tag(), date_style, time_style); },
      [&](icu::DateFormat* formatter) {
        if (!formatter) return format_plain();
        const std::int64_t seconds = orv::civil::days_from_date(day.year, day.month, day.day) * kSecondsPerDay +
                                     clock.hour * 3600 + clock.minute * 60 + clock.second;
        // The middle of the second: past some two million years a count of
        // milliseconds is rounded to a double, and the second's own start
        // could round into the second before it.
        const std::int64_t millis = seconds * 1000 + 500;
        icu::UnicodeString text;
        formatter->format(static_cast<double>(millis), text);
        std::string out;
        text.toUTF8String(out);
        return out;
      });
}

bool FluentDateTime::equals(const orv::fluent::CustomValue& other) const {
  auto* that = dynamic_cast<const FluentDateTime*>(&other);
  return that && that->date == date && that->time == time && that->date_style == date_style &&
         that->time_style == time_style;
}

std::string FluentDateTime::debug_text() const {
  auto date_text = date ? fmt::format("Some({}-{}-{})", date->year, date->month, date->day) : std::string("None");
  auto time_text = time ? fmt::format("Some({}:{}:{})", time->hour, time->minute, time->second) : std::string("None");
  return fmt::format("FluentDateTime {{ date: {}, time: {}, date_style: {}, time_style: {} }}", date_text, time_text,
                     date_style, time_style);
}

}  // namespace orv_localization
