#pragma once
// Decoding encoded pictures of the common formats into premultiplied BGRA.
// The format is recognised from the leading bytes; every decoder checks the
// declared size against the limits before it takes any pixel memory, and
// animated pictures give their first frame.

#include <cstdint>
#include <expected>
#include <span>

#include "orv/ui/bitmap.hpp"
#include "orv/ui/error.hpp"
#include "orv/ui/png.hpp"

namespace orv_ui {

// PNG, JPEG, GIF, BMP or WebP, told apart by their signatures.
std::expected<Bitmap, UiError> decode_image(std::span<const std::uint8_t> bytes, ImageLimits limits = {});

std::expected<Bitmap, UiError> decode_jpeg(std::span<const std::uint8_t> bytes, ImageLimits limits = {});
std::expected<Bitmap, UiError> decode_gif(std::span<const std::uint8_t> bytes, ImageLimits limits = {});
std::expected<Bitmap, UiError> decode_bmp(std::span<const std::uint8_t> bytes, ImageLimits limits = {});
std::expected<Bitmap, UiError> decode_webp(std::span<const std::uint8_t> bytes, ImageLimits limits = {});

}  // namespace orv_ui
