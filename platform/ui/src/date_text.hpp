#pragma once
// Dates written as a language writes them, from the system's locale data,
// as the native calendars show them: the short numeric date of a picker, a
// month's title, the names over its columns and the numbers of its days.
// The calendars page through the Gregorian calendar, so every language
// counts in it (never a Hijri or Buddhist year beside a Gregorian grid).
// An empty language, or one that is no language tag, is US English, the
// platform's own.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "orv/base/civil_days.hpp"

namespace orv_ui {

struct CivilDate {
  int year, month, day;  // month 1..12

  // The day as the standard clocks count it, and back. The standard
  // calendar types hold years of 16 bits only, so the days are counted here.
  std::chrono::sys_days days() const {
    return std::chrono::sys_days{std::chrono::days{orv::civil::days_from_date(year, unsigned(month), unsigned(day))}};
  }
  // Days past the years an int holds stop at its first or last day rather
  // than wrap round to a year on the other side.
  static CivilDate of(std::chrono::sys_days d) {
    constexpr std::int64_t first = orv::civil::days_from_date(std::numeric_limits<int>::min(), 1, 1);
    constexpr std::int64_t last = orv::civil::days_from_date(std::numeric_limits<int>::max(), 12, 31);
    const std::int64_t days = std::clamp<std::int64_t>(d.time_since_epoch().count(), first, last);
    const orv::civil::Date date = orv::civil::date_from_days(days);
    return {int(date.year), int(date.month), int(date.day)};
  }
};

// "1/27/2027" in en-US, "27.1.2027" in de, "2027/1/27" in ja.
std::string short_date_text(std::string_view language, CivilDate date);
// "January 2027" in en-US, "Januar 2027" in de, "2027年1月" in ja.
std::string month_title_text(std::string_view language, int year, int month);
// "27" in most languages, "٢٧" in ar.
std::string day_number_text(std::string_view language, int day);
// The name a calendar writes over a weekday's column (0 Sunday to 6
// Saturday): short, "Su" in en-US, "Mo." in de, "日" in ja, "سبت" in ar; or
// narrow, "S", "M", "س", for columns too narrow for the short ones.
enum class WeekdayForm { short_name, narrow };
std::string weekday_text(std::string_view language, int weekday, WeekdayForm form = WeekdayForm::short_name);
// The day a week of the language's calendars starts with, 0 Sunday to 6
// Saturday: Sunday in en-US and ja, Monday in de and fr.
int week_start(std::string_view language);

}  // namespace orv_ui
