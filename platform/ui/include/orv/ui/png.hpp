#pragma once
// PNG reading and writing. Written files are 8-bit RGBA, non-interlaced;
// read images are checked against size limits before any pixel memory is
// allocated.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "orv/ui/bitmap.hpp"
#include "orv/ui/error.hpp"

namespace orv_ui {

inline constexpr int kMaxImageSide = 16384;
inline constexpr std::int64_t kMaxImagePixels = 64ll * 1024 * 1024;

// The largest image a decode accepts, checked against the header.
struct ImageLimits {
  int max_side = kMaxImageSide;
  std::int64_t max_pixels = kMaxImagePixels;
};

// A refusal (invalid argument) when a declared size is empty or beyond the
// limits; decoders ask before they allocate.
std::expected<void, UiError> check_image_size(std::int64_t width, std::int64_t height, ImageLimits limits);

std::expected<Bitmap, UiError> decode_png(std::span<const std::uint8_t> bytes, ImageLimits limits = {});
std::expected<std::vector<std::uint8_t>, UiError> encode_png(const Bitmap& bitmap);
// Writes to an open descriptor (left open).
std::expected<void, UiError> write_png(int fd, const Bitmap& bitmap);
std::expected<Bitmap, UiError> read_png_file(const std::filesystem::path& path);

}  // namespace orv_ui
