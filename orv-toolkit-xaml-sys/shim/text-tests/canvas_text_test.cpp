// Text drawn by canvas records, placed by its alignment.

#include <cairo.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "canvas_replay.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

struct Ink {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;  // inclusive
  bool any() const { return right >= 0; }
};

// Where a text record with `alignment` inks an 80 x 80 canvas, the text at (40, 40).
Ink ink_of(double alignment, const char* text = "HHH", const char* font = nullptr) {
  setenv("FONTCONFIG_FILE", ORV_UI_FONTS_CONF, 1);
  std::vector<double> commands;
  if (font) commands.insert(commands.end(), {19, 700, 1, 0, 0, 0, 0, 0, 0});
  commands.insert(commands.end(), {7, 40, 40, 0, 0, 16, alignment, 0, double(0xFF000000)});
  std::string texts = font ? std::string(font) + "\x1F" + text : std::string(text);
  CanvasDisplayList list;
  set_display_list(list, commands.data(), std::int32_t(commands.size()), texts.c_str());
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 80, 80);
  cairo_t* cr = cairo_create(surface);
  paint_canvas(cr, list, 80, 80, 1);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  Ink ink;
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 80; ++x)
      if (data[y * stride + x * 4 + 3] > 0x80) {
        ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
      }
  cairo_surface_destroy(surface);
  return ink;
}

TEST(CanvasText, AlignmentPlacesTheLayoutAroundItsPoint) {
  const Ink top_left = ink_of(0);
  ASSERT_TRUE(top_left.any());
  EXPECT_GE(top_left.left, 40);
  EXPECT_GT(top_left.top, 40);

  const Ink centred = ink_of(5);
  EXPECT_NEAR((centred.left + centred.right) / 2.0, 40, 2);
  EXPECT_LT(centred.top, 40);
  EXPECT_GT(centred.bottom, 40);

  const Ink on_baseline = ink_of(2);  // capitals stand on the baseline
  EXPECT_NEAR(on_baseline.bottom, 39, 1);
  EXPECT_EQ(on_baseline.left, top_left.left);

  const Ink right = ink_of(8);
  EXPECT_LE(right.right, 40);
  EXPECT_GT(right.right, 35);
  EXPECT_EQ(right.top, top_left.top);

  const Ink bottom = ink_of(3);
  EXPECT_LT(bottom.bottom, 40);
  EXPECT_EQ(ink_of(-1).top, top_left.top) << "a negative remainder shifts nothing";
}

TEST(CanvasText, EmptyOrSizelessTextDrawsNothingAndFontsApplyOnce) {
  EXPECT_FALSE(ink_of(0, "").any());
  const Ink bold = ink_of(0, "HHH", "");
  const Ink regular = ink_of(0, "HHH");
  EXPECT_GT(bold.right - bold.left, regular.right - regular.left) << "weight 700 is wider";
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim
