#pragma once
// Blurring 8-bit coverage images, for shadows.

#include <cstdint>

namespace orv_ui {

// Three box-blur passes close to a Gaussian of standard deviation `sigma`
// pixels; edges read as empty. Answers the box radius it used, so callers
// can pad by three of them.
int gaussian_blur(std::uint8_t* pixels, int width, int height, int stride, double sigma);
// The box radius gaussian_blur uses for `sigma`.
int blur_box_radius(double sigma);

}  // namespace orv_ui
