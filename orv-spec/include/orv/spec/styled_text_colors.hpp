#pragma once
// The colour vocabulary styled text is written in: literal colours, light and
// dark pairs and palette roles resolved against the calling thread's palette,
// the colour text reader CSS values go through, and the readable text colour
// on a background.

#include "orv/geometry/color_parse.hpp"
#include "orv/geometry/contrast.hpp"
#include "orv/spec/color/color_ref.hpp"
#include "orv/spec/theme/palette.hpp"

namespace orv_spec {

using orv_geometry::contrast_pick_black_or_white;
using orv_geometry::contrast_ratio;
using orv_geometry::parse_color;
using orv_geometry::relative_luminance;

// Opaque black or white, whichever contrasts more with the background (ties give black).
inline Rgba readable_text_color(const Rgba& background) { return contrast_pick_black_or_white(background); }

}  // namespace orv_spec
