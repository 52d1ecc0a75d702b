#include "orv/pieces/inputs/date_picker.hpp"

#include <cmath>
#include <memory>
#include <optional>

#include "orv/core/tree/builtin_props.hpp"
#include "orv/pieces/bind_effect.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/inputs/enabled_effect.hpp"
#include "orv/pieces/node_building.hpp"

namespace orv_pieces::inputs {

namespace tree = orv_core::tree;
using tree::DatePickerUpdate;

OrvCivilDate clamp_date(OrvCivilDate date, const std::optional<OrvCivilDate>& minimum,
                        const std::optional<OrvCivilDate>& maximum) {
  if (minimum && date < *minimum) date = *minimum;
  if (maximum && date > *maximum) date = *maximum;
  return date;
}

OrvCivilDate date_from_day_count(double days) {
  // The day counts of the first and the last date whose year the date holds:
  // a wild number from a renderer stops at the calendar's end instead of
  // wrapping round to a year on the other side.
  constexpr auto first_day = static_cast<double>(orv_spec::kFirstCivilDay);
  constexpr auto last_day = static_cast<double>(orv_spec::kLastCivilDay);
  if (std::isnan(days)) days = 0;
  days = std::trunc(std::fmax(first_day, std::fmin(last_day, days)));
  return OrvCivilDate::from_days_since_epoch(static_cast<std::int64_t>(days));
}

NodeId DatePickerPiece::build(BuildCtx ctx) && {
  const OrvCivilDate clamped = clamp_date(value.get_untracked(), minimum, maximum);
  if (clamped != value.get_untracked()) value.set(clamped);

  tree::DatePickerProps props;
  props.minimum_present = minimum ? 1 : 0;
  props.minimum = minimum.value_or(OrvCivilDate{});
  props.maximum_present = maximum ? 1 : 0;
  props.maximum = maximum.value_or(OrvCivilDate{});
  props.value = clamped;
  props.enabled = enabled.get_untracked();
  props.style = style;
  const NodeId node = build_native_node(ctx, "orv.piece.datepicker", AnyValue::of(std::move(props)));

  piece_enabled_effect(node, enabled,
                       [](bool on) { return AnyValue::of(DatePickerUpdate{DatePickerUpdate::Enabled{on}}); });
  const auto sent = std::make_shared<std::optional<OrvCivilDate>>(clamped);
  bind_effect<OrvCivilDate>(
      [value = value] { return value.get(); },
      [node](const OrvCivilDate& date) {
        send_input_update(node, AnyValue::of(DatePickerUpdate{DatePickerUpdate::Value{date}}));
      },
      sent);
  bind_node_handler(node, [value = value, minimum = minimum, maximum = maximum,
                           sent](const NativeEvent& event) {
    std::optional<OrvCivilDate> date;
    if (event.kind == event_kind::text_changed) {
      if (const auto* text = event.payload_as<std::string>()) date = OrvCivilDate::parse(*text);
    } else if (event.kind == event_kind::custom) {
      if (const auto* custom = event.payload_as<tree::CustomEvent>())
        date = custom->value.empty() ? date_from_day_count(custom->number)
                                     : OrvCivilDate::parse(custom->value);
    }
    if (!date) return;
    // The control shows the chosen date: unless that is the one it was last
    // sent, the value effect puts it on the date the turn leaves, clamped or
    // written back by the application.
    if (*sent != *date) sent->reset();
    // Written even when unchanged: the signal's subscribers hear the choice.
    value.set(clamp_date(*date, minimum, maximum));
  });
  return node;
}

}  // namespace orv_pieces::inputs
