// The image registry and re-encoding through the C entries, and the
// decoder's limits.

#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "orv/ui/error.hpp"
#include "orv/ui/png.hpp"
#include "orv/xaml_sys/entry_guard.hpp"
#include "pixel_codecs.hpp"
#include "shim_fixture.hpp"
#include "solid_png.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

using Bytes = std::vector<std::uint8_t>;

using testing::png_of;

// Bitwise CRC-32 as PNG chunks use it, taking the lowest bit first: the register starts as all
// ones and is inverted at the end.
std::uint32_t crc32(const std::uint8_t* data, std::size_t length) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the polynomial
    // is mixed in only when the bit shifted out was 1.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// A PNG whose header claims width x height (with a valid checksum) over the pixels of a 1 x 1 image.
Bytes png_claiming(std::uint32_t width, std::uint32_t height) {
  Bytes bytes = png_of(1, 1);
  // PNG integers are big-endian, so i = 0 writes the top byte. The 8-byte signature and the header
  // chunk's length and type come first, which puts the width at 16, the height at 20 and the
  // checksum at 29.
  auto put = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  };
  put(16, width);
  put(20, height);
  // Must come after both sizes are written, since the checksum covers them; a stale one would let
  // a decoder refuse the file as corrupt before its size mattered.
  put(29, crc32(&bytes[12], 17));  // over the chunk type and its 13 bytes of data
  return bytes;
}

// The length starts at -1, so a test that finds 0 after a failure knows the entry wrote it.
struct Encoded {
  Bytes png;
  std::int32_t length = -1;
  bool null = true;
};

// The returned buffer belongs to the caller and is released with free, so its bytes are copied out
// first; freeing null does nothing.
Encoded encode(std::uint64_t key, int width, int height) {
  Encoded e;
  std::uint8_t* p = orv_xaml_encode_image(key, width, height, &e.length);
  e.null = p == nullptr;
  if (p) e.png.assign(p, p + e.length);
  std::free(p);
  return e;
}

// Needs a result that holds a readable PNG: the decoder's optional is dereferenced unchecked.
orv_ui::Bitmap decode(const Encoded& e) { return *orv_ui::decode_png(e.png); }

class RegisteredImages : public testing::ShimTest {};

TEST_F(RegisteredImages, StoresCopiesAndRefusesEmptyInput) {
  // The widths differ, 4 against 6, so the decoded width tells which registration is in force.
  const Bytes first = png_of(4, 2), second = png_of(6, 3);
  EXPECT_EQ(orv_xaml_image_register(7, first.data(), std::int32_t(first.size())), 1);
  EXPECT_EQ(orv_xaml_image_register(7, second.data(), 0), 0);
  EXPECT_EQ(orv_xaml_image_register(7, nullptr, 10), 0);
  EXPECT_EQ(decode(encode(7, 0, 0)).width, 4) << "refused input leaves the earlier bytes";

  Bytes replaced = second;
  EXPECT_EQ(orv_xaml_image_register(7, replaced.data(), std::int32_t(replaced.size())), 1);
  replaced.assign(replaced.size(), 0);  // the registry holds its own copy
  EXPECT_EQ(decode(encode(7, 0, 0)).width, 6);

  orv_xaml_image_unregister(7);
  // Key 99 was not registered in this test: removing an unknown key has to be harmless.
  orv_xaml_image_unregister(99);
  Encoded gone = encode(7, 0, 0);
  EXPECT_TRUE(gone.null);
  EXPECT_EQ(gone.length, 0);
}

TEST_F(RegisteredImages, ReencodingFitsWithoutEnlarging) {
  const Bytes picture = png_of(400, 200);
  ASSERT_EQ(orv_xaml_image_register(1, picture.data(), std::int32_t(picture.size())), 1);
  struct Case {
    int width, height, expected_width, expected_height;
  };
  // The smaller of the two ratios sets the scale, capped at 1: 100 x 100 gives min(100/400,
  // 100/200) = 1/4, hence 100 x 50. A zero on either side asks for the natural size.
  const Case cases[] = {
      {0, 0, 400, 200},   {100, 0, 400, 200},  {100, 100, 100, 50}, {1000, 1000, 400, 200},
      {3, 3, 3, 2},  // 1.5 rounds away from zero
      {1, 1, 1, 1},  // never below one pixel
  };
  for (const Case& c : cases) {
    Encoded e = encode(1, c.width, c.height);
    ASSERT_FALSE(e.null) << c.width << "x" << c.height;
    EXPECT_EQ(e.length, std::int32_t(e.png.size()));
    orv_ui::Bitmap b = decode(e);
    EXPECT_EQ(b.width, c.expected_width) << c.width << "x" << c.height;
    EXPECT_EQ(b.height, c.expected_height) << c.width << "x" << c.height;
  }
}

