#include "orv/pieces/inputs/number_bounds.hpp"

#include <fmt/format.h>

#include "orv/base/panic.hpp"

namespace orv_pieces::inputs {

void check_bounds(double minimum, double maximum) {
  if (!(minimum <= maximum))
    orv::panic(fmt::format("min > max, or either was NaN. min = {}, max = {}", minimum, maximum));
}

double clamp_to_bounds(double value, double minimum, double maximum) {
  // Written as comparisons (not std::clamp) so that a NaN value stays NaN.
  if (value < minimum) value = minimum;
  if (value > maximum) value = maximum;
  return value;
}

}  // namespace orv_pieces::inputs
