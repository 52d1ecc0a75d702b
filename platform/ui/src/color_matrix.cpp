/*
 * Recolours a bitmap pixel by pixel with a five-row matrix, undoing the premultiplied alpha first
 * and multiplying the new alpha back in afterwards.
 */
#include "orv/ui/color_matrix.hpp"

#include <algorithm>
#include <cmath>

namespace orv_ui {

Bitmap apply_color_matrix(const Bitmap& source, const ColorMatrix& m) {
  Bitmap out = Bitmap::blank(source.width, source.height);
  for (int y = 0; y < source.height; ++y)
    for (int x = 0; x < source.width; ++x) {
      const std::uint8_t* p = source.pixel(x, y);
      float a = p[3] / 255.0f;
      // Stored premultiplied as B, G, R, A.
      float in[4] = {a > 0 ? p[2] / 255.0f / a : 0, a > 0 ? p[1] / 255.0f / a : 0, a > 0 ? p[0] / 255.0f / a : 0, a};
      float o[4];
      for (int j = 0; j < 4; ++j) {
        // Row 4 is a constant added to each channel, on the 0 to 1 scale.
        float v = m[4][j];
        for (int i = 0; i < 4; ++i) v += in[i] * m[i][j];
        o[j] = std::clamp(v, 0.0f, 1.0f);
      }
      auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(v * 255.0f)); };
      std::uint8_t* q = out.pixel(x, y);
      q[0] = byte(o[2] * o[3]);
      q[1] = byte(o[1] * o[3]);
      q[2] = byte(o[0] * o[3]);
      q[3] = byte(o[3]);
    }
  return out;
}

// Rows 0 to 2 stay zero, so the source's colour drops out and its alpha is scaled: source alpha
// 255 under tint alpha 128 gives 128.
ColorMatrix tint_matrix(Color tint) {
  ColorMatrix m{};
  m[3][3] = tint.a / 255.0f;
  m[4] = {tint.r / 255.0f, tint.g / 255.0f, tint.b / 255.0f, 0};
  return m;
}

}  // namespace orv_ui