TEST_F(RegisteredImages, ReencodingKeepsTranslucentColoursAndAveragesWhenShrinking) {
  orv_ui::Bitmap b = orv_ui::Bitmap::blank(2, 1);
  // Bytes run blue, green, red, alpha, with the colour already multiplied by alpha. That is why
  // halving the coverage below halves all four, 40 to 20 and 128 to 64, while the visible colour
  // stays the same.
  const std::uint8_t translucent[4] = {40, 20, 10, 128};
  std::copy(translucent, translucent + 4, b.pixel(0, 0));
  const Bytes bytes = *orv_ui::encode_png(b);
  ASSERT_EQ(orv_xaml_image_register(2, bytes.data(), std::int32_t(bytes.size())), 1);

  orv_ui::Bitmap natural = decode(encode(2, 0, 0));
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(natural.pixel(0, 0)[c], translucent[c], 1) << c;
  EXPECT_EQ(natural.pixel(1, 0)[3], 0);

  // Half covered by a transparent pixel: half the alpha, the same colour.
  orv_ui::Bitmap shrunk = decode(encode(2, 1, 1));
  ASSERT_EQ(shrunk.width, 1);
  const std::uint8_t half[4] = {20, 10, 5, 64};
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(shrunk.pixel(0, 0)[c], half[c], 1) << c;
}

TEST_F(RegisteredImages, PicturesBeyondTheLimitsOrUnreadableGiveNull) {
  // Registering takes all three, even the junk, because the contents are judged only on encoding.
  // 16384 is the widest side that still passes.
  const Bytes widest = png_of(16384, 1), too_wide = png_of(16385, 1), junk = {1, 2, 3, 4};
  for (const Bytes* b : {&widest, &too_wide, &junk})
    ASSERT_EQ(orv_xaml_image_register(std::uint64_t(b - &widest), b->data(), std::int32_t(b->size())), 1);
  EXPECT_FALSE(encode(0, 0, 0).null);
  for (std::uint64_t key : {1, 2}) {
    Encoded e = encode(key, 0, 0);
    EXPECT_TRUE(e.null) << key;
    EXPECT_EQ(e.length, 0) << key;
  }
}

TEST_F(RegisteredImages, PicturesOfOtherFormatsReencodeAsPng) {
  // A 2 x 1 BMP of 24 bits a pixel: blue, then red (rows padded to 4 bytes).
  Bytes bmp(54, 0);
  auto put = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  bmp[0] = 'B', bmp[1] = 'M';
  // Little-endian fields: pixels start at byte 54, the info header is 40 bytes long, and the
  // picture is 2 wide and 1 high.
  put(10, 54), put(14, 40), put(18, 2), put(22, 1);
  bmp[26] = 1, bmp[28] = 24;
  // Two pixels take 6 bytes, so 2 bytes of padding complete the row. The format stores no alpha
  // here, and the decoded pixel must come out opaque.
  bmp.insert(bmp.end(), {255, 0, 0, 0, 0, 255, 0, 0});
  ASSERT_EQ(orv_xaml_image_register(3, bmp.data(), std::int32_t(bmp.size())), 1);
  orv_ui::Bitmap b = decode(encode(3, 0, 0));
  ASSERT_EQ(b.width, 2);
  EXPECT_EQ(b.pixel(0, 0)[0], 255);
  EXPECT_EQ(b.pixel(1, 0)[2], 255);
  EXPECT_EQ(b.pixel(1, 0)[3], 255);
}

TEST(PixelDecoding, RefusesOversizedHeadersAsInvalidArguments) {
  struct Case {
    std::uint32_t width, height;
  };
  // 8001 x 8000 is 64,008,000 pixels: over the total though both sides fit.
  for (Case c : {Case{16385, 1}, Case{1, 16385}, Case{8001, 8000}}) {
    // The checksum is valid, so the claimed size is what gets refused. Reaching the line after the
    // call means nothing was thrown.
    try {
      decode_image_pixels(png_claiming(c.width, c.height), 0, 0);
      ADD_FAILURE() << c.width << "x" << c.height << " decoded";
    } catch (const entry_guard::PlatformError& e) {
      EXPECT_EQ(e.code(), std::uint32_t(orv_ui::kInvalidArgument)) << c.width << "x" << c.height;
    }
  }
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim
