// Fuzz entry for picture decoding: images come from files and the network,
// through one entry point that tells PNG, JPEG, GIF, BMP and WebP apart. Besides
// "never crash, never read out of bounds", a decoded picture has the size
// its limits allow and its buffer says, it is premultiplied (no channel
// above alpha), and a small one survives writing as PNG and reading back
// unchanged; a refusal says why. The header reader that sizes a picture
// before anything decodes it must agree with the decoder.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "image_writers.hpp"
#include "orv/spec/image/image_format.hpp"
#include "orv/ui/image_decode.hpp"

namespace {

using orv_ui::testing::Bytes;
using orv_ui::testing::GifFrame;

// Small limits keep each run fast; the checks before allocation are the same.
constexpr orv_ui::ImageLimits kLimits{1024, 1 << 18};
constexpr std::int64_t kRoundTripPixels = 4096;

std::span<const std::uint8_t> g_bytes;  // for the failure report

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n  %zu bytes:", what, g_bytes.size());
  for (std::uint8_t b : g_bytes.first(std::min<std::size_t>(g_bytes.size(), 128))) std::fprintf(stderr, " %02X", b);
  std::fputc('\n', stderr);
  std::abort();
}

std::vector<GifPixelType> gif_indices(int width, int height) {
  std::vector<GifPixelType> indices(std::size_t(width) * height);
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = GifPixelType(i * 7 % 5);  // 4 is past the table
  return indices;
}

Bytes bmp_palette(int entries) {
  Bytes palette;
  for (int i = 0; i < entries; ++i) palette.insert(palette.end(), {std::uint8_t(i * 40), std::uint8_t(255 - i), 9, 0});
  return palette;
}

