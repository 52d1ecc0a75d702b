#pragma once
// The date picker piece ("orv.piece.datepicker") rendered by the shim's
// native date control: created from DatePickerProps, changed by
// DatePickerUpdate, and reporting each picked date as "datepicker:value"
// with the date's day number since 1970-01-01.

#include <cstdint>

#include "orv/spec/civil_date.hpp"
#include "orv/spec/renderer.hpp"

namespace orv_toolkit_winui {

orv_spec::Renderer datepicker_renderer();

// Days from 1970-01-01 to the date, negative before it (proleptic Gregorian).
std::int64_t days_since_epoch(const orv_spec::OrvCivilDate& date);

extern "C" void datepicker_on_change(std::uint64_t context, std::int32_t year, std::int32_t month,
                                     std::int32_t day);

}  // namespace orv_toolkit_winui
