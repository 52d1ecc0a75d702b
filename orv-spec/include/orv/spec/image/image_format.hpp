#pragma once
// Recognising an encoded image by its first bytes and reading its pixel size
// from the header without decoding it.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>

#include "orv/spec/image/image_error.hpp"

namespace orv_spec {

enum class ImageFormat : std::uint8_t {
  Png = 0,
  Jpeg = 1,
  WebP = 2,
  Gif = 3,
  Bmp = 4,
  Tiff = 5,
  Heif = 6,
  Unknown = 255,
};

struct PixelSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

ImageFormat image_format(std::span<const std::uint8_t> bytes);

// PNG, JPEG, WebP, GIF and BMP; nothing for other formats or a header cut short.
std::optional<PixelSize> image_header_size(std::span<const std::uint8_t> bytes);

// The largest picture the backends decode: 16384 pixels a side and
// 64,000,000 pixels in all, at most 256,000,000 bytes of BGRA pixels. What
// reports an image decoded and what later decodes its pixels both keep to
// these, so a picture is never reported decoded that can never be drawn.
inline constexpr std::uint32_t kMaxImageSide = 16384;
inline constexpr std::uint64_t kMaxImagePixels = 64'000'000;

// The header's size when a decoder may allocate a bitmap for it: bytes whose
// header gives no size, a zero side, a side above kMaxImageSide or more than
// kMaxImagePixels are not decodable, so a hostile header cannot make us
// allocate gigabytes.
std::expected<PixelSize, ImageError> checked_image_size(std::span<const std::uint8_t> bytes);

// Each side ⌈side × scale⌉, clamped to 0..4294967295; not a number gives 0.
PixelSize pixel_size_for_scale(double width, double height, double scale);

}  // namespace orv_spec
