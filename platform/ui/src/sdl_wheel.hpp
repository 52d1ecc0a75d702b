#pragma once
// SDL's wheel motion in the platform's terms: 120 a notch, positive away
// from the user or to the right. A touchpad scrolls by fractions of a notch
// and along both axes at once; each axis that moved becomes its own input,
// so neither a diagonal stroke's sideways part nor a fraction is lost.

#include <cmath>
#include <vector>

#include "orv/ui/input.hpp"

namespace orv_ui {

inline std::vector<PointerInput> sdl_wheel_inputs(double notches_x, double notches_y, Point position) {
  std::vector<PointerInput> inputs;
  auto add = [&](double notches, bool horizontal) {
    if (!(notches != 0) || !std::isfinite(notches)) return;
    PointerInput input{PointerPhase::wheel, {}};
    input.data.position = position;
    input.data.wheel_delta = 120.0 * notches;
    input.data.horizontal_wheel = horizontal;
    inputs.push_back(input);
  };
  add(notches_y, false);
  add(notches_x, true);
  return inputs;
}

}  // namespace orv_ui
