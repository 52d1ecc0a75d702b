#pragma once
// Encoded pictures for the tests that hand the shim PNG bytes.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "orv/ui/bitmap.hpp"
#include "orv/ui/png.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {

// A PNG of width x height pixels, each of the premultiplied BGRA value
// `pixel` (opaque red by default).
inline std::vector<std::uint8_t> png_of(int width, int height, std::array<std::uint8_t, 4> pixel = {0, 0, 255, 255}) {
  orv_ui::Bitmap b = orv_ui::Bitmap::blank(width, height);
  for (std::size_t i = 0; i < b.pixels.size(); i += 4) std::copy(pixel.begin(), pixel.end(), &b.pixels[i]);
  return *orv_ui::encode_png(b);
}

}  // namespace orv_toolkit_xaml_sys::shim::testing
