#pragma once
// The calendar date date pickers and the travel application exchange:
// proleptic Gregorian, validated by month length and leap year, written
// "YYYY-MM-DD".

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace orv_spec {

struct OrvCivilDate {
  std::int32_t year = 1970;
  std::uint8_t month = 1;  // 1 to 12
  std::uint8_t day = 1;    // 1 to the month's length

  static std::optional<OrvCivilDate> make(std::int32_t year, std::uint32_t month, std::uint32_t day);
  // Exactly four, two and two ASCII digits joined by "-".
  static std::optional<OrvCivilDate> parse(std::string_view text);
  // Today in the local time zone (UTC when the local conversion fails).
  static OrvCivilDate current();
  // The date `days` days after 1970-01-01 (negative: before it).
  static OrvCivilDate from_days_since_epoch(std::int64_t days);
  // Its inverse: the days from 1970-01-01 to this date, on eras of 400
  // years (146097 days) whose years begin on 1 March, so the leap day
  // closes each year.
  constexpr std::int64_t days_since_epoch() const {
    const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t year_of_era = y - era * 400;
    const std::int64_t shifted_month = month > 2 ? month - 3 : month + 9;
    const std::int64_t day_of_year = (153 * shifted_month + 2) / 5 + day - 1;
    const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
  }

  // The year zero-padded to at least four digits: 2024-03-09, 0033-01-01.
  std::string fmt() const;

  friend auto operator<=>(const OrvCivilDate&, const OrvCivilDate&) = default;
};

// The day counts of the first and the last date a year of 32 bits holds.
inline constexpr std::int64_t kFirstCivilDay =
    OrvCivilDate{std::numeric_limits<std::int32_t>::min(), 1, 1}.days_since_epoch();
inline constexpr std::int64_t kLastCivilDay =
    OrvCivilDate{std::numeric_limits<std::int32_t>::max(), 12, 31}.days_since_epoch();
static_assert(kFirstCivilDay == -784'353'015'833 && kLastCivilDay == 784'351'576'776);

bool is_leap_year(std::int32_t year);
std::uint8_t days_in_month(std::int32_t year, std::uint8_t month);

}  // namespace orv_spec
