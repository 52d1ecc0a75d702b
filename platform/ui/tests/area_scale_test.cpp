// Area downscaling against hand-computed means.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "orv/ui/area_scale.hpp"

namespace orv_ui {
namespace {

using Pixel = std::array<std::uint8_t, 4>;

// Builds a one-row bitmap, so a case's means run along x alone and can be worked out by hand. Each
// Pixel is four bytes in the bitmap's own order, with alpha last.
Bitmap row_of(std::vector<Pixel> pixels) {
  Bitmap b = Bitmap::blank(int(pixels.size()), 1);
  for (int x = 0; x < b.width; ++x) std::copy(pixels[x].begin(), pixels[x].end(), b.pixel(x, 0));
  return b;
}

Pixel at(const Bitmap& b, int x, int y) {
  const std::uint8_t* p = b.pixel(x, y);
  return {p[0], p[1], p[2], p[3]};
}

// The halves case averages 255 and 0 to 127.5, which must round up to 128.
TEST(AreaScale, TargetPixelsAreCoverageWeightedMeans) {
  const Pixel white{255, 255, 255, 255}, clear{0, 0, 0, 0}, red{0, 0, 255, 255};
  struct Case {
    const char* name;
    std::vector<Pixel> source;
    int width;
    std::vector<Pixel> expected;
  };
  const Case cases[] = {
      {"halves", {white, clear, red, red}, 2, {{128, 128, 128, 128}, red}},
      // 3 -> 2: each target covers one and a half source pixels.
      {"fractional cover", {white, clear, red}, 2, {{170, 170, 170, 170}, {0, 0, 170, 170}}},
      {"one pixel", {white, white, red, red}, 1, {{128, 128, 255, 255}}},
      {"same size", {white, clear}, 2, {white, clear}},
      {"never enlarges", {red}, 5, {red}},
  };
  for (const Case& c : cases) {
    Bitmap out = scale_area(row_of(c.source), c.width, 1);
    ASSERT_EQ(out.width, int(c.expected.size())) << c.name;
    for (int x = 0; x < out.width; ++x) EXPECT_EQ(at(out, x, 0), c.expected[x]) << c.name << " at " << x;
  }
}

TEST(AreaScale, ScalesBothAxesAndKeepsPixelsPremultiplied) {
  Bitmap b = Bitmap::blank(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      std::uint8_t* p = b.pixel(x, y);
      // The left half is opaque; the right half has alpha 100 above and 1 below, so each 2 by 2
      // block is uniform and must keep its exact value.
      const std::uint8_t a = static_cast<std::uint8_t>(x < 2 ? 255 : (y < 2 ? 100 : 1));
      p[0] = p[1] = p[2] = a;
      p[3] = a;
    }
  Bitmap out = scale_area(b, 2, 2);
  ASSERT_EQ(out.width, 2);
  ASSERT_EQ(out.height, 2);
  EXPECT_EQ(at(out, 0, 0), (Pixel{255, 255, 255, 255}));
  EXPECT_EQ(at(out, 1, 0), (Pixel{100, 100, 100, 100}));
  EXPECT_EQ(at(out, 1, 1), (Pixel{1, 1, 1, 1}));
  // Four rows into three gives each target one and a third rows, so the middle one mixes alphas
  // 100 and 1. Colour must not exceed alpha even after rounding.
  Bitmap tall = scale_area(b, 1, 3);
  for (int y = 0; y < tall.height; ++y)
    for (int c = 0; c < 3; ++c) EXPECT_LE(tall.pixel(0, y)[c], tall.pixel(0, y)[3]);
}

}  // namespace
}  // namespace orv_ui
