#pragma once
// The engine's own PNG reader: enough to read one pixel out of a window
// capture. Non-interlaced greyscale, greyscale with alpha, RGB and RGBA at 8
// or 16 bits per sample; no checksum is verified, and only the rows up to
// the requested one are decompressed and unfiltered. Every failure is a
// message; no input makes it throw, hang or allocate without bound.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orv_script::png {

struct PngImage {
  std::vector<std::uint8_t> data;  // the IDAT payloads in file order, still zlib-wrapped
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint64_t channels = 0;          // 1 grey, 2 grey + alpha, 3 RGB, 4 RGBA
  std::uint64_t bytes_per_sample = 0;  // 1 or 2
};

// Walks the chunks and keeps the header and the compressed image data.
std::expected<PngImage, std::string> parse_png(std::span<const std::uint8_t> bytes);

// The pixel at (x, y) packed as red | green << 8 | blue << 16 | alpha << 24
// (the high byte of each 16-bit sample); none outside the image.
std::expected<std::optional<std::uint32_t>, std::string> decode_png(const PngImage& image, std::uint64_t x,
                                                                    std::uint64_t y);

// Raw deflate data: decodes until the final block ends or the output holds
// at least `limit` bytes (it may hold more: the symbol or stored block that
// crosses the limit is finished).
std::expected<std::vector<std::uint8_t>, std::string> inflate(std::span<const std::uint8_t> data, std::uint64_t limit);

}  // namespace orv_script::png
