// BMP decoding: uncompressed pictures of 1, 4, 8, 16, 24 and 32 bits a pixel,
// 16- and 32-bit ones with any bit fields, and run-length coded ones of 4 and
// 8 bits. Every offset is checked against the file's length before it is read.

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

#include <fmt/format.h>

#include "orv/ui/image_decode.hpp"

namespace orv_ui {
namespace {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;

std::unexpected<UiError> bmp_error(std::string_view why) {
  return std::unexpected(UiError{kFailure, fmt::format("BMP decoding failed: {}", why)});
}

std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) { return std::uint16_t(b[at] | b[at + 1] << 8); }

// One colour channel of a direct-colour pixel: a run of bits, widened to 8.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;  // the run's largest value; 0 for an absent channel

  static std::optional<Channel> of(std::uint32_t mask) {
    if (mask == 0) return Channel{};
    const int shift = std::countr_zero(mask);
    const std::uint32_t run = mask >> shift;
    if ((run & (run + 1)) != 0) return std::nullopt;  // the bits must be contiguous
    return Channel{mask, shift, run};
  }
  std::uint8_t operator()(std::uint32_t pixel) const {
    const std::uint32_t value = (pixel & mask) >> shift;
    if (max == 255) return std::uint8_t(value);  // the common 8-bit channel needs no scaling
    if (max == 0) return 0;
    return std::uint8_t((std::uint64_t(value) * 255 + max / 2) / max);
  }
};

// Palette colour `index` at `p`; an index past a short palette reads as black.
void put_index(std::uint8_t* p, std::size_t index, std::span<const std::uint8_t> palette) {
  const std::uint8_t* c = index * 4 < palette.size() ? &palette[index * 4] : nullptr;
  p[0] = c ? c[0] : 0, p[1] = c ? c[1] : 0, p[2] = c ? c[2] : 0, p[3] = 255;
}

// Run-length coded rows, in the order the file stores them: a count and an
// index (two alternating 4-bit ones) draw that many pixels; a zero count
// escapes, 0 ending the row, 1 the picture, 2 moving right and on by the next
// two bytes, and more being that many literal indices padded to 16 bits.
// Pixels the data skips stay transparent; data that stops early keeps what
// it drew.
void decode_rle(std::span<const std::uint8_t> data, int bits, bool top_down, std::span<const std::uint8_t> palette,
                Bitmap& out) {
  int x = 0, row = 0;
  auto draw = [&](std::size_t index) {
    if (x < out.width) put_index(out.pixel(x, top_down ? row : out.height - 1 - row), index, palette);
    ++x;
  };
  auto nibble = [](std::uint8_t pair, int i) { return i % 2 ? pair & 15 : pair >> 4; };
  std::size_t at = 0;
  while (at + 2 <= data.size() && row < out.height) {
    const int count = data[at], code = data[at + 1];
    at += 2;
    if (count > 0) {
      for (int i = 0; i < count && x < out.width; ++i) draw(bits == 8 ? code : nibble(std::uint8_t(code), i));
    } else if (code == 0) {
      x = 0, ++row;
    } else if (code == 1) {
      return;
    } else if (code == 2) {
      if (at + 2 > data.size()) return;
      x = std::min(x + data[at], out.width), row += data[at + 1];
      at += 2;
    } else {
      const std::size_t length = bits == 8 ? std::size_t(code) : std::size_t(code + 1) / 2;
      if (at + length > data.size()) return;
      const std::uint8_t* literal = &data[at];
      for (int i = 0; i < code; ++i) draw(bits == 8 ? literal[i] : nibble(literal[i / 2], i));
      at += (length + 1) / 2 * 2;
    }
  }
}

}  // namespace

