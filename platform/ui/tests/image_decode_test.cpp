#include "orv/ui/image_decode.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image_writers.hpp"

namespace orv_ui {
namespace {

using testing::Bytes;
using testing::GifFrame;
using testing::write_bmp;
using testing::write_gif;
using testing::write_jpeg;
using testing::write_webp;
using testing::write_animated_webp;

std::array<int, 4> bgra(const Bitmap& b, int x, int y) {
  const std::uint8_t* p = b.pixel(x, y);
  return {p[0], p[1], p[2], p[3]};
}

void expect_near(std::array<int, 4> got, std::array<int, 4> want, int tolerance, const char* what) {
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[c], want[c], tolerance) << what << " channel " << c;
}

// --- JPEG ------------------------------------------------------------------

TEST(ImageDecode, JpegGivesOpaqueBgraInEveryColourSpace) {
  // Left half red, right half blue: the halves keep their colours.
  Bytes rgb = write_jpeg(16, 8, JCS_RGB, 3, [](int x, int, JSAMPLE* p) {
    p[0] = x < 8 ? 255 : 0, p[1] = 0, p[2] = x < 8 ? 0 : 255;
  });
  Bytes grey = write_jpeg(8, 8, JCS_GRAYSCALE, 1, [](int, int, JSAMPLE* p) { *p = 100; });
  // libjpeg marks CMYK files as Adobe's, whose bytes are inverted: 255 is no ink.
  Bytes cmyk = write_jpeg(8, 8, JCS_CMYK, 4, [](int, int, JSAMPLE* p) { p[0] = 0, p[1] = 255, p[2] = 255, p[3] = 255; });
  struct Case {
    const char* name;
    const Bytes& bytes;
    int width, x;
    std::array<int, 4> want;
  } cases[] = {
      {"rgb left", rgb, 16, 2, {0, 0, 255, 255}},
      {"rgb right", rgb, 16, 13, {255, 0, 0, 255}},
      {"grey", grey, 8, 4, {100, 100, 100, 255}},
      {"cmyk full cyan", cmyk, 8, 4, {255, 255, 0, 255}},
  };
  for (const Case& c : cases) {
    auto image = decode_image(c.bytes);
    ASSERT_TRUE(image) << c.name << ": " << image.error().message;
    EXPECT_EQ(image->width, c.width) << c.name;
    expect_near(bgra(*image, c.x, 4), c.want, 6, c.name);
  }
}

TEST(ImageDecode, JpegRefusesOversizedHeadersAndBrokenStreams) {
  Bytes wide = write_jpeg(16385, 1, JCS_GRAYSCALE, 1, [](int, int, JSAMPLE* p) { *p = 0; });
  auto refused = decode_jpeg(wide);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, kInvalidArgument);
  EXPECT_TRUE(decode_jpeg(wide, {20000, 20000}));

  Bytes small = write_jpeg(64, 64, JCS_GRAYSCALE, 1, [](int x, int y, JSAMPLE* p) { *p = JSAMPLE(x * y); });
  // Only the start marker and garbage: an error, not a crash.
  Bytes garbage = {0xFF, 0xD8, 0xFF, 0x00, 0x12, 0x34};
  EXPECT_FALSE(decode_image(garbage));
  // A stream cut in its pixel data decodes what it has, as viewers show it.
  Bytes cut(small.begin(), small.begin() + std::ptrdiff_t(small.size() - 20));
  auto partial = decode_image(cut);
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->width, 64);
  // Cut inside the header: nothing to show.
  EXPECT_FALSE(decode_image(Bytes(small.begin(), small.begin() + 30)));

  // Every scan of a progressive file repeated: 20 times its 10 scans is
  // refused (each scan costs a pass over the image); 5 times still decodes.
  Bytes progressive = write_jpeg(8, 8, JCS_RGB, 3, [](int, int, JSAMPLE* p) { p[0] = p[1] = p[2] = 0; }, true);
  auto repeated_scans = [&](int times) {
    const std::uint8_t start_of_scan[] = {0xFF, 0xDA};
    auto scans = std::search(progressive.begin(), progressive.end(), std::begin(start_of_scan), std::end(start_of_scan));
    Bytes out(progressive.begin(), scans);
    for (int i = 0; i < times; ++i) out.insert(out.end(), scans, progressive.end() - 2);
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
  };
  EXPECT_TRUE(decode_jpeg(repeated_scans(5)));
  auto many = decode_jpeg(repeated_scans(20));
  ASSERT_FALSE(many);
  EXPECT_NE(many.error().message.find("more than 100 scans"), std::string::npos) << many.error().message;
}

