#pragma once
// The calendar date date pickers and the travel application exchange:
// proleptic Gregorian, validated by month length and leap year, written
// "YYYY-MM-DD".

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "orv/base/civil_days.hpp"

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
  // The date `days` days after 1970-01-01 (negative: before it); counts
  // beyond the first or last date a year of 32 bits holds give that date.
  static OrvCivilDate from_days_since_epoch(std::int64_t days);
  // Its inverse: the days from 1970-01-01 to this date.
  constexpr std::int64_t days_since_epoch() const { return orv::civil::days_from_date(year, month, day); }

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

}  // namespace orv_spec