std::expected<Bitmap, UiError> decode_bmp(std::span<const std::uint8_t> bytes, ImageLimits limits) {
  constexpr std::size_t kFileHeader = 14;
  if (bytes.size() < kFileHeader + 40 || bytes[0] != 'B' || bytes[1] != 'M') return bmp_error("not a BMP file");
  const std::uint32_t pixels_at = u32(bytes, 10), header_size = u32(bytes, 14);
  if (header_size < 40 || kFileHeader + header_size > bytes.size()) return bmp_error("unsupported header");
  const std::int64_t width = std::int32_t(u32(bytes, 18)), signed_height = std::int32_t(u32(bytes, 22));
  const int bits = u16(bytes, 28);
  const std::uint32_t compression = u32(bytes, 30);
  // A negative height stores rows top to bottom.
  const bool top_down = signed_height < 0;
  const std::int64_t height = top_down ? -signed_height : signed_height;
  if (auto size = check_image_size(width, height, limits); !size) return std::unexpected(size.error());

  // Direct colour is read through red, green, blue and alpha masks. Without
  // bit fields 16 bits are 5-5-5 and the top byte of 32 is unused.
  std::uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
  if (bits == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  const bool run_length = (compression == kRle8 && bits == 8) || (compression == kRle4 && bits == 4);
  if (compression == kBitFields && (bits == 16 || bits == 32)) {
    // The masks follow a 40-byte header, or sit inside a larger one, which
    // from 56 bytes on holds an alpha mask too.
    const std::size_t at = kFileHeader + 40, count = header_size >= 56 ? 4 : 3;
    if (at + 4 * count > bytes.size()) return bmp_error("missing bit fields");
    for (std::size_t i = 0; i < count; ++i) masks[i] = u32(bytes, at + 4 * i);
  } else if (!run_length && (compression != kRgb || (bits != 1 && bits != 4 && bits != 8 && bits != 16 &&
                                                     bits != 24 && bits != 32))) {
    return bmp_error(fmt::format("unsupported format ({} bits, compression {})", bits, compression));
  }
  Channel channels[4];
  for (int i = 0; i < 4; ++i) {
    auto channel = Channel::of(masks[i]);
    if (!channel) return bmp_error("unsupported bit fields");
    channels[i] = *channel;
  }
  const bool alpha = channels[3].max != 0;

  // The palette (4 bytes an entry) follows the header.
  std::span<const std::uint8_t> palette;
  if (bits <= 8) {
    std::uint32_t entries = u32(bytes, 46);
    if (entries == 0 || entries > (1u << bits)) entries = 1u << bits;
    const std::size_t palette_at = kFileHeader + header_size;
    if (palette_at + std::size_t(entries) * 4 > bytes.size()) return bmp_error("truncated palette");
    palette = bytes.subspan(palette_at, std::size_t(entries) * 4);
  }

  if (pixels_at > bytes.size()) return bmp_error("truncated pixels");
  if (run_length) {
    Bitmap out = Bitmap::blank(int(width), int(height));
    decode_rle(bytes.subspan(pixels_at), bits, top_down, palette, out);
    return out;
  }
  const std::size_t row_bytes = (std::size_t(width) * bits + 31) / 32 * 4;
  if (row_bytes * std::size_t(height) > bytes.size() - pixels_at) return bmp_error("truncated pixels");

  Bitmap out = Bitmap::blank(int(width), int(height));
  for (int row = 0; row < out.height; ++row) {
    const std::uint8_t* in = bytes.data() + pixels_at + row_bytes * std::size_t(row);
    std::uint8_t* p = out.pixel(0, top_down ? row : out.height - 1 - row);
    for (int x = 0; x < out.width; ++x, p += 4) {
      if (bits <= 8) {
        const int per_byte = 8 / bits, shift = 8 - bits * (x % per_byte + 1);
        put_index(p, (in[x / per_byte] >> shift) & ((1u << bits) - 1), palette);
        continue;
      }
      const std::uint8_t* c = in + std::size_t(x) * (bits / 8);
      std::uint32_t pixel = std::uint32_t(c[0] | c[1] << 8);
      if (bits >= 24) pixel |= std::uint32_t(c[2]) << 16;
      if (bits == 32) pixel |= std::uint32_t(c[3]) << 24;
      const unsigned a = alpha ? channels[3](pixel) : 255;
      auto premultiplied = [&](const Channel& channel) {
        return a == 255 ? channel(pixel) : std::uint8_t((channel(pixel) * a + 127) / 255);
      };
      p[0] = premultiplied(channels[2]), p[1] = premultiplied(channels[1]);
      p[2] = premultiplied(channels[0]), p[3] = std::uint8_t(a);
    }
  }
  return out;
}

}  // namespace orv_ui
