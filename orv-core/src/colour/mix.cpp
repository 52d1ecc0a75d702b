#include "orv/core/colour/mix.hpp"

#include <algorithm>
#include <cmath>

#include "orv/geometry/oklab.hpp"

namespace orv_core::colour {
namespace {
// Extrapolating this far has driven every channel that differs at all to its
// bound; much further and the Oklab values overflow into NaN when cubed.
constexpr double kFarthest = 1e30;
}  // namespace

orv_geometry::Rgba mix_oklab(const orv_geometry::Rgba& a, const orv_geometry::Rgba& b, double t) {
  if (t == 0) return a;
  if (t == 1) return b;
  // A t that is no number mixes nothing, and its result is clamped like any mix.
  t = std::isnan(t) ? 0 : std::clamp(t, -kFarthest, kFarthest);
  const orv_geometry::Oklab from = orv_geometry::srgb_to_oklab(a);
  const orv_geometry::Oklab to = orv_geometry::srgb_to_oklab(b);
  auto lerp = [t](double x, double y) { return x + t * (y - x); };
  return orv_geometry::oklab_to_srgb({lerp(from.l, to.l), lerp(from.a, to.a), lerp(from.b, to.b)},
                                     lerp(a.a, b.a));
}

}  // namespace orv_core::colour
