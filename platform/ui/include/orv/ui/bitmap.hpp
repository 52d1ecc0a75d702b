#pragma once
// A pixel buffer in premultiplied B,G,R,A byte order (Cairo's ARGB32 on a
// little-endian machine), the layout every image path of the system shares.

#include <cstdint>
#include <memory>
#include <vector>

namespace orv_ui {

struct Bitmap {
  int width = 0;
  int height = 0;
  int stride = 0;  // bytes per row, a multiple of 4
  std::vector<std::uint8_t> pixels;

  static Bitmap blank(int width, int height) {
    Bitmap b{width, height, width * 4, {}};
    b.pixels.assign(static_cast<std::size_t>(b.stride) * height, 0);
    return b;
  }
  const std::uint8_t* pixel(int x, int y) const { return &pixels[std::size_t(y) * stride + x * 4]; }
  std::uint8_t* pixel(int x, int y) { return &pixels[std::size_t(y) * stride + x * 4]; }
};

using BitmapRef = std::shared_ptr<const Bitmap>;

}  // namespace orv_ui
