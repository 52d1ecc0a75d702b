#include "pixel_codecs.hpp"

#include <algorithm>
#include <cmath>

#include "island.hpp"
#include "orv/ui/area_scale.hpp"
#include "orv/ui/image_decode.hpp"
#include "orv/ui/png.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

// One side of the fitted size: rounded half away from zero, at least 1.
int fitted_side(int natural, double scale) { return std::max(1, int(std::lround(natural * scale))); }

}  // namespace

DecodedImage decode_image_pixels(std::span<const std::uint8_t> bytes, std::uint32_t max_width,
                                 std::uint32_t max_height) {
  // The header is checked against the limits before any pixel memory is taken.
  auto decoded = orv_ui::decode_image(bytes, {kMaxDecodedSide, kMaxDecodedPixels});
  if (!decoded) fail(decoded.error());
  return fit_image_pixels(std::move(*decoded), max_width, max_height);
}

DecodedImage fit_image_pixels(DecodedImage image, std::uint32_t max_width, std::uint32_t max_height) {
  if (max_width == 0 || max_height == 0) return image;
  const double scale =
      std::min({1.0, double(max_width) / image.width, double(max_height) / image.height});
  const int width = fitted_side(image.width, scale);
  const int height = fitted_side(image.height, scale);
  if (width == image.width && height == image.height) return image;
  return orv_ui::scale_area(image, width, height);
}

std::vector<std::uint8_t> encode_png_bytes(const DecodedImage& image) {
  auto bytes = orv_ui::encode_png(image);
  if (!bytes) fail(bytes.error());
  return std::move(*bytes);
}

}  // namespace orv_toolkit_xaml_sys::shim