// --- GIF -------------------------------------------------------------------

TEST(ImageDecode, GifGivesItsFirstFrameAtItsPlaceOnTheScreen) {
  // Frame 1: 2x2 at (1, 1), red with its top-left pixel transparent.
  // Frame 2: the whole screen blue, which must not be seen.
  Bytes bytes = write_gif(4, 3, {{1, 1, 2, 2, false, 0, {0, 1, 1, 1}},
                                 {0, 0, 4, 3, false, -1, std::vector<GifPixelType>(12, 3)}});
  auto image = decode_image(bytes);
  ASSERT_TRUE(image) << image.error().message;
  EXPECT_EQ(image->width, 4);
  EXPECT_EQ(image->height, 3);
  expect_near(bgra(*image, 0, 0), {0, 0, 0, 0}, 0, "outside the frame");
  expect_near(bgra(*image, 1, 1), {0, 0, 0, 0}, 0, "transparent index");
  expect_near(bgra(*image, 2, 1), {0, 0, 255, 255}, 0, "red");
  expect_near(bgra(*image, 2, 2), {0, 0, 255, 255}, 0, "red");
}

TEST(ImageDecode, GifInterlacedRowsLandInOrder) {
  // Row y has colour index 1 + y % 3.
  constexpr int kHeight = 11;
  std::vector<GifPixelType> indices;
  for (int y = 0; y < kHeight; ++y) indices.insert(indices.end(), 2, GifPixelType(1 + y % 3));
  auto image = decode_gif(write_gif(2, kHeight, {{0, 0, 2, kHeight, true, -1, indices}}));
  ASSERT_TRUE(image) << image.error().message;
  const std::array<int, 4> colors[] = {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}};
  for (int y = 0; y < kHeight; ++y) expect_near(bgra(*image, 1, y), colors[y % 3], 0, "interlaced row");
}

TEST(ImageDecode, GifRefusesOversizedScreensAndTruncatedFiles) {
  Bytes bytes = write_gif(2, 2, {{0, 0, 2, 2, false, -1, {1, 1, 1, 1}}});
  Bytes huge = bytes;
  huge[6] = 0x01, huge[7] = 0x40;  // screen width 16385
  auto refused = decode_gif(huge);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, kInvalidArgument);
  for (std::size_t length : {std::size_t(0), std::size_t(6), std::size_t(13), bytes.size() - 4})
    EXPECT_FALSE(decode_gif(Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(length)))) << length;
}

// --- BMP -------------------------------------------------------------------

TEST(ImageDecode, BmpReadsPalettedTrueColourAndBitFieldPictures) {
  // 2x2, bottom-up: the first stored row is the picture's bottom row.
  Bytes rgb24 = write_bmp(2, 2, 24, 0, {}, {0, 0, 255, 0, 255, 0, 0, 0,  // bottom: red, green, padding
                                           255, 0, 0, 255, 255, 255, 0, 0});
  // 8-bit palette (blue, white), top-down.
  Bytes paletted = write_bmp(2, -1, 8, 0, {255, 0, 0, 0, 255, 255, 255, 0}, {1, 0, 0, 0});
  // 32-bit top-down with BGR masks (no alpha mask in a 40-byte header: opaque).
  Bytes fields = write_bmp(1, -1, 32, 3, {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0}, {10, 20, 30, 0});
  // 16 bits without bit fields are 5-5-5: pure red, then blue at 16 of 31.
  Bytes rgb555 = write_bmp(2, -1, 16, 0, {}, {0x00, 0x7C, 0x10, 0x00});
  // 5-6-5 bit fields: pure green, then green at 32 of 63.
  Bytes rgb565 = write_bmp(2, -1, 16, 3, {0, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0}, {0xE0, 0x07, 0x00, 0x04});
  // A 56-byte header holds an alpha mask after the colour ones; these are in
  // R, G, B, A byte order and the alpha is straight, so it is premultiplied.
  Bytes rgba = write_bmp(1, -1, 32, 3, {0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF}, {200, 100, 50, 128});
  rgba[14] = 56;
  struct Case {
    const char* name;
    const Bytes& bytes;
    int x, y;
    std::array<int, 4> want;
  } cases[] = {
      {"24-bit top-left", rgb24, 0, 0, {255, 0, 0, 255}},
      {"24-bit bottom-right", rgb24, 1, 1, {0, 255, 0, 255}},
      {"paletted", paletted, 0, 0, {255, 255, 255, 255}},
      {"paletted second", paletted, 1, 0, {255, 0, 0, 255}},
      {"bit fields", fields, 0, 0, {10, 20, 30, 255}},
      {"5-5-5 red", rgb555, 0, 0, {0, 0, 255, 255}},
      {"5-5-5 half blue", rgb555, 1, 0, {132, 0, 0, 255}},
      {"5-6-5 green", rgb565, 0, 0, {0, 255, 0, 255}},
      {"5-6-5 half green", rgb565, 1, 0, {0, 130, 0, 255}},
      {"alpha mask", rgba, 0, 0, {25, 50, 100, 128}},
  };
  for (const Case& c : cases) {
    auto image = decode_image(c.bytes);
    ASSERT_TRUE(image) << c.name << ": " << image.error().message;
    expect_near(bgra(*image, c.x, c.y), c.want, 0, c.name);
  }
}

