#pragma once
// The two pixel codecs images and the canvas share: encoded bytes to
// premultiplied BGRA at an optional maximum size, and such pixels to PNG.
// Both throw the platform error their entry reports.

#include <cstdint>
#include <span>
#include <vector>

#include "orv/spec/image/image_format.hpp"
#include "orv/ui/bitmap.hpp"

namespace orv_toolkit_xaml_sys::shim {

// Rows top to bottom with a stride of width x 4 bytes.
using DecodedImage = orv_ui::Bitmap;

// The limits the backend checks before it reports an image decoded.
inline constexpr int kMaxDecodedSide = int(orv_spec::kMaxImageSide);
inline constexpr std::int64_t kMaxDecodedPixels = std::int64_t(orv_spec::kMaxImagePixels);

// The natural size, or downscaled (never enlarged) to fit max_width x
// max_height when both are non-zero.
DecodedImage decode_image_pixels(std::span<const std::uint8_t> bytes, std::uint32_t max_width,
                                 std::uint32_t max_height);
// Pixels at hand brought to the same size.
DecodedImage fit_image_pixels(DecodedImage image, std::uint32_t max_width, std::uint32_t max_height);
std::vector<std::uint8_t> encode_png_bytes(const DecodedImage& image);

}  // namespace orv_toolkit_xaml_sys::shim
