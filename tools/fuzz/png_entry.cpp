// Fuzz entry for the automation engine's PNG reader: window captures, and
// whatever else a backend hands over as one.

#include <zlib.h>

#include <cstdint>
#include <span>
#include <vector>

#include "orv/script/png_reader.hpp"
#include "png/png_writer.hpp"

namespace {

using orv_script::png::testing::Bytes;
using orv_script::png::testing::chunk;
using orv_script::png::testing::ihdr;

// A small image of every filter type, compressed at `level`.
Bytes seed_png(std::uint8_t color_type, std::uint8_t depth, int level) {
  const std::uint32_t width = 9, height = 6;
  const std::uint32_t channels = color_type == 0 ? 1 : color_type == 2 ? 3 : color_type == 4 ? 2 : 4;
  const std::uint32_t row_bytes = width * channels * depth / 8;
  Bytes raw;
  for (std::uint32_t y = 0; y < height; ++y) {
    raw.push_back(static_cast<std::uint8_t>(y % 5));
    for (std::uint32_t i = 0; i < row_bytes; ++i) raw.push_back(static_cast<std::uint8_t>(i * 7 + y * 13));
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes packed(size);
  compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), level);
  packed.resize(size);

  Bytes out = orv_script::png::testing::signature();
  for (const Bytes& part :
       {ihdr(width, height, depth, color_type),
        chunk("IDAT", Bytes(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(size / 2))),
        chunk("IDAT", Bytes(packed.begin() + static_cast<std::ptrdiff_t>(size / 2), packed.end())), chunk("IEND", {})})
    out.insert(out.end(), part.begin(), part.end());
  return out;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  return {seed_png(6, 8, 0), seed_png(6, 8, 6), seed_png(2, 16, 9), seed_png(0, 8, 1), seed_png(4, 16, 3)};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto image = orv_script::png::parse_png(std::span(data, size));
  if (!image) return 0;
  // The corners, so that the first row and the deepest decode both run.
  for (const auto& [x, y] :
       {std::pair{std::uint64_t{0}, std::uint64_t{0}}, std::pair{image->width - 1, image->height - 1}})
    (void)orv_script::png::decode_png(*image, x, y);
  return 0;
}