TEST(ImageDecode, BmpRunLengthCodingDrawsRunsLiteralsAndSkips) {
  const Bytes palette = {0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};  // black, red, green, blue
  constexpr std::array<int, 4> kClear{0, 0, 0, 0}, kRed{0, 0, 255, 255}, kGreen{0, 255, 0, 255},
      kBlue{255, 0, 0, 255}, kBlack{0, 0, 0, 255};
  // Bottom row: one red, then three literal indices padded to 16 bits; the
  // row ends. A move right 1 and up 1 skips the middle row; a run of 9 blue
  // is cut at the right edge; the picture ends.
  Bytes rle8 = write_bmp(4, 3, 8, 1, palette, {1, 1, 0, 3, 2, 3, 1, 0, 0, 0, 0, 2, 1, 1, 9, 3, 0, 1});
  // Two alternating indices a byte: a run of 3, then 5 literal ones padded
  // to 16 bits, the row ending; the top row all blue.
  Bytes rle4 = write_bmp(8, 2, 4, 2, palette, {3, 0x12, 0, 5, 0x32, 0x10, 0x30, 0, 0, 0, 8, 0x33, 0, 1});
  // Cut inside a literal: what was drawn before stays.
  Bytes cut = write_bmp(4, 1, 8, 1, palette, {2, 1, 0, 4, 1, 1});
  struct Case {
    const char* name;
    const Bytes& bytes;
    std::vector<std::array<int, 4>> rows;  // top to bottom, left to right
  } cases[] = {
      {"8 bits", rle8, {kClear, kBlue, kBlue, kBlue, kClear, kClear, kClear, kClear, kRed, kGreen, kBlue, kRed}},
      {"4 bits", rle4, {kBlue, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue,
                        kRed, kGreen, kRed, kBlue, kGreen, kRed, kBlack, kBlue}},
      {"cut short", cut, {kRed, kRed, kClear, kClear}},
  };
  for (const Case& c : cases) {
    auto image = decode_image(c.bytes);
    ASSERT_TRUE(image) << c.name << ": " << image.error().message;
    for (std::size_t i = 0; i < c.rows.size(); ++i)
      expect_near(bgra(*image, int(i) % image->width, int(i) / image->width), c.rows[i], 0, c.name);
  }
}

TEST(ImageDecode, BmpRefusesWhatItCannotReadSafely) {
  const Bytes pixels(16, 0);
  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"too wide", write_bmp(16385, 1, 24, 0, {}, pixels)},
      {"too many pixels", write_bmp(9000, 9000, 24, 0, {}, pixels)},
      {"rows past the end", write_bmp(100, 100, 24, 0, {}, pixels)},
      {"run-length coding of 24 bits", write_bmp(2, 2, 24, 1, {}, pixels)},
      {"bit fields not contiguous", write_bmp(2, 2, 16, 3, {0x0F, 0xF0, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0}, pixels)},
      {"zero width", write_bmp(0, 2, 24, 0, {}, pixels)},
      {"header only", Bytes{'B', 'M', 0, 0}},
  };
  for (const Case& c : cases) EXPECT_FALSE(decode_image(c.bytes)) << c.name;
}

// --- WebP ------------------------------------------------------------------

// Left half red, right half: straight RGBA `right`.
auto webp_halves(std::array<std::uint8_t, 4> right) {
  return [right](int x, int, std::uint8_t* p) {
    const std::array<std::uint8_t, 4> red{255, 0, 0, 255};
    std::copy_n((x < 8 ? red : right).begin(), 4, p);
  };
}

std::string chunk_of(const Bytes& webp) { return std::string(webp.begin() + 12, webp.begin() + 16); }

