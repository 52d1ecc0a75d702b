/*
 * Recognizes an image format from its leading bytes and reads the pixel size from the header
 * without decoding the image. The format decides which size reader runs, and the checked variant
 * then applies the limits on sides and total pixels. The integer readers do no bounds checks, so
 * every caller tests the length before using them.
 */
#include "orv/spec/image/image_format.hpp"

#include <cmath>
#include <cstring>
#include <string_view>

namespace orv_spec {
namespace {

using Bytes = std::span<const std::uint8_t>;

bool has_at(Bytes bytes, std::size_t offset, std::string_view text) {
  return bytes.size() >= offset + text.size() &&
         std::memcmp(bytes.data() + offset, text.data(), text.size()) == 0;
}

std::uint32_t be16(Bytes b, std::size_t at) { return std::uint32_t{b[at]} << 8 | b[at + 1]; }
std::uint32_t be32(Bytes b, std::size_t at) { return be16(b, at) << 16 | be16(b, at + 2); }
std::uint32_t le16(Bytes b, std::size_t at) { return b[at] | std::uint32_t{b[at + 1]} << 8; }
std::uint32_t le24(Bytes b, std::size_t at) { return le16(b, at) | std::uint32_t{b[at + 2]} << 16; }
std::uint32_t le32(Bytes b, std::size_t at) { return le24(b, at) | std::uint32_t{b[at + 3]} << 24; }

// |n| of a signed 32-bit number as an unsigned magnitude, so INT32_MIN works.
std::uint32_t magnitude(std::uint32_t bits) {
  return bits & 0x80000000u ? ~bits + 1 : bits;
}

constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1A\n", 8};

// Walks the segments after the two-byte start marker until a frame header appears. The loop needs
// 9 bytes at pos because the width ends at pos + 8.
std::optional<PixelSize> jpeg_size(Bytes b) {
  std::size_t pos = 2;
  while (pos + 9 <= b.size()) {
    if (b[pos] != 0xFF) {
      ++pos;
      continue;
    }
    std::uint8_t marker = b[pos + 1];
    // Fill bytes, restart markers, start and end of image carry no length;
    // FF 00 is a stuffed data byte, no marker: decoders skip it as garbage.
    if (marker == 0xFF || (marker >= 0xD0 && marker <= 0xD9) || marker == 0x01 || marker == 0x00) {
      ++pos;
      continue;
    }
    // C4, C8 and CC lie in the frame range but are not frame headers; C4, for one, holds Huffman
    // tables.
    bool start_of_frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                          marker != 0xCC;
    // The header stores height before width.
    if (start_of_frame) return PixelSize{be16(b, pos + 7), be16(b, pos + 5)};
    // The length counts its own two bytes but not the marker, hence + 2: a length of 16 at pos 2
    // leads to 20. Even a length of 0 moves forward, so the loop ends.
    pos += be16(b, pos + 2) + 2;
  }
  return std::nullopt;
}

std::optional<PixelSize> webp_size(Bytes b) {
  if (b.size() <= 15 || !has_at(b, 12, "VP8")) return std::nullopt;
  switch (b[15]) {
    case ' ':  // lossy
      if (b.size() <= 29) return std::nullopt;
      // The upper two bits of each field are a scaling hint, not part of the size.
      return PixelSize{le16(b, 26) & 0x3FFF, le16(b, 28) & 0x3FFF};
    case 'L': {  // lossless: two 14-bit fields after the signature byte
      if (b.size() <= 24) return std::nullopt;
      std::uint32_t bits = le32(b, 21);
      return PixelSize{1 + (bits & 0x3FFF), 1 + ((bits >> 14) & 0x3FFF)};
    }
    case 'X':  // extended: 24-bit canvas size minus one
      if (b.size() <= 29) return std::nullopt;
      return PixelSize{1 + le24(b, 24), 1 + le24(b, 27)};
    default: return std::nullopt;
  }
}

std::uint32_t scaled_side(double side, double scale) {
  double pixels = std::ceil(side * scale);
  // NaN and values outside the range are handled before the cast, which would be undefined for
  // them. Rounding up keeps a partial pixel: 100.2 at scale 1.5 gives 151.
  if (std::isnan(pixels) || pixels <= 0) return 0;
  if (pixels >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(pixels);
}

}  // namespace

ImageFormat image_format(Bytes b) {
  if (has_at(b, 0, kPngSignature)) return ImageFormat::Png;
  if (b.size() < 3) return has_at(b, 0, "BM") && b.size() == 2 ? ImageFormat::Bmp : ImageFormat::Unknown;
  if (has_at(b, 0, "\xFF\xD8\xFF")) return ImageFormat::Jpeg;
  if (has_at(b, 0, "GIF87a") || has_at(b, 0, "GIF89a")) return ImageFormat::Gif;
  if (has_at(b, 0, "BM")) return ImageFormat::Bmp;
  if (b.size() < 4) return ImageFormat::Unknown;
  // The explicit length 4 keeps the zero byte inside the signature; a plain literal would end at
  // it.
  if (has_at(b, 0, std::string_view("II*\0", 4)) || has_at(b, 0, std::string_view("MM\0*", 4))) {
    return ImageFormat::Tiff;
  }
  if (b.size() < 12) return ImageFormat::Unknown;
  if (has_at(b, 0, "RIFF") && has_at(b, 8, "WEBP")) return ImageFormat::WebP;
  if (has_at(b, 4, "ftyp")) {
    // Only the major brand at offset 8 is compared, not the compatible brands after it.
    for (std::string_view brand : {"mif1", "msf1", "heic", "heix"}) {
      if (has_at(b, 8, brand)) return ImageFormat::Heif;
    }
  }
  return ImageFormat::Unknown;
}

std::optional<PixelSize> image_header_size(Bytes b) {
  switch (image_format(b)) {
    case ImageFormat::Png:
      if (b.size() < 24) return std::nullopt;
      return PixelSize{be32(b, 16), be32(b, 20)};
    case ImageFormat::Jpeg: return jpeg_size(b);
    case ImageFormat::WebP: return webp_size(b);
    case ImageFormat::Gif:
      if (b.size() < 10) return std::nullopt;
      return PixelSize{le16(b, 6), le16(b, 8)};
    case ImageFormat::Bmp:
      if (b.size() < 26) return std::nullopt;
      // A BMP height may be negative to mark rows stored top down, so only the magnitude counts:
      // 0xFFFFFF38, which is -200, gives 200.
      return PixelSize{magnitude(le32(b, 18)), magnitude(le32(b, 22))};
    default: return std::nullopt;
  }
}

std::expected<PixelSize, ImageError> checked_image_size(Bytes bytes) {
  auto size = image_header_size(bytes);
  // The product is taken in 64 bits, since 65536 x 65536 would wrap to 0 in 32. A format with no
  // size reader, such as TIFF, fails here too.
  if (!size || size->width == 0 || size->height == 0 || size->width > kMaxImageSide ||
      size->height > kMaxImageSide || std::uint64_t{size->width} * size->height > kMaxImagePixels) {
    return std::unexpected(ImageError::NotDecodable);
  }
  return *size;
}

PixelSize pixel_size_for_scale(double width, double height, double scale) {
  return {scaled_side(width, scale), scaled_side(height, scale)};
}

}  // namespace orv_spec
