#include "orv/pieces/inputs/slider.hpp"

#include <cmath>
#include <memory>
#include <optional>

#include "orv/core/tree/builtin_props.hpp"
#include "orv/pieces/bind_effect.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/inputs/enabled_effect.hpp"
#include "orv/pieces/inputs/number_bounds.hpp"
#include "orv/pieces/node_building.hpp"

namespace orv_pieces::inputs {

namespace tree = orv_core::tree;

double snap_slider_value(double reported, double minimum, double maximum,
                         std::optional<double> step) {
  if (!step || !(*step > 0)) {
    // Bounds a stepless slider was never checked against are left alone;
    // ordered ones still keep a script's report out of the bound value.
    if (!(minimum <= maximum)) return reported;
    return clamp_to_bounds(reported, minimum, maximum);
  }
  check_bounds(minimum, maximum);
  const double k = std::round((reported - minimum) / *step);  // halves away from zero
  const double snapped = k * *step + minimum;
  // An infinite step or minimum lays no grid (0 * inf, inf - inf): the
  // report is kept within the bounds as without a step, never made NaN.
  if (std::isnan(snapped)) return clamp_to_bounds(reported, minimum, maximum);
  return clamp_to_bounds(snapped, minimum, maximum);
}

NodeId SliderPiece::build(BuildCtx ctx) && {
  tree::SliderProps props;
  props.step_present = step ? 1 : 0;
  props.step = step.value_or(0);
  props.value = value.get_untracked();
  props.minimum = minimum;
  props.maximum = maximum;
  props.enabled = enabled.get_untracked();
  const auto pushed = std::make_shared<std::optional<double>>(props.value);
  const NodeId node = build_native_node(ctx, "orv.slider", AnyValue::of(std::move(props)));
  piece_enabled_effect(node, enabled, [](bool flag) {
    return AnyValue::of(tree::SliderUpdate{1, flag, 0});
  });
  bind_effect<double>([value = value] { return value.get(); },
                      [node](double number) {
                        send_input_update(node, AnyValue::of(tree::SliderUpdate{0, 0, number}));
                      },
                      pushed);
  bind_node_handler(node, [value = value, minimum = minimum, maximum = maximum, step = step,
                           pushed](const NativeEvent& event) {
    if (event.kind != event_kind::value_changed && event.kind != event_kind::value_committed)
      return;
    const auto* reported = event.payload_as<double>();
    // A control reporting NaN has no position to keep; the bound value stays.
    if (!reported || std::isnan(*reported)) return;
    // The thumb is where the user left it, off the grid or past a value the
    // turn writes back: the value effect puts it on the value the turn leaves.
    pushed->reset();
    value.set(snap_slider_value(*reported, minimum, maximum, step));
  });
  return node;
}

}  // namespace orv_pieces::inputs
