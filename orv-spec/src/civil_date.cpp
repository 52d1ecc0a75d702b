#include "orv/spec/civil_date.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>

#include <fmt/format.h>

#include "orv/base/floor_quotient.hpp"

namespace orv_spec {
namespace {

bool all_digits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::uint32_t digits_value(std::string_view text) {
  std::uint32_t value = 0;
  for (char c : text) value = value * 10 + static_cast<std::uint32_t>(c - '0');
  return value;
}

}  // namespace

std::optional<OrvCivilDate> OrvCivilDate::make(std::int32_t year, std::uint32_t month, std::uint32_t day) {
  if (month < 1 || month > 12) return std::nullopt;
  if (day < 1 || day > orv::civil::days_in_month(year, month)) return std::nullopt;
  return OrvCivilDate{year, static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day)};
}

std::optional<OrvCivilDate> OrvCivilDate::parse(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const std::string_view year = text.substr(0, 4), month = text.substr(5, 2), day = text.substr(8, 2);
  if (!all_digits(year) || !all_digits(month) || !all_digits(day)) return std::nullopt;
  return make(static_cast<std::int32_t>(digits_value(year)), digits_value(month), digits_value(day));
}

OrvCivilDate OrvCivilDate::from_days_since_epoch(std::int64_t days) {
  // Past either end no date has a year of 32 bits, and near the ends of 64
  // bits the reckoning itself would overflow: such counts stop at the end.
  const orv::civil::Date date = orv::civil::date_from_days(std::clamp(days, kFirstCivilDay, kLastCivilDay));
  return {static_cast<std::int32_t>(date.year), static_cast<std::uint8_t>(date.month),
          static_cast<std::uint8_t>(date.day)};
}

OrvCivilDate OrvCivilDate::current() {
  using namespace std::chrono;
  std::int64_t millis = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  if (millis < 0) millis = 0;
  const std::int64_t seconds = orv::number::floor_quotient(millis, 1000);
  const std::time_t time = static_cast<std::time_t>(seconds);
  // The C library loads the zone once and localtime_r never looks again: a
  // zone changed while the program runs would leave today a day out.
  tzset();
  std::tm local{};
  if (localtime_r(&time, &local) != nullptr)
    return {local.tm_year + 1900, static_cast<std::uint8_t>(local.tm_mon + 1),
            static_cast<std::uint8_t>(local.tm_mday)};
  return from_days_since_epoch(orv::number::floor_quotient(seconds, 86400));
}

std::string OrvCivilDate::fmt() const {
  // Four digits after the sign for years before 0 (-0033), not four
  // characters with it.
  const std::int64_t y = year;
  return fmt::format("{}{:04}-{:02}-{:02}", y < 0 ? "-" : "", y < 0 ? -y : y, month, day);
}

}  // namespace orv_spec
