#pragma once
// A 5-by-4 colour matrix applied to every pixel: output channel j is
// sum over i of input channel i times m[i][j] plus m[4][j], on straight
// (not premultiplied) components in 0..1, in the order red, green, blue,
// alpha.

#include <array>

#include "orv/ui/bitmap.hpp"
#include "orv/ui/color.hpp"

namespace orv_ui {

using ColorMatrix = std::array<std::array<float, 4>, 5>;

Bitmap apply_color_matrix(const Bitmap& source, const ColorMatrix& m);
// Every pixel takes `tint`'s colour; alpha becomes the pixel's alpha times
// the tint's.
ColorMatrix tint_matrix(Color tint);

}  // namespace orv_ui
