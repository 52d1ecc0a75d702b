#pragma once
// Colours that travel as numbers: 0xAARRGGBB, each channel the component
// clamped to 0..1 times 255 with the fraction dropped (0.5 gives 127, not
// 128; NaN gives 0).

#include <cstdint>

#include "orv/geometry/rgba.hpp"

namespace orv_spec {

std::uint8_t color_channel_byte(double component);
std::uint32_t pack_color(const orv_geometry::Rgba& color);

}  // namespace orv_spec
