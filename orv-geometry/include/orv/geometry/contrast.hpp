#pragma once
// Relative luminance and contrast ratio as the web accessibility guidelines
// (WCAG 2) define them, and the stepping of a colour's lightness until text
// in it is readable on a background.

#include "orv/geometry/rgba.hpp"

namespace orv_geometry {

// The contrast that readable body text needs.
inline constexpr double kRequiredContrast = 4.5;

// Components are clamped to 0..1 first; alpha plays no part.
double relative_luminance(const Rgba& color);
// From 1 (equal luminance) to 21 (black on white).
double contrast_ratio(const Rgba& first, const Rgba& second);
// Opaque black or white, whichever contrasts more; ties give black.
Rgba contrast_pick_black_or_white(const Rgba& background);

// A colour of the same Oklch hue and chroma (chroma reduced only where sRGB
// requires it) whose contrast with the background reaches 4.5 where that is
// reachable: lightness moves up on dark backgrounds and down on light ones in
// steps of 0.01. When no step reaches it, the last colour tried (black or
// white) is returned. The colour's alpha is kept.
Rgba ensure_contrast(const Rgba& color, const Rgba& background);

}  // namespace orv_geometry