TEST(ImageDecode, WebpDecodesLossyLosslessAndAlphaPicturesPremultiplied) {
  const Bytes lossless = write_webp(16, 8, true, webp_halves({0, 0, 255, 255}));
  // Straight (200, 100, 50) at half alpha is stored premultiplied.
  const Bytes lossless_alpha = write_webp(16, 8, true, webp_halves({200, 100, 50, 128}));
  const Bytes lossy = write_webp(16, 8, false, webp_halves({0, 0, 255, 255}));
  const Bytes lossy_alpha = write_webp(16, 8, false, webp_halves({0, 255, 0, 0}));
  struct Case {
    const char* name;
    const Bytes& bytes;
    const char* chunk;  // the one after the file header
    int tolerance;
    std::array<int, 4> left, right;  // at (2, 4) and (13, 4)
  } cases[] = {
      {"lossless", lossless, "VP8L", 0, {0, 0, 255, 255}, {255, 0, 0, 255}},
      {"lossless alpha", lossless_alpha, "VP8L", 1, {0, 0, 255, 255}, {25, 50, 100, 128}},
      {"lossy", lossy, "VP8 ", 10, {0, 0, 255, 255}, {255, 0, 0, 255}},
      {"lossy alpha", lossy_alpha, "VP8X", 10, {0, 0, 255, 255}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chunk_of(c.bytes), c.chunk) << c.name;
    auto image = decode_image(c.bytes);
    ASSERT_TRUE(image) << c.name << ": " << image.error().message;
    EXPECT_EQ(image->width, 16) << c.name;
    EXPECT_EQ(image->height, 8) << c.name;
    EXPECT_EQ(image->stride, 64) << c.name;
    expect_near(bgra(*image, 2, 4), c.left, c.tolerance, c.name);
    expect_near(bgra(*image, 13, 4), c.right, c.tolerance, c.name);
  }
}

TEST(ImageDecode, WebpAnimationGivesItsFirstFrameAtItsPlaceOnAClearCanvas) {
  // Frame 1: 2x1 red at (2, 2); frame 2: the whole canvas blue, which must
  // not be seen. The stored background (opaque white) is not painted.
  const Bytes red = write_webp(2, 1, true, [](int, int, std::uint8_t* p) { p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255; });
  const Bytes blue = write_webp(6, 4, true, [](int, int, std::uint8_t* p) { p[0] = 0, p[1] = 0, p[2] = 255, p[3] = 255; });
  const Bytes animation = write_animated_webp(6, 4, 0xFFFFFFFF, {{2, 2, red}, {0, 0, blue}});
  auto image = decode_image(animation);
  ASSERT_TRUE(image) << image.error().message;
  EXPECT_EQ(image->width, 6);
  EXPECT_EQ(image->height, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool inside = y == 2 && (x == 2 || x == 3);
      expect_near(bgra(*image, x, y), inside ? std::array{0, 0, 255, 255} : std::array{0, 0, 0, 0}, 0,
                  inside ? "first frame" : "clear canvas");
    }
}

TEST(ImageDecode, WebpRefusesOversizedHeadersBeforeDecoding) {
  auto with = [](Bytes bytes, std::size_t at, std::initializer_list<std::uint8_t> patch) {
    std::copy(patch.begin(), patch.end(), bytes.begin() + std::ptrdiff_t(at));
    return bytes;
  };
  const Bytes lossless = write_webp(16, 8, true, webp_halves({0, 0, 255, 255}));
  const Bytes extended = write_webp(16, 8, false, webp_halves({0, 255, 0, 0}));
  const Bytes frame = write_webp(2, 2, true, webp_halves({0, 0, 255, 255}));
  const Bytes animation = write_animated_webp(4, 4, 0, {{0, 0, frame}});
  const char kLossyTag[] = "VP8 ";
  const std::size_t lossy_frame =  // where the lossy chunk's data starts, after the alpha chunk
      std::size_t(std::search(extended.begin(), extended.end(), kLossyTag, kLossyTag + 4) - extended.begin()) + 8;
  ASSERT_LT(lossy_frame + 10, extended.size());
  struct Case {
    const char* name;
    Bytes bytes;
    ImageLimits limits;
  } cases[] = {
      // Width and height of 16384 each in the 14-bit fields: too many pixels.
      {"lossless", with(lossless, 21, {0xFF, 0xFF, 0xFF, std::uint8_t(lossless[24] | 0x0F)}), {}},
      // 16383 x 16383 in both the canvas and the picture's frame header.
      {"extended", with(with(extended, 24, {0xFE, 0x3F, 0x00, 0xFE, 0x3F, 0x00}), lossy_frame + 6, {0xFF, 0x3F, 0xFF, 0x3F}), {}},
      // An animation's canvas of 16384 x 16384, whose frame is small.
      {"animated", with(animation, 24, {0xFF, 0x3F, 0x00, 0xFF, 0x3F, 0x00}), {}},
      {"lossless past smaller limits", lossless, {8, 1000}},
      {"lossless past a smaller total", lossless, {100, 127}},
  };
  for (const Case& c : cases) {
    auto refused = decode_image(c.bytes, c.limits);
    ASSERT_FALSE(refused) << c.name;
    EXPECT_EQ(refused.error().code, kInvalidArgument) << c.name << ": " << refused.error().message;
  }
  EXPECT_TRUE(decode_image(lossless, {16, 128}));
}

