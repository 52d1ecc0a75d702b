#pragma once
// Pictures the tests take compared with the ones kept beside them: text is
// laid out by the font engine, so a few edge pixels may differ a little.

#include <cstdlib>
#include <cstddef>

#include "orv/ui/png.hpp"

namespace orv_travel::testing {

// The share of pixels with a channel that differs by more than `step`;
// pictures of different sizes differ everywhere.
inline double differing_share(const orv_ui::Bitmap& a, const orv_ui::Bitmap& b, int step) {
  if (a.width != b.width || a.height != b.height) return 1;
  std::size_t differing = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      for (int c = 0; c < 4; ++c)
        if (std::abs(int(a.pixel(x, y)[c]) - int(b.pixel(x, y)[c])) > step) {
          ++differing;
          break;
        }
  return static_cast<double>(differing) / (static_cast<double>(a.width) * a.height);
}

}  // namespace orv_travel::testing
