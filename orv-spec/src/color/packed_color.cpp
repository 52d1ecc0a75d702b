/*
 * Packs a floating-point colour into 32 bits, alpha in the top byte, then red, green and blue.
 */
#include "orv/spec/color/packed_color.hpp"

namespace orv_spec {

std::uint8_t color_channel_byte(double component) {
  if (component > 1) return 255;
  if (!(component > 0)) return 0;  // negative or NaN
  // Cuts the fraction off: 0.5 × 255 = 127.5 gives 127.
  return static_cast<std::uint8_t>(component * 255);
}

std::uint32_t pack_color(const orv_geometry::Rgba& color) {
  return std::uint32_t{color_channel_byte(color.a)} << 24 |
         std::uint32_t{color_channel_byte(color.r)} << 16 |
         std::uint32_t{color_channel_byte(color.g)} << 8 | color_channel_byte(color.b);
}

}  // namespace orv_spec
