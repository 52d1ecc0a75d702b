#pragma once
// What every localisation bundle carries beyond the formatter itself: the
// functions NUMBER and DATETIME and the value formatter through which each
// number reaches the text, all on the Unicode locale data.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "orv/fluent/bundle.hpp"

namespace orv_localization {

using orv::fluent::FluentArgs;
using orv::fluent::FluentValue;

// Style codes of DATETIME's dateStyle and timeStyle.
inline constexpr std::uint8_t kStyleLong = 0;
inline constexpr std::uint8_t kStyleMedium = 1;
inline constexpr std::uint8_t kStyleShort = 2;
inline constexpr std::uint8_t kStyleNotGiven = 254;
inline constexpr std::uint8_t kStyleNone = 255;

struct IsoDate {
  std::int32_t year;
  std::uint8_t month;  // 1..12
  std::uint8_t day;    // 1..31, not checked against the month
  bool operator==(const IsoDate&) const = default;
};

struct IsoTime {
  std::uint8_t hour, minute, second;
  bool operator==(const IsoTime&) const = default;
};

// A date, a time or both, with the styles DATETIME chose for them.
class FluentDateTime final : public orv::fluent::CustomValue {
 public:
  FluentDateTime(std::optional<IsoDate> date, std::optional<IsoTime> time, std::uint8_t date_style,
                 std::uint8_t time_style)
      : date(date), time(time), date_style(date_style), time_style(time_style) {}

  std::string format(orv::fluent::Memo& memo) const override;
  // "2024-05-01 14:30": when no locale data is at hand or the date is invalid.
  std::string format_plain() const override;
  bool equals(const orv::fluent::CustomValue& other) const override;
  std::string debug_text() const override;

  std::optional<IsoDate> date;
  std::optional<IsoTime> time;
  std::uint8_t date_style;  // kStyleNone when no date is shown
  std::uint8_t time_style;  // kStyleNone when no time is shown
};

FluentValue number_function(std::span<const FluentValue> positional, const FluentArgs& named);
FluentValue datetime_function(std::span<const FluentValue> positional, const FluentArgs& named);

// The bundles' value formatter: numbers in the language's own digits,
// grouping and percent placement; std::nullopt for anything else.
std::optional<std::string> format_fluent_number(const FluentValue& value, orv::fluent::Memo& memo);

struct PercentPattern {
  std::string_view prefix;
  std::string_view suffix;
};
PercentPattern percent_pattern(std::string_view language_tag, std::string_view number_text);

std::optional<IsoDate> parse_iso_date(std::string_view text);
std::optional<IsoTime> parse_iso_time(std::string_view text);
std::uint8_t parse_style_option(const FluentArgs& named, std::string_view name);

// Installs the value formatter and registers NUMBER and DATETIME.
void configure_bundle(orv::fluent::Bundle& bundle);

}  // namespace orv_localization
