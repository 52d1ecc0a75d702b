#pragma once
// Mixing two colours in Oklab, so that a colour halfway between two others
// looks halfway to the eye rather than averaging the encoded channels.

#include "orv/geometry/rgba.hpp"

namespace orv_core::colour {

// t = 0 gives a and t = 1 gives b bit for bit; other values interpolate
// lightness, a, b and alpha (extrapolating outside 0..1), and the result is
// clamped to 0..1 in every channel. A NaN t gives a, clamped in the same way.
orv_geometry::Rgba mix_oklab(const orv_geometry::Rgba& a, const orv_geometry::Rgba& b, double t);

}  // namespace orv_core::colour
