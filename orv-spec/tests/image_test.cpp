/*
 * Checks reading image headers on fixture files, hand-built byte strings and synthetic BMP
 * headers, then the pixel-size scaling and the error texts. Fixtures are loaded whole and then cut
 * short or patched in memory, while bmp_header makes a header of any size without a file, so
 * limits can be probed exactly. image_header_size is expected to report what the header says, and
 * checked_image_size to refuse empty or oversized pictures as well. The tests share no state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "orv/spec/image/image_error.hpp"
#include "orv/spec/image/image_format.hpp"
#include "orv/testing/source_root.hpp"

namespace {

using namespace orv_spec;
using Bytes = std::vector<std::uint8_t>;

// Copies by length, not up to a terminator, so the zero bytes inside signatures such as "II*\0"
// survive.
Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes read_fixture(const std::string& name) {
  const std::filesystem::path path = orv::testing::source_root() / "orv-spec/tests/data/images" / name;
  std::ifstream in(path, std::ios::binary);
  // A function that returns a value cannot use ASSERT, so a missing fixture is recorded here and
  // the caller goes on with empty bytes.
  EXPECT_TRUE(in) << path;
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Made by tests/data/images/make-images.sh; sizes as `identify` reports them.
TEST(ImageHeader, RealFilesGiveTheirFormatAndSize) {
  struct Case {
    const char* file;
    ImageFormat format;
    PixelSize size;
  };
  const Case cases[] = {
      {"tiny.png", ImageFormat::Png, {3, 2}},
      {"tiny.jpg", ImageFormat::Jpeg, {17, 9}},  // frame header after APP0 and tables
      {"tiny.gif", ImageFormat::Gif, {5, 4}},
      {"tiny.bmp", ImageFormat::Bmp, {7, 3}},
      {"tiny-lossy.webp", ImageFormat::WebP, {13, 7}},
      {"tiny-lossless.webp", ImageFormat::WebP, {13, 7}},
      {"tiny-alpha.webp", ImageFormat::WebP, {13, 7}},  // extended
  };
  for (const auto& [file, format, size] : cases) {
    Bytes data = read_fixture(file);
    EXPECT_EQ(image_format(data), format) << file;
    EXPECT_EQ(image_header_size(data), size) << file;
    EXPECT_EQ(checked_image_size(data), size) << file;
  }
}

TEST(ImageHeader, TruncatedFilesGiveNoSize) {
  // Each file cut one byte short of its size fields (the JPEG before its
  // frame header, which follows APP0 and the quantisation tables).
  struct Case {
    const char* file;
    std::size_t keep;
  };
  // PNG keeps its sides in bytes 16 to 23, GIF in 6 to 9 and BMP in 18 to 25, so 23, 9 and 25
  // bytes each lack the last byte of the height.
  const Case cases[] = {{"tiny.png", 23},        {"tiny.jpg", 100},          {"tiny.gif", 9},
                        {"tiny.bmp", 25},        {"tiny-lossy.webp", 29},    {"tiny-lossless.webp", 24},
                        {"tiny-alpha.webp", 29}};
  for (auto [file, keep] : cases) {
    Bytes data = read_fixture(file);
    // resize pads a shorter file with zeros, so keep has to stay below the fixture's length for
    // this to be a cut.
    data.resize(keep);
    EXPECT_EQ(image_header_size(data), std::nullopt) << file;
    EXPECT_EQ(checked_image_size(data), std::unexpected(ImageError::NotDecodable)) << file;
  }
}

TEST(ImageFormat, SniffsSignaturesInOrder) {
  struct Case {
    std::string_view data;
    ImageFormat format;
  };
  using namespace std::string_view_literals;
  // The sv suffix keeps embedded zeros in the length. The ftyp literals are split because \x18
  // would otherwise take the following "f" as another hex digit.
  const Case cases[] = {
      {"BM"sv, ImageFormat::Bmp},
      {"B"sv, ImageFormat::Unknown},
      {""sv, ImageFormat::Unknown},
      {"GIF89"sv, ImageFormat::Unknown},
      {"GIF87a"sv, ImageFormat::Gif},
      {"\xFF\xD8\xFF"sv, ImageFormat::Jpeg},
      {"\x89PNG\r\n\x1A"sv, ImageFormat::Unknown},
      {"II*\0"sv, ImageFormat::Tiff},
      {"MM\0*rest"sv, ImageFormat::Tiff},
      {"RIFF\0\0\0\0WEBP"sv, ImageFormat::WebP},
      {"RIFF\0\0\0\0WAVE"sv, ImageFormat::Unknown},
      {"RIFF\0\0\0\0WEB"sv, ImageFormat::Unknown},
      {"\0\0\0\x18" "ftypheic"sv, ImageFormat::Heif},
      {"\0\0\0\x18" "ftypmif1"sv, ImageFormat::Heif},
      {"\0\0\0\x18" "ftypavif"sv, ImageFormat::Unknown},
  };
  for (auto [data, format] : cases) EXPECT_EQ(image_format(bytes(data)), format) << data;
}

// The smallest header that holds both sides: signature, zeros, then width at 18 and height at 22,
// each as four little-endian bytes. 300 is 0x12C and is stored as 2C 01 00 00.
Bytes bmp_header(std::int32_t width, std::int32_t height) {
  Bytes data(26, 0);
  data[0] = 'B', data[1] = 'M';
  for (int i = 0; i < 4; ++i) {
    // The cast to unsigned comes before the shift, so a negative side is stored as its two's
    // complement bytes.
    data[18 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(width) >> (8 * i));
    data[22 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(height) >> (8 * i));
  }
  return data;
}

TEST(ImageHeader, BmpSidesAreMagnitudes) {
  EXPECT_EQ(image_header_size(bmp_header(300, -200)), (PixelSize{300, 200}));
  // The magnitude of INT32_MIN is one more than an int32_t can hold, so it has to be taken in an
  // unsigned or wider type.
  EXPECT_EQ(image_header_size(bmp_header(INT32_MIN, 1)), (PixelSize{2147483648u, 1}));
}

TEST(ImageHeader, AbsurdSizesAreNotDecodable) {
  Bytes png = read_fixture("tiny.png");
  ASSERT_GE(png.size(), 24u);
  // Width 0x7FFFFFFF, height 0x7FFFFFFF: header size reads, allocation refused.
  for (int i = 16; i < 24; ++i) png[i] = (i == 16 || i == 20) ? 0x7F : 0xFF;
  EXPECT_EQ(image_header_size(png), (PixelSize{0x7FFFFFFF, 0x7FFFFFFF}));
  EXPECT_EQ(checked_image_size(png), std::unexpected(ImageError::NotDecodable));
}

TEST(ImageHeader, DecodableSizesAreThoseTheBackendsDecode) {
  // 16384 pixels a side and 64,000,000 in all: a header past either is a
  // picture no backend would ever draw, so it is not reported decodable.
  struct Case {
    std::int32_t width, height;
    bool decodable;
  };
  // Both limits are inclusive: 8000 x 8000 is exactly 64,000,000. At the full side of 16384, 3906
  // rows make 63,995,904 pixels and pass, while 3907 make 64,012,288 and fail.
  const Case cases[] = {
      {0, 10, false},         {10, 0, false},          {1, 1, true},
      {16384, 1, true},       {16385, 1, false},       {1, 16385, false},
      {16384, 3906, true},    {16384, 3907, false},    {8000, 8000, true},
      {8001, 8000, false},    {10000, 10000, false},   {16384, 16384, false},
      {5213, 12277, false},  // one pixel past the limit
  };
  for (auto [width, height, decodable] : cases) {
    const auto checked = checked_image_size(bmp_header(width, height));
    if (decodable) {
      EXPECT_EQ(checked, (PixelSize{std::uint32_t(width), std::uint32_t(height)})) << width << "x" << height;
    } else {
      EXPECT_EQ(checked, std::unexpected(ImageError::NotDecodable)) << width << "x" << height;
    }
  }
}

TEST(ImageHeader, JpegSegmentsThatRunPastTheEndEndTheScan) {
  // SOI, an APP0 segment whose length points beyond the data.
  Bytes data = {0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(image_header_size(data), std::nullopt);
  // Fill bytes before a frame header: FF FF C0, length, precision, height 2, width 3.
  Bytes frame = {0xFF, 0xD8, 0xFF, 0xFF, 0xC0, 0, 17, 8, 0, 2, 0, 3, 1};
  // The frame's length of 17 also runs past these 13 bytes, yet a size is expected, because both
  // sides are present.
  EXPECT_EQ(image_header_size(frame), (PixelSize{3, 2}));
  // FF 00 between segments is a stuffed byte that decoders skip, not a
  // segment whose length (8) would jump over the 3x2 frame to a 7x5 one.
  Bytes stuffed = {0xFF, 0xD8, 0xFF, 0x00, 0x00, 0x08, 0xFF, 0xC0, 0, 17, 8, 0, 2, 0, 3, 1,
                   0xFF, 0xC0, 0, 17, 8, 0, 5, 0, 7, 1};
  EXPECT_EQ(image_header_size(stuffed), (PixelSize{3, 2}));
}

TEST(PixelSizeForScale, CeilsAndClamps) {
  // 100.2 x 2 is 200.4 and rounds up to 201; 50 x 2 is exact and stays 100.
  EXPECT_EQ(pixel_size_for_scale(100.2, 50, 2), (PixelSize{201, 100}));
  EXPECT_EQ(pixel_size_for_scale(-3, 1e12, 1), (PixelSize{0, 4294967295u}));
  // NaN becomes 0 and infinity the largest 32-bit value. Converting either to an integer directly
  // is undefined in C++, so they must be handled before the cast.
  EXPECT_EQ(pixel_size_for_scale(std::nan(""), 1, INFINITY), (PixelSize{0, 4294967295u}));
}

TEST(ImageErrors, DisplayTexts) {
  EXPECT_EQ(message(ImageError::NotDecodable), "the bytes are not a decodable image");
  EXPECT_EQ(message(ImageError::CannotEncode), "this backend cannot encode that format");
  EXPECT_EQ(message(ImageError::Unsupported), "image support is unavailable on this backend");
  EXPECT_EQ(message(ImageError::Released), "the image was released");
  EXPECT_EQ(ExportError::unavailable().message(), "this export is unavailable on this backend");
  EXPECT_EQ(ExportError::too_large(40000, 3).message(),
            "a 40000 \u00D7 3 pixel bitmap is too large to render");
  EXPECT_EQ(ExportError::empty().message(), "the drawing has no size or the PDF has no pages");
  EXPECT_EQ(ExportError::failed("no memory").message(), "rendering failed: no memory");
}

}  // namespace