TEST(ImageDecode, WebpRefusesTruncatedAndMalformedFiles) {
  const Bytes frame = write_webp(2, 2, true, webp_halves({0, 0, 255, 255}));
  const Bytes files[] = {
      write_webp(16, 8, true, webp_halves({200, 100, 50, 128})),
      write_webp(16, 8, false, webp_halves({0, 0, 255, 255})),
      write_webp(16, 8, false, webp_halves({0, 255, 0, 0})),
      write_animated_webp(4, 4, 0, {{0, 0, frame}, {2, 2, frame}}),
  };
  for (const Bytes& file : files) {
    ASSERT_TRUE(decode_webp(file)) << chunk_of(file);
    for (std::size_t length = 0; length < file.size(); ++length) {
      auto cut = decode_webp(std::span(file.data(), length));
      ASSERT_FALSE(cut) << chunk_of(file) << " cut to " << length;
      EXPECT_EQ(cut.error().code, kFailure) << chunk_of(file) << " cut to " << length;
      EXPECT_EQ(cut.error().message.rfind("WebP decoding failed: ", 0), 0u) << cut.error().message;
      if (length < 12) {
        EXPECT_EQ(cut.error().message, "WebP decoding failed: the file is cut short") << length;
      }
    }
  }
  auto with = [](Bytes bytes, std::size_t at, std::uint8_t value) {
    bytes[at] = value;
    return bytes;
  };
  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"lossless signature", with(files[0], 20, 0x2E)},
      {"lossless version", with(files[0], 24, std::uint8_t(files[0][24] | 0xE0))},
      {"lossy start code", with(files[1], 23, 0x00)},
      {"unknown picture chunk", with(files[1], 15, 'Q')},
      {"extended canvas larger than its picture", with(files[2], 24, 16)},
      {"animation frame past the canvas", with(files[3], 24, 0)},  // canvas 1 x 4
  };
  for (const Case& c : cases) {
    auto refused = decode_image(c.bytes);
    ASSERT_FALSE(refused) << c.name;
    EXPECT_EQ(refused.error().code, kFailure) << c.name << ": " << refused.error().message;
  }
}

// Every prefix of a valid file, and the file with each byte flipped in
// turn, decodes or fails with an error: never a crash or a hang.
TEST(ImageDecode, EveryTruncationAndFlippedByteEndsCleanly) {
  const Bytes files[] = {
      write_jpeg(16, 16, JCS_RGB, 3, [](int x, int y, JSAMPLE* p) { p[0] = JSAMPLE(x * 16), p[1] = JSAMPLE(y * 16), p[2] = 0; }),
      write_gif(3, 3, {{0, 0, 3, 3, true, 1, {0, 1, 2, 3, 0, 1, 2, 3, 0}}}),
      write_bmp(2, 2, 8, 0, {255, 0, 0, 0, 0, 255, 0, 0}, {1, 0, 0, 0, 0, 1, 0, 0}),
      write_webp(3, 3, false, [](int x, int y, std::uint8_t* p) { p[0] = p[1] = p[2] = 99, p[3] = std::uint8_t(x * y * 60); }),
      write_animated_webp(4, 2, 0, {{2, 0, write_webp(2, 2, true, [](int x, int, std::uint8_t* p) { p[0] = p[1] = p[2] = p[3] = std::uint8_t(x * 255); })}}),
  };
  for (const Bytes& file : files) {
    for (std::size_t length = 0; length < file.size(); ++length)
      (void)decode_image(std::span(file.data(), length));
    for (std::size_t at = 0; at < file.size(); ++at) {
      Bytes flipped = file;
      flipped[at] ^= 0xFF;
      auto image = decode_image(flipped);
      if (image) {
        EXPECT_LE(std::int64_t(image->width) * image->height, kMaxImagePixels);
      }
    }
  }
}

}  // namespace
}  // namespace orv_ui
