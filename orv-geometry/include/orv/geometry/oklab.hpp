#pragma once
// The Oklab and Oklch colour spaces (first published version of Oklab),
// with gamut mapping back into sRGB by reducing chroma only.

#include "orv/geometry/rgba.hpp"

namespace orv_geometry {

struct Oklab {
  double l = 0;
  double a = 0;
  double b = 0;
};

// Hue h in degrees, 0 <= h < 360.
struct Oklch {
  double l = 0;
  double c = 0;
  double h = 0;
};

// Alpha is dropped; components outside 0..1 are converted unclamped.
Oklab srgb_to_oklab(const Rgba& color);
// Every component of the result lies within 0..1.
Rgba oklab_to_srgb(const Oklab& lab, double alpha);
Oklch srgb_to_oklch(const Rgba& color);
// An opaque colour inside sRGB: lightness and hue stay, chroma is reduced to
// the largest value that fits.
Rgba oklch_to_srgb(const Oklch& lch);

// sRGB transfer function, one channel.
double srgb_decode(double channel);
double srgb_encode(double linear);

}  // namespace orv_geometry