// Rows of `row_bytes` each, padded as BMP stores them.
Bytes bmp_rows(int rows, int row_bytes) {
  Bytes pixels;
  for (int y = 0; y < rows; ++y)
    for (int i = 0; i < (row_bytes + 3) / 4 * 4; ++i) pixels.push_back(std::uint8_t(i * 31 + y * 17));
  return pixels;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  using namespace orv_ui::testing;
  std::vector<Bytes> seeds;
  auto gradient = [](int x, int y, JSAMPLE* p) { p[0] = JSAMPLE(x * 20), p[1] = JSAMPLE(y * 30), p[2] = 99; };
  seeds.push_back(write_jpeg(11, 7, JCS_RGB, 3, gradient));
  seeds.push_back(write_jpeg(9, 10, JCS_RGB, 3, gradient, true));
  seeds.push_back(write_jpeg(8, 3, JCS_GRAYSCALE, 1, [](int x, int, JSAMPLE* p) { *p = JSAMPLE(x * 30); }));
  seeds.push_back(write_jpeg(5, 5, JCS_CMYK, 4, [](int x, int y, JSAMPLE* p) {
    p[0] = JSAMPLE(x * 50), p[1] = JSAMPLE(y * 50), p[2] = 7, p[3] = 200;
  }));

  seeds.push_back(write_gif(6, 5, {{1, 1, 4, 3, false, 0, gif_indices(4, 3)}, {0, 0, 6, 5, false, -1, gif_indices(6, 5)}}));
  seeds.push_back(write_gif(5, 9, {{0, 0, 5, 9, true, 2, gif_indices(5, 9)}}));
  // A frame reaching past the screen's right and bottom edges.
  seeds.push_back(write_gif(4, 4, {{2, 3, 5, 3, false, -1, gif_indices(5, 3)}}));

  for (int bits : {1, 4, 8}) seeds.push_back(write_bmp(7, 3, bits, 0, bmp_palette(1 << bits), bmp_rows(3, (7 * bits + 7) / 8)));
  seeds.push_back(write_bmp(5, -4, 24, 0, {}, bmp_rows(4, 15)));
  seeds.push_back(write_bmp(3, 2, 32, 0, {}, bmp_rows(2, 12)));
  seeds.push_back(write_bmp(3, 2, 32, 3, {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0}, bmp_rows(2, 12)));
  seeds.push_back(write_bmp(3, 2, 16, 0, {}, bmp_rows(2, 6)));
  seeds.push_back(write_bmp(3, 2, 16, 3, {0, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0}, bmp_rows(2, 6)));
  // Run-length coded: runs, a padded literal, a move, row and picture ends.
  seeds.push_back(write_bmp(5, 3, 8, 1, bmp_palette(4), {2, 1, 0, 3, 2, 3, 1, 0, 0, 0, 0, 2, 1, 1, 9, 3, 0, 1}));
  seeds.push_back(write_bmp(7, 2, 4, 2, bmp_palette(16), {3, 0x12, 0, 5, 0x3F, 0x1A, 0x30, 0, 0, 0, 7, 0xC3, 0, 1}));
  // A short palette, which indices past it read as black.
  seeds.push_back(write_bmp(6, 2, 4, 0, bmp_palette(3), bmp_rows(2, 3)));

  auto straight = [](int x, int y, std::uint8_t* p) {
    p[0] = std::uint8_t(x * 40), p[1] = std::uint8_t(y * 50), p[2] = 77, p[3] = std::uint8_t(255 - x * y * 9);
  };
  auto opaque = [](int x, int y, std::uint8_t* p) { p[0] = std::uint8_t(x * 40), p[1] = std::uint8_t(y * 50), p[2] = 77, p[3] = 255; };
  seeds.push_back(write_webp(7, 5, true, straight));
  seeds.push_back(write_webp(9, 6, false, opaque));
  seeds.push_back(write_webp(6, 5, false, straight));  // extended, with an alpha chunk
  seeds.push_back(write_animated_webp(6, 4, 0xFF00FF00, {{2, 2, write_webp(3, 2, true, straight)},
                                                         {0, 0, write_webp(6, 4, false, opaque)}}));

  orv_ui::Bitmap picture = orv_ui::Bitmap::blank(6, 4);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = std::uint8_t(i % 4 == 3 ? 200 : i % 150);
  seeds.push_back(*orv_ui::encode_png(picture));
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  g_bytes = std::span(data, size);
  const auto image = orv_ui::decode_image(g_bytes, kLimits);
  if (!image) {
    if (image.error().message.empty()) fail("a refusal without a reason");
    return 0;
  }
  const orv_ui::Bitmap& b = *image;
  // The header reader knows fewer spellings of a signature than the
  // decoders; where it gives a size, it must be the decoded one. A GIF whose
  // screen has no size is drawn at its frame's size, which the header lacks.
  const auto header = orv_spec::image_header_size(g_bytes);
  const bool sizeless_screen = header && orv_spec::image_format(g_bytes) == orv_spec::ImageFormat::Gif &&
                               (header->width == 0 || header->height == 0);
  if (header && !sizeless_screen && *header != orv_spec::PixelSize{std::uint32_t(b.width), std::uint32_t(b.height)})
    fail("the header reader and the decoder disagree on the size");
  if (!orv_ui::check_image_size(b.width, b.height, kLimits))
    fail("a decoded picture beyond the limits");
  if (b.stride < b.width * 4 || b.pixels.size() != std::size_t(b.stride) * b.height) fail("a buffer of the wrong size");
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) {
      const std::uint8_t* p = b.pixel(x, y);
      if (p[0] > p[3] || p[1] > p[3] || p[2] > p[3]) fail("a channel above its alpha");
    }
  if (std::int64_t(b.width) * b.height <= kRoundTripPixels) {
    const auto png = orv_ui::encode_png(b);
    if (!png) fail("a decoded picture cannot be written as PNG");
    const auto again = orv_ui::decode_png(*png, kLimits);
    if (!again || again->width != b.width || again->height != b.height) fail("the written PNG does not read back");
    for (int y = 0; y < b.height; ++y)
      if (!std::equal(b.pixel(0, y), b.pixel(0, y) + b.width * 4, again->pixel(0, y))) fail("the PNG round trip changed pixels");
  }
  return 0;
}
