// Text drawn by canvas records, placed by its alignment.

#include <cairo.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <tuple>

#include <gtest/gtest.h>

#include "canvas_replay.hpp"
#include "orv/testing/fresh_process.hpp"
#include "orv/testing/temp_folder.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

struct Ink {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;  // inclusive
  bool any() const { return right >= 0; }
};

// Where a text record with `alignment` inks an 80 x 80 canvas, the text at
// (40, 40); the context must come out of it without error.
Ink ink_of(double alignment, const char* text = "HHH", const char* font = nullptr, double size = 16) {
  setenv("FONTCONFIG_FILE", ORV_UI_FONTS_CONF, 1);
  std::vector<double> commands;
  if (font) commands.insert(commands.end(), {19, 700, 1, 0, 0, 0, 0, 0, 0});
  commands.insert(commands.end(), {7, 40, 40, 0, 0, size, alignment, 0, double(0xFF000000)});
  std::string texts = font ? std::string(font) + "\x1F" + text : std::string(text);
  CanvasDisplayList list;
  set_display_list(list, commands.data(), std::int32_t(commands.size()), texts.c_str());
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 80, 80);
  cairo_t* cr = cairo_create(surface);
  paint_canvas(cr, list, 80, 80, 1);
  EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS) << text;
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

// A layout and its shaper count the same bytes only in valid UTF-8: a
// record's text is laid out as a label's is, each invalid byte a U+FFFD.
TEST(CanvasText, TextThatIsNotUtf8IsLaidOutWithReplacementCharacters) {
  setenv("FONTCONFIG_FILE", ORV_UI_FONTS_CONF, 1);
  struct Case {
    const char* given;
    const char* laid_out;
  };
  const Case cases[] = {
      {"H\xFFH", "H\uFFFDH"},
      {"\xC3(", "\uFFFD("},
      {"\xFF\xFE", "\uFFFD\uFFFD"},
      {"caf\u00E9 \U0001F600", "caf\u00E9 \U0001F600"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(make_text_layout(c.given, 12, 0, false, "")->text(), c.laid_out) << c.given;
    const Ink given = ink_of(0, c.given), laid_out = ink_of(0, c.laid_out);
    EXPECT_EQ(std::tie(given.left, given.top, given.right, given.bottom),
              std::tie(laid_out.left, laid_out.top, laid_out.right, laid_out.bottom))
        << c.given;
  }
}

TEST(CanvasText, EmptyOrSizelessTextDrawsNothingAndFontsApplyOnce) {
  EXPECT_FALSE(ink_of(0, "").any());
  const Ink bold = ink_of(0, "HHH", "");
  const Ink regular = ink_of(0, "HHH");
  EXPECT_GT(bold.right - bold.left, regular.right - regular.left) << "weight 700 is wider";
}

TEST(CanvasText, AFontSourceDrawsInTheFamilyItNames) {
  const Ink mono = ink_of(0, "HHH", "DejaVu Sans Mono");
  const Ink sans = ink_of(0, "HHH", "DejaVu Sans");
  ASSERT_NE(mono.right - mono.left, sans.right - sans.left) << "the two families must tell apart";
  const Ink file = ink_of(0, "HHH", "file:///opt/fonts/DejaVuSansMono.ttf#DejaVu Sans Mono");
  EXPECT_EQ(file.right - file.left, mono.right - mono.left);
}

// DejaVu Serif stands for a font from the application's font folder: the
// project's configuration leaves it out, so only the file URL finds it.
TEST(CanvasText, AFontFileTheSourceNamesDrawsInItsFamily) {
  // Once added the family stays for the process: a process of its own, where it is still new.
  auto body = [&] {
    namespace fs = std::filesystem;
    const fs::path shipped = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
    ASSERT_TRUE(fs::is_regular_file(shipped));
    const orv::testing::TempFolder folder("orv-canvas-fonts");
    const fs::path& root = folder.path();
    fs::copy_file(shipped, root / "Travel Serif#1.ttf");

    const int sans = ink_of(0, "HHH", "DejaVu Sans").right;
    ASSERT_EQ(ink_of(0, "HHH", "DejaVu Serif").right, sans) << "the family must be new to the configuration";
    const std::string url = "file://" + root.string() + "/Travel%20Serif%231.ttf#DejaVu Serif";
    const int file = ink_of(0, "HHH", url.c_str()).right;
    EXPECT_NE(file, sans);
    EXPECT_EQ(ink_of(0, "HHH", "DejaVu Serif").right, file) << "the family is known from then on";
  };
  orv::testing::in_fresh_process(body);
}

// Records a fuzzer would send, each between a save and a restore and
// followed by a plain fill that must still appear. A text its font engine
// cannot size used to put the font face in error for the rest of the
// process, so the same text at the same size, drawn plainly afterwards on
// a fresh context, must draw too.
TEST(CanvasText, TextThatCannotBeDrawnIsLeftOutAndSpoilsNoLaterDrawing) {
  setenv("FONTCONFIG_FILE", ORV_UI_FONTS_CONF, 1);
  constexpr double kBlack = 0xFF000000, kBlue = 0xFF0000FF;
  struct Case {
    const char* name;
    std::vector<double> transform;  // a record before the text, if any
    double size;
    float scale = 1;
    double x = 40;
    const char* text = "HHH";
    const char* family = nullptr;  // bold italic, as ink_of has it
  };
  const Case cases[] = {
      {"an em beyond the font engine by a transform", {10, 1e4, 0, 0, 1e4, 0, 0}, 7},
      {"by a skewing transform", {10, 1e4, 1e4, 0, 1e4, 0, 0}, 5},
      {"by the canvas scale", {}, 8, 1e4},
      {"by a size the layout clamps", {10, 8, 0, 0, 8, 0, 0}, 1e30},
      {"glyphs far beyond the device's coordinates", {}, 10, 1, 4294967296.0 + 40},
      {"a family naming a size and a variation", {10, 1e4, 0, 0, 1e4, 0, 0}, 6, 1, 40, "HHH",
       "Sans 99999999px @wght=99999"},
      {"text that is not UTF-8", {}, 9, 1, 40, "H\xFF\xFEH"},
  };
  for (const Case& c : cases) {
    std::vector<double> commands(9);
    commands[0] = 8;
    if (!c.transform.empty()) {
      commands.insert(commands.end(), c.transform.begin(), c.transform.end());
      commands.resize(18);
    }
    if (c.family) commands.insert(commands.end(), {19, 700, 1, 0, 0, 0, 0, 0, 0});
    commands.insert(commands.end(), {7, c.x, 40, 0, 0, c.size, 0, 0, kBlack, 9, 0, 0, 0, 0, 0, 0, 0, 0});
    const double at = 76 / c.scale, side = 4 / c.scale;  // (76, 76) to (80, 80) on the device
    commands.insert(commands.end(), {0, at, at, side, side, 0, 0, 0, kBlue});
    const std::string texts = c.family ? std::string(c.family) + "\x1F" + c.text : std::string(c.text);
    CanvasDisplayList list;
    set_display_list(list, commands.data(), std::int32_t(commands.size()), texts.c_str());
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 80, 80);
    cairo_t* cr = cairo_create(surface);
    paint_canvas(cr, list, 80, 80, c.scale);
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS) << c.name;
    cairo_surface_flush(surface);
    EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS) << c.name;
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface));
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    EXPECT_EQ(pixels[78 * stride + 78], 0xFF0000FFu) << c.name << ": the fill after it";
    int inked = 0;
    for (int y = 0; y < 76; ++y)
      for (int x = 0; x < 80; ++x) inked += pixels[y * stride + x] != 0;
    if (c.x != 40) {
      EXPECT_EQ(inked, 0) << c.name << ": nothing wraps into view";
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    // Sizes this small ink the canvas; the clamped one only has to draw cleanly.
    const Ink after = ink_of(0, "HHH", c.family, c.size);
    if (c.size <= 20) {
      EXPECT_TRUE(after.any()) << c.name << ": plain text afterwards";
    }
  }
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim
