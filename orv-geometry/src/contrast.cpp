/*
 * Measures contrast from linear luminance and steps a colour's lightness in Oklch until it stands
 * out from a background. Each try is converted back to sRGB and measured again.
 */
#include "orv/geometry/contrast.hpp"

#include <algorithm>
#include <cmath>

#include "orv/geometry/oklab.hpp"
#include "unit_clamp.hpp"

namespace orv_geometry {
namespace {

constexpr double kContrastOffset = 0.05;
// At 0.18 black and white contrast about equally: 0.23 / 0.05 = 4.6 and 1.05 / 0.23 is about 4.57.
// Either direction can therefore reach 4.5.
constexpr double kDarkBackgroundLuminance = 0.18;
constexpr double kLightnessStep = 0.01;

}  // namespace

double relative_luminance(const Rgba& color) {
  using detail::clamp_unit;
  return 0.2126 * srgb_decode(clamp_unit(color.r)) + 0.7152 * srgb_decode(clamp_unit(color.g)) +
         0.0722 * srgb_decode(clamp_unit(color.b));
}

double contrast_ratio(const Rgba& first, const Rgba& second) {
  double one = relative_luminance(first);
  double other = relative_luminance(second);
  return (std::max(one, other) + kContrastOffset) / (std::min(one, other) + kContrastOffset);
}

Rgba contrast_pick_black_or_white(const Rgba& background) {
  return contrast_ratio(background, kOpaqueBlack) >= contrast_ratio(background, kOpaqueWhite)
             ? kOpaqueBlack
             : kOpaqueWhite;
}

Rgba ensure_contrast(const Rgba& color, const Rgba& background) {
  double step = relative_luminance(background) < kDarkBackgroundLuminance ? kLightnessStep
                                                                          : -kLightnessStep;
  Oklch lch = srgb_to_oklch(color);
  Rgba result = color;
  // A colour that already contrasts enough comes back exactly as given, without the rounding of a
  // conversion.
  if (contrast_ratio(result, background) >= kRequiredContrast) return result;
  // At most about a hundred steps: L leaves 0..1 after that, and the last
  // colour tried was made with L clamped to 0 or 1, that is black or white.
  while (lch.l >= 0 && lch.l <= 1) {
    lch.l += step;
    result = oklch_to_srgb(lch);
    // oklch_to_srgb gives an opaque colour, so the alpha is put back on each try.
    result.a = color.a;
    if (contrast_ratio(result, background) >= kRequiredContrast) return result;
  }
  return result;
}

}  // namespace orv_geometry
