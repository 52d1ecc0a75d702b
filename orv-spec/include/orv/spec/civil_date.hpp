#pragma once
// The calendar date date pickers and the travel application exchange:
// proleptic Gregorian, validated by month length and leap year, written
// "YYYY-MM-DD".

#include <cstdint>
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

  // The year zero-padded to at least four digits: 2024-03-09, 0033-01-01.
  std::string fmt() const;

  friend auto operator<=>(const OrvCivilDate&, const OrvCivilDate&) = default;
};

bool is_leap_year(std::int32_t year);
std::uint8_t days_in_month(std::int32_t year, std::uint8_t month);

}  // namespace orv_spec
