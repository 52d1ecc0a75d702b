/*
 * Provides the date picker as a renderer: a set of functions that create the native control from
 * its props, apply one change at a time and measure it. The context given at creation comes back
 * with each change the control reports. datepicker_on_change checks the reported date and emits it
 * as a custom event whose value is a count of days.
 */
#include "orv/toolkit_winui/date_picker_renderer.hpp"

#include <algorithm>
#include <cmath>

#include "orv/base/panic.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/process/ffi_guard.hpp"
#include "orv/toolkit_winui/event_delivery.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"

namespace orv_toolkit_winui {
namespace {

using orv_core::tree::DatePickerProps;
using orv_core::tree::DatePickerUpdate;

constexpr std::uint8_t kInlineCalendarStyle = 2;
constexpr double kMinimumWidth = 120;
constexpr double kMinimumHeight = 32;

::OrvCivilDate shim_date(const orv_spec::OrvCivilDate& date) { return {date.year, date.month, date.day}; }

// NaN is tested first because std::max(NaN, minimum) would return the NaN.
double at_least(double value, double minimum) { return std::isnan(value) ? minimum : std::max(value, minimum); }

// Props of another type panic here, whereas update ignores a change it does not recognise.
orv_spec::NativeHandle create(const orv::AnyValue& value, std::uint64_t context) {
  const auto* props = value.get_if<DatePickerProps>();
  if (props == nullptr) orv::panic("orv renderer: props are not DateProps");
  // An absent bound crosses as a zeroed date beside its presence flag.
  const ::OrvCivilDate none{0, 0, 0};
  ElementHandle* picker = orv_datetime_xaml_date_new(
      props->style == kInlineCalendarStyle ? 1 : 0, shim_date(props->value), props->minimum_present ? 1 : 0,
      props->minimum_present ? shim_date(props->minimum) : none, props->maximum_present ? 1 : 0,
      props->maximum_present ? shim_date(props->maximum) : none, context, datepicker_on_change);
  orv_xaml_set_enabled(picker, props->enabled ? 1 : 0);
  return handle_of(picker);
}

// A change carries either a new date or a new enabled state, so the branch without a date reads
// the other.
void update(orv_spec::NativeHandle view, const orv::AnyValue& value) {
  const auto* change = value.get_if<DatePickerUpdate>();
  if (change == nullptr) return;
  if (const auto* date = std::get_if<DatePickerUpdate::Value>(&change->change)) {
    orv_datetime_xaml_date_set(element_of(view), shim_date(date->date));
  } else {
    orv_xaml_set_enabled(element_of(view), std::get<DatePickerUpdate::Enabled>(change->change).enabled ? 1 : 0);
  }
}

// The offered width is ignored. A control measured at 90 by 40 is reported as 120 by 40.
std::pair<double, double> measure(orv_spec::NativeHandle view, std::optional<double>) {
  double width = 0, height = 0;
  orv_xaml_measure(element_of(view), -1, -1, &width, &height);
  return {at_least(width, kMinimumWidth), at_least(height, kMinimumHeight)};
}

}  // namespace

// Counts days from 1970-01-01, negative before it. Years are taken to begin in March, so the leap
// day comes last and needs no special case. For 1970-01-01, y is 1969, era 4, year_of_era 369,
// day_of_year 306 and day_of_era 135080; 4 * 146097 + 135080 - 719468 is 0.
std::int64_t days_since_epoch(const orv_spec::OrvCivilDate& date) {
  const std::int64_t y = date.month <= 2 ? std::int64_t{date.year} - 1 : date.year;
  // Division truncates toward zero, so negative years are shifted to round down: year -1 belongs
  // to era -1, which keeps year_of_era between 0 and 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t year_of_era = y - era * 400;
  const std::int64_t month = date.month > 2 ? date.month - 3 : date.month + 9;
  // Gives the days before the month, counted from March: 0 for March, 31 for April, 306 for
  // January.
  const std::int64_t day_of_year = (153 * month + 2) / 5 + date.day - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

orv_spec::Renderer datepicker_renderer() {
  orv_spec::Renderer renderer;
  renderer.kind = "orv.piece.datepicker";
  renderer.create = create;
  renderer.update = update;
  renderer.measure = measure;
  return renderer;
}

extern "C" void datepicker_on_change(std::uint64_t context, std::int32_t year, std::int32_t month,
                                     std::int32_t day) {
  orv_process::ffi_guard([&] {
    // Must come before the casts to unsigned, which would turn -1 into 4294967295.
    if (month < 1 || day < 1) return;
    const std::optional<orv_spec::OrvCivilDate> date =
        orv_spec::OrvCivilDate::make(year, static_cast<std::uint32_t>(month), static_cast<std::uint32_t>(day));
    if (!date) return;  // the control never picks an impossible date; nothing to report if it did
    // A double holds the day count of any 32-bit year exactly.
    emit_native_event(context, native_event(orv_core::tree::event_kind::custom,
                                            orv_core::tree::CustomEvent{
                                                {}, "datepicker:value", static_cast<double>(days_since_epoch(*date))}));
  });
}

}  // namespace orv_toolkit_winui
