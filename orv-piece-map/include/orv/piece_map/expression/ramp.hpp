#pragma once
// The arithmetic of "step" and the interpolate family: the stop search, the
// interpolation curves and colour blending in rgb, lab and hcl.

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "orv/piece_map/expression/color.hpp"
#include "orv/piece_map/expression/expr.hpp"

namespace orv_piece_map::expression {

struct Lab {
  double l = 0, a = 0, b = 0, alpha = 1;
};

// Index of the last stop not above `x` (0 below the first); none when `x`
// is NaN. Inline: ramps are evaluated per feature and per frame, mostly at
// one zoom, so the search's branches predict well.
inline std::optional<std::size_t> find_stop_index(std::span<const double> stops, double x) {
  if (std::isnan(x)) return std::nullopt;
  const auto above = std::upper_bound(stops.begin(), stops.end(), x);
  return above == stops.begin() ? 0 : static_cast<std::size_t>(above - stops.begin()) - 1;
}
// 0 at `lower`, 1 at `upper`.
double interpolation_factor(const Interpolation& kind, double x, double lower, double upper);
Color interpolate_color(const Color& from, const Color& to, double t, ColorSpace space);
Lab rgb_to_lab(const Color& c);
Color lab_to_rgb(const Lab& lab);

}  // namespace orv_piece_map::expression
