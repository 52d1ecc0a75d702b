// PNG chunks and one pixel. Sizes come from the file, so every size is
// checked before anything is allocated from it, and the rows are unfiltered
// in the inflated buffer itself.

#include "orv/script/png_reader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace orv_script::png {
namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// A row of more than 256 MiB, or more than 1 GiB of rows up to the pixel,
// is no window capture: refused before inflating, so that a forged header
// cannot make the reader allocate without bound.
constexpr std::uint64_t kMaxRowBytes = std::uint64_t{1} << 28;
constexpr std::uint64_t kMaxImageBytes = std::uint64_t{1} << 30;

std::uint32_t big_endian_32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::unexpected<std::string> failure(std::string message) { return std::unexpected(std::move(message)); }

// The high byte of each sample.
std::uint32_t pack_pixel(std::uint64_t channels, std::uint64_t bytes_per_sample, const std::uint8_t* pixel) {
  auto sample = [&](std::uint64_t k) -> std::uint32_t { return pixel[k * bytes_per_sample]; };
  switch (channels) {
    case 1: return sample(0) * 0x010101u | 0xFF000000u;
    case 2: return sample(0) * 0x010101u | sample(1) << 24;
    case 3: return sample(0) | sample(1) << 8 | sample(2) << 16 | 0xFF000000u;
    default: return sample(0) | sample(1) << 8 | sample(2) << 16 | sample(3) << 24;
  }
}

std::uint8_t paeth(int a, int b, int c) {
  const int pa = std::abs(b - c);
  const int pb = std::abs(a - c);
  const int pc = std::abs(a + b - 2 * c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

// Reconstructs `row` from its filtered bytes and the reconstructed row above.
void unfilter(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* above, std::size_t length, std::size_t bpp) {
  switch (filter) {
    case 1:
      for (std::size_t i = bpp; i < length; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - bpp]);
      break;
    case 2:
      for (std::size_t i = 0; i < length; ++i) row[i] = static_cast<std::uint8_t>(row[i] + above[i]);
      break;
    case 3:
      for (std::size_t i = 0; i < length; ++i) {
        const unsigned left = i >= bpp ? row[i - bpp] : 0;
        row[i] = static_cast<std::uint8_t>(row[i] + ((left + above[i]) >> 1));
      }
      break;
    case 4:
      for (std::size_t i = 0; i < length; ++i) {
        const int left = i >= bpp ? row[i - bpp] : 0;
        const int corner = i >= bpp ? above[i - bpp] : 0;
        row[i] = static_cast<std::uint8_t>(row[i] + paeth(left, above[i], corner));
      }
      break;
    default: break;
  }
}

}  // namespace

std::expected<PngImage, std::string> parse_png(std::span<const std::uint8_t> bytes) {
  if (bytes.size() <= 7 || !std::equal(kSignature.begin(), kSignature.end(), bytes.begin()))
    return failure("not a PNG");
  PngImage image;
  bool have_header = false;
  std::uint8_t bit_depth = 0, color_type = 0, interlace = 0;
  for (std::uint64_t offset = 8; bytes.size() - offset >= 8;) {
    const std::uint64_t length = big_endian_32(bytes.data() + offset);
    if (offset + 8 + length > bytes.size()) return failure("truncated PNG chunk");
    const std::uint8_t* type = bytes.data() + offset + 4;
    const std::uint8_t* payload = bytes.data() + offset + 8;
    if (std::memcmp(type, "IHDR", 4) == 0) {
      if (length < 13) return failure("short IHDR");
      image.width = big_endian_32(payload);
      image.height = big_endian_32(payload + 4);
      bit_depth = payload[8];
      color_type = payload[9];
      interlace = payload[12];
      have_header = true;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      image.data.insert(image.data.end(), payload, payload + length);
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      break;
    }
    // The CRC is skipped unread; a last chunk may lack it.
    offset += length + 12;
    if (offset >= bytes.size()) break;
  }
  if (!have_header) return failure("no IHDR");
  if (interlace != 0) return failure("interlaced PNG");
  switch (color_type) {
    case 0: image.channels = 1; break;
    case 2: image.channels = 3; break;
    case 4: image.channels = 2; break;
    case 6: image.channels = 4; break;
    default: return failure(fmt::format("PNG color type {}", color_type));
  }
  if (bit_depth != 8 && bit_depth != 16) return failure(fmt::format("PNG bit depth {}", bit_depth));
  image.bytes_per_sample = bit_depth / 8;
  return image;
}

std::expected<std::optional<std::uint32_t>, std::string> decode_png(const PngImage& image, std::uint64_t x,
                                                                    std::uint64_t y) {
  if (x >= image.width || y >= image.height) return std::optional<std::uint32_t>();
  if (image.data.size() < 2) return failure("empty IDAT");
  const std::uint64_t bpp = image.channels * image.bytes_per_sample;
  if (bpp == 0) return failure("no IHDR");  // an image parse_png did not make
  if (image.width > kMaxRowBytes / bpp) return failure("PNG too large");
  const std::uint64_t row_bytes = image.width * bpp;
  const std::uint64_t stride = row_bytes + 1;
  if (y + 1 > kMaxImageBytes / stride) return failure("PNG too large");
  const std::uint64_t needed = (y + 1) * stride;

  // The zlib header is skipped unchecked and the Adler-32 trailer never read.
  auto rows = inflate(std::span(image.data).subspan(2), needed);
  if (!rows) return failure(std::move(rows.error()));
  if (rows->size() < needed) return failure("short image data");

  const std::vector<std::uint8_t> zero_row(row_bytes, 0);
  for (std::uint64_t r = 0; r <= y; ++r) {
    std::uint8_t* line = rows->data() + r * stride;
    if (line[0] > 4) return failure(fmt::format("PNG filter {}", line[0]));
    const std::uint8_t* above = r == 0 ? zero_row.data() : line - stride + 1;
    unfilter(line[0], line + 1, above, row_bytes, bpp);
  }
  const std::uint8_t* pixel = rows->data() + y * stride + 1 + x * bpp;
  return pack_pixel(image.channels, image.bytes_per_sample, pixel);
}

}  // namespace orv_script::png
