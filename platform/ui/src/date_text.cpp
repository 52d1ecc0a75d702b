#include "date_text.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>

#include <fmt/format.h>
#include <unicode/calendar.h>
#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace orv_ui {
namespace {

constexpr double kMillisPerDay = 86'400'000;
// Years a native date picker takes; others are written plainly.
constexpr int kFirstYear = 1, kLastYear = 9999;

icu::Locale locale_of(std::string_view language) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale = language.empty()
                           ? icu::Locale("en", "US")
                           : icu::Locale::forLanguageTag(
                                 icu::StringPiece(language.data(), static_cast<std::int32_t>(language.size())), status);
  if (U_FAILURE(status) || locale.isBogus() || *locale.getLanguage() == '\0') locale = icu::Locale("en", "US");
  status = U_ZERO_ERROR;
  locale.setKeywordValue("calendar", "gregorian", status);
  return locale;
}

std::unique_ptr<icu::SimpleDateFormat> make_format(const icu::Locale& locale, const icu::UnicodeString& pattern) {
  UErrorCode status = U_ZERO_ERROR;
  auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
  // Dates are civil days, written on UTC so the machine's zone never moves them.
  auto calendar = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::createTimeZone("UTC"), locale, status);
  // Proleptic: the switch from the Julian calendar in 1582 would move older days.
  calendar->setGregorianChange(-8.64e15, status);
  if (U_FAILURE(status)) return nullptr;
  format->adoptCalendar(calendar.release());
  return format;
}

using Weekdays = std::array<std::string, 7>;

struct Formats {
  std::string language;
  std::unique_ptr<icu::SimpleDateFormat> date, title, day;
  Weekdays weekdays, narrow_weekdays;  // from Sunday
  int week_start = 0;
};

// The language's standalone weekday names of one width, from Sunday; the
// fallback's where the locale data has none.
Weekdays weekdays_of(const icu::Locale& locale, icu::DateFormatSymbols::DtWidthType width, Weekdays fallback) {
  Weekdays names = std::move(fallback);
  UErrorCode status = U_ZERO_ERROR;
  const icu::DateFormatSymbols symbols(locale, status);
  if (U_FAILURE(status)) return names;
  std::int32_t count = 0;
  const icu::UnicodeString* written = symbols.getWeekdays(count, icu::DateFormatSymbols::STANDALONE, width);
  // Indexed by the calendar's day numbers: UCAL_SUNDAY (1) to UCAL_SATURDAY.
  if (!written || count < UCAL_SATURDAY + 1) return names;
  for (int day = 0; day < 7; ++day) {
    std::string utf8;
    if (!written[UCAL_SUNDAY + day].isEmpty()) names[std::size_t(day)] = written[UCAL_SUNDAY + day].toUTF8String(utf8);
  }
  return names;
}

// The language's first day of the week, 0 Sunday to 6 Saturday; Sunday
// when the locale data says nothing usable.
int week_start_of(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(locale, status));
  if (U_FAILURE(status)) return 0;
  const int first = int(calendar->getFirstDayOfWeek(status)) - UCAL_SUNDAY;
  return U_SUCCESS(status) && first >= 0 && first < 7 ? first : 0;
}

// Painting runs on one thread and the language rarely changes: one set kept.
const Formats& formats_for(std::string_view language) {
  thread_local std::unique_ptr<Formats> kept;
  if (kept && kept->language == language) return *kept;
  auto made = std::make_unique<Formats>();
  made->language = language;
  const icu::Locale locale = locale_of(language);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> patterns(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  auto best = [&](const char* skeleton) { return patterns->getBestPattern(icu::UnicodeString(skeleton), status); };
  if (U_SUCCESS(status)) {
    made->date = make_format(locale, best("yMd"));
    made->title = make_format(locale, best("yMMMM"));
  }
  // The bare number in the language's digits: a grid cell is no date ("27日").
  made->day = make_format(locale, icu::UnicodeString("d"));
  made->weekdays = weekdays_of(locale, icu::DateFormatSymbols::SHORT, {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"});
  made->narrow_weekdays = weekdays_of(locale, icu::DateFormatSymbols::NARROW, {"S", "M", "T", "W", "T", "F", "S"});
  made->week_start = week_start_of(locale);
  kept = std::move(made);
  return *kept;
}

std::string written(const icu::SimpleDateFormat* format, CivilDate date) {
  if (!format || date.year < kFirstYear || date.year > kLastYear) return {};
  icu::UnicodeString text;
  format->format(static_cast<double>(date.days().time_since_epoch().count()) * kMillisPerDay, text);
  std::string utf8;
  return text.toUTF8String(utf8);
}

}  // namespace

std::string short_date_text(std::string_view language, CivilDate date) {
  std::string text = written(formats_for(language).date.get(), date);
  return text.empty() ? fmt::format("{}/{}/{}", date.month, date.day, date.year) : text;
}

std::string month_title_text(std::string_view language, int year, int month) {
  std::string text = written(formats_for(language).title.get(), {year, month, 1});
  return text.empty() ? fmt::format("{}/{}", month, year) : text;
}

int week_start(std::string_view language) { return formats_for(language).week_start; }

std::string weekday_text(std::string_view language, int weekday, WeekdayForm form) {
  const Formats& formats = formats_for(language);
  const auto& names = form == WeekdayForm::narrow ? formats.narrow_weekdays : formats.weekdays;
  return names[std::size_t((weekday % 7 + 7) % 7)];
}

std::string day_number_text(std::string_view language, int day) {
  std::string text = written(formats_for(language).day.get(), {2000, 1, day});
  return text.empty() ? std::to_string(day) : text;
}

}  // namespace orv_ui
