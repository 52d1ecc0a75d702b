// HTTP dates in the three forms servers still send. Every form is read at
// fixed byte positions and then checked as a whole: the date must exist in
// the Gregorian calendar and the weekday must agree with it, so a date a
// server got wrong is refused rather than guessed at.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "orv/base/civil_days.hpp"
#include "orv/http/client/cookie.hpp"
#include "text.hpp"

namespace orv_part_http::client {
namespace {

constexpr std::array<std::string_view, 7> kWeekdays = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                       "Friday", "Saturday", "Sunday"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct Fields {
  int weekday = 0;  // Monday 0
  std::string_view month;
  int day = 0;
  int year = 0;
  std::string_view time;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::optional<int> digits(std::string_view text, std::size_t pos, std::size_t count) {
  if (pos + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (!is_digit(text[i])) return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

bool at(std::string_view text, std::size_t pos, std::string_view expected) {
  return text.substr(pos, expected.size()) == expected;
}

std::optional<int> short_weekday(std::string_view abbreviation) {
  for (std::size_t i = 0; i < kWeekdays.size(); ++i) {
    if (kWeekdays[i].substr(0, 3) == abbreviation) return static_cast<int>(i);
  }
  return std::nullopt;
}

// "Sun, 06 Nov 1994 08:49:37 GMT"
std::optional<Fields> read_imf_fixdate(std::string_view s) {
  if (s.size() != 29 || !at(s, 3, ", ") || s[7] != ' ' || s[11] != ' ' || s[16] != ' ' ||
      !at(s, 25, " GMT")) {
    return std::nullopt;
  }
  auto weekday = short_weekday(s.substr(0, 3));
  auto day = digits(s, 5, 2);
  auto year = digits(s, 12, 4);
  if (!weekday || !day || !year) return std::nullopt;
  return Fields{*weekday, s.substr(8, 3), *day, *year, s.substr(17, 8)};
}

// "Sun Nov  6 08:49:37 1994"
std::optional<Fields> read_asctime(std::string_view s) {
  if (s.size() != 24 || s[3] != ' ' || s[7] != ' ' || s[10] != ' ' || s[19] != ' ') {
    return std::nullopt;
  }
  auto weekday = short_weekday(s.substr(0, 3));
  auto day = s[8] == ' ' ? digits(s, 9, 1) : digits(s, 8, 2);
  auto year = digits(s, 20, 4);
  if (!weekday || !day || !year) return std::nullopt;
  return Fields{*weekday, s.substr(4, 3), *day, *year, s.substr(11, 8)};
}

// "Sunday, 06-Nov-94 08:49:37 GMT"
std::optional<Fields> read_rfc850(std::string_view s) {
  const std::size_t p = s.find(',');
  if (p == std::string_view::npos || s.size() != p + 24 || !at(s, p, ", ") || s[p + 4] != '-' ||
      s[p + 8] != '-' || s[p + 11] != ' ' || !at(s, p + 20, " GMT")) {
    return std::nullopt;
  }
  std::optional<int> weekday;
  for (std::size_t i = 0; i < kWeekdays.size(); ++i) {
    if (kWeekdays[i] == s.substr(0, p)) weekday = static_cast<int>(i);
  }
  auto day = digits(s, p + 2, 2);
  auto yy = digits(s, p + 9, 2);
  if (!weekday || !day || !yy) return std::nullopt;
  const int year = *yy < 70 ? 2000 + *yy : 1900 + *yy;
  return Fields{*weekday, s.substr(p + 5, 3), *day, year, s.substr(p + 12, 8)};
}

std::optional<WallTime> to_time(const Fields& f) {
  unsigned month = 0;
  for (std::size_t i = 0; i < kMonths.size(); ++i) {
    if (kMonths[i] == f.month) month = static_cast<unsigned>(i + 1);
  }
  if (month == 0 || f.time.size() != 8 || f.time[2] != ':' || f.time[5] != ':') return std::nullopt;
  auto hour = digits(f.time, 0, 2);
  auto minute = digits(f.time, 3, 2);
  auto second = digits(f.time, 6, 2);
  if (!hour || !minute || !second) return std::nullopt;
  if (f.year < 1970 || f.day < 1 || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;

  const std::int64_t days = orv::civil::days_from_date(f.year, month, static_cast<unsigned>(f.day));
  const orv::civil::Date back = orv::civil::date_from_days(days);
  if (back.year != f.year || back.month != month || back.day != static_cast<unsigned>(f.day)) {
    return std::nullopt;
  }
  if ((days + 3) % 7 != f.weekday) return std::nullopt;

  const std::int64_t seconds = days * 86400 + *hour * 3600 + *minute * 60 + *second;
  // The clock's range ends in 2262. A later date, such as the common "31 Dec
  // 9999" meaning "keep for ever", stands at the clock's last whole second:
  // read as no date, it would make a lasting cookie one that ends with the
  // process.
  return WallTime{} + std::chrono::seconds(std::min(seconds, kLastWholeSecond));
}

}  // namespace

std::optional<WallTime> parse_http_date(std::string_view input) {
  const std::string_view s = text::trim(input);
  if (s.empty()) return std::nullopt;
  std::optional<Fields> fields = read_imf_fixdate(s);
  if (!fields) fields = read_asctime(s);
  if (!fields) fields = read_rfc850(s);
  if (!fields) return std::nullopt;
  return to_time(*fields);
}

}  // namespace orv_part_http::client
