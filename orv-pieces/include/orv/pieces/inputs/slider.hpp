#pragma once
// A continuous input bound to a signal: the node is built with the
// value read untracked, an effect re-pushes the value only when it changes,
// and the node's handler writes the user's changes back.

#include <optional>

#include "orv/pieces/piece.hpp"
#include "orv/pieces/sources/source.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces::inputs {

struct SliderPiece {
  orv_reactive::Signal<double> value;
  double minimum = 0;
  double maximum = 1;
  // The grid of allowed values counted from the minimum, used when > 0; a
  // slider without one clamps reported values into ordered bounds only.
  std::optional<double> step;
  sources::FlagSource enabled{1};

  NodeId build(BuildCtx ctx) &&;
};

// The value a slider reports, snapped to its step and clamped to its range
// when it has a positive step (stops when the range is empty or NaN); without
// one only clamped, and only into an ordered range.
double snap_slider_value(double reported, double minimum, double maximum,
                         std::optional<double> step);

}  // namespace orv_pieces::inputs
