#pragma once
// A calendar date bound to a signal within optional bounds, drawn by the
// backend's renderer for "orv.piece.datepicker". Only the build and the
// user's dates are clamped: a program write outside the bounds is shown as
// it is.

#include <cstdint>
#include <optional>

#include "orv/pieces/piece.hpp"
#include "orv/pieces/sources/source.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/spec/civil_date.hpp"

namespace orv_pieces::inputs {

using orv_spec::OrvCivilDate;

struct DatePickerPiece {
  orv_reactive::Signal<OrvCivilDate> value;
  std::optional<OrvCivilDate> minimum;
  std::optional<OrvCivilDate> maximum;
  sources::FlagSource enabled{1};
  std::uint8_t style = 0;  // handed to the renderer unchanged

  NodeId build(BuildCtx ctx) &&;
};

// The minimum first, then the maximum: with crossed bounds every date ends
// at the maximum.
OrvCivilDate clamp_date(OrvCivilDate date, const std::optional<OrvCivilDate>& minimum,
                        const std::optional<OrvCivilDate>& maximum);
// The date a renderer reports as a count of days since 1970-01-01: the
// fraction dropped toward zero, NaN as 0.
OrvCivilDate date_from_day_count(double days);

}  // namespace orv_pieces::inputs
