#pragma once
// Drop shadows: the shape's coverage blurred by three box-blur passes (close
// to a Gaussian of sigma = blur / 2), tinted and offset, drawn under it.

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "orv/ui/blur.hpp"
#include "orv/ui/value.hpp"

namespace orv_ui {

void paint_shadow(cairo_t* cr, Rect box, CornerRadius radii, const Shadow& shadow);

// One pass of a box blur of `radius` pixels over an 8-bit coverage image,
// horizontally then vertically; edges read as empty.
void box_blur(std::uint8_t* pixels, int width, int height, int stride, int radius);

}  // namespace orv_ui
