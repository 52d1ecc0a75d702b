// Drawing-command replay on small images, read back pixel by pixel.

#include <cairo.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "canvas_bitmap_cache.hpp"
#include "canvas_record_literals.hpp"
#include "canvas_replay.hpp"
#include "canvas_texts.hpp"
#include "conic_sweep.hpp"
#include "image_registry.hpp"
#include "orv/testing/temp_folder.hpp"
#include "orv/ui/png.hpp"
#include "shim_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

constexpr double kBlue = 0xFF0000FF, kRed = 0xFFFF0000, kGreen = 0xFF00FF00;

using testing::fill_rect;
using testing::Rec;

struct Image {
  int width, height;
  std::vector<std::uint8_t> bgra;
  // Premultiplied 0xAARRGGBB of one pixel.
  std::uint32_t at(int x, int y) const {
    const std::uint8_t* p = &bgra[(std::size_t(y) * width + x) * 4];
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
  }
  int count(std::uint32_t argb) const {
    int n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) n += at(x, y) == argb;
    return n;
  }
};

// `base`, when given, is the context's user space the list is painted in.
Image render(const std::vector<Rec>& records, const char* texts = nullptr, int size = 8, float scale = 1,
             const cairo_matrix_t* base = nullptr) {
  std::vector<double> flat;
  for (const Rec& r : records) flat.insert(flat.end(), r.begin(), r.end());
  CanvasDisplayList list;
  set_display_list(list, flat.data(), std::int32_t(flat.size()), texts);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  if (base) cairo_set_matrix(cr, base);
  paint_canvas(cr, list, float(size), float(size), scale);
  EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  Image image{size, size, {}};
  const unsigned char* data = cairo_image_surface_get_data(surface);
  for (int y = 0; y < size; ++y)
    image.bgra.insert(image.bgra.end(), data + y * cairo_image_surface_get_stride(surface),
                      data + y * cairo_image_surface_get_stride(surface) + size * 4);
  cairo_surface_destroy(surface);
  return image;
}

// The largest difference of any channel of any pixel of two images of one size.
int largest_difference(const Image& a, const Image& b) {
  int most = 0;
  for (std::size_t i = 0; i < a.bgra.size(); ++i) most = std::max(most, std::abs(int(a.bgra[i]) - int(b.bgra[i])));
  return most;
}

TEST(CanvasReplay, ShapesTransformsAndScale) {
  struct Case {
    const char* name;
    std::vector<Rec> records;
    const char* texts;
    float scale;
    int blue_pixels;
    std::array<int, 2> blue_at;
  };
  const Case cases[] = {
      {"rectangle", {fill_rect(1, 1, 2, 3, kBlue)}, nullptr, 1, 6, {1, 3}},
      {"scaled", {fill_rect(1, 1, 2, 2, kBlue)}, nullptr, 2, 16, {5, 5}},
      {"translated", {{10, 1, 0, 0, 1, 4, 2}, fill_rect(0, 0, 2, 2, kBlue)}, nullptr, 1, 4, {5, 3}},
      {"scaled by a record", {{10, 2, 0, 0, 2, 0, 0}, fill_rect(1, 1, 1, 1, kBlue)}, nullptr, 1, 4, {3, 3}},
      {"a flattening transform draws nothing", {{10, 0, 0, 0, 0}, fill_rect(0, 0, 8, 8, kBlue)}, nullptr, 1, 0, {}},
      {"a flattening transform draws no curve",
       {{10, 0, 0, 0, 0}, {3, 0, 0, 8, 8, 0, 0, 0, kBlue}, {2, 0, 0, 8, 8, 2, 0, 0, kBlue}, {5, 0, 0, 8, 8, 0, 90, 2, kBlue}},
       nullptr, 1, 0, {}},
      {"a scale of 0 draws no curve", {{3, 0, 0, 8, 8, 0, 0, 0, kBlue}}, nullptr, 0, 0, {}},
      {"polygon", {{11, 0, 0, 0, 0, 0, 0, 0, kBlue}}, "0,0 4,0 4,4 0,4", 1, 16, {3, 3}},
      {"path", {{15, 0, 0, 0, 0, 0, 0, 0, kBlue}}, "L 9 9 M 2 2 L 6 2 L 6 6 L 2 6 Z", 1, 16, {5, 5}},
      {"even-odd path keeps a hole",
       {{15, 0, 0, 0, 0, 0, 1, 0, kBlue}}, "M 0 0 L 8 0 L 8 8 L 0 8 Z M 2 2 L 6 2 L 6 6 L 2 6 Z", 1, 48, {0, 0}},
  };
  for (const Case& c : cases) {
    Image image = render(c.records, c.texts, 8, c.scale);
    EXPECT_EQ(image.count(0xFF0000FF), c.blue_pixels) << c.name;
    if (c.blue_pixels) {
      EXPECT_EQ(image.at(c.blue_at[0], c.blue_at[1]), 0xFF0000FFu) << c.name;
    }
  }
}

// A list draws in its context's user space, its own transforms inside
// that space: its shapes, their shadows and blended ones alike.
TEST(CanvasReplay, ListsDrawInTheirContextsUserSpace) {
  // Twice the device's pixel, from (4, 2) on: the square the list moves to
  // (5, 0)-(7, 2) covers (14, 2)-(18, 6) on the device.
  cairo_matrix_t base;
  cairo_matrix_init(&base, 2, 0, 0, 2, 4, 2);
  const Rec moved = {10, 1, 0, 0, 1, 5, 0}, square = fill_rect(0, 0, 2, 2, kBlue);
  const Rec shadow = {24, 0, 3, 0, 0, 0, 0, 0, double(0xFF000000)};  // 3 units, 6 pixels, down
  struct Case {
    const char* name;
    std::vector<Rec> records;
    int shadows;  // pixels of shadow showing below the square
  };
  const Case cases[] = {
      {"plain", {moved, square}, 0},
      {"with a shadow", {moved, shadow, square}, 16},
      {"blended", {moved, {25, 1}, square}, 0},
      {"blended, with a shadow", {moved, shadow, {25, 1}, square}, 16},
  };
  for (const Case& c : cases) {
    const Image image = render(c.records, nullptr, 24, 1, &base);
    EXPECT_EQ(image.count(0xFF0000FF), 16) << c.name;
    EXPECT_EQ(image.at(14, 2), 0xFF0000FFu) << c.name;
    EXPECT_EQ(image.at(17, 5), 0xFF0000FFu) << c.name;
    EXPECT_EQ(image.count(0xFF000000), c.shadows) << c.name;
    if (c.shadows) {
      EXPECT_EQ(image.at(14, 11), 0xFF000000u) << c.name;
    }
  }
}

TEST(CanvasReplay, ClipsLastUntilTheirRestore) {
  Image image = render({
      {9},                                  // a restore without a save changes nothing
      {8},
      {17, 0, 0, 4, 8, 0, 0},               // clip to the left half
      fill_rect(0, 0, 8, 8, kBlue),
      {9},
      fill_rect(6, 0, 2, 1, kRed),          // the clip is gone
  });
  EXPECT_EQ(image.count(0xFF0000FF), 32);
  EXPECT_EQ(image.at(5, 4), 0u);
  EXPECT_EQ(image.at(7, 0), 0xFFFF0000u);

  // Nested clips narrow what each level draws, and each restore widens it again.
  Image nested = render({
      {8},
      {17, 0, 0, 6, 8, 0, 0},         // columns 0 to 5
      fill_rect(0, 0, 8, 1, kBlue),   // row 0: columns 0 to 5
      {8},
      {17, 2, 0, 6, 8, 0, 0},         // and columns 2 to 7
      fill_rect(0, 1, 8, 1, kBlue),   // row 1: columns 2 to 5
      {8},
      {17, 0, 0, 8, 2, 0, 0},         // and rows 0 and 1
      fill_rect(0, 2, 8, 1, kBlue),   // row 2: nothing
      {9},
      fill_rect(0, 3, 8, 1, kBlue),   // row 3: columns 2 to 5 again
      {9},
      fill_rect(0, 4, 8, 1, kBlue),   // row 4: columns 0 to 5
      {9},
      fill_rect(0, 5, 8, 1, kBlue),   // row 5: all
  });
  const int first[] = {0, 2, 8, 2, 0, 0}, last[] = {5, 5, -1, 5, 5, 7};
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(nested.at(x, y), x >= first[y] && x <= last[y] ? 0xFF0000FFu : 0u) << x << "," << y;
}

TEST(CanvasReplay, InstancesRepeatTheNextDrawingOnly) {
  Image image = render({
      {20, 12},
      {21, 0, 0, 2, 0, 4, 0, 6, 0},
      {21, 0, 2, 0, 0, 0, 0, 0, 0},   // the fifth point; later pairs fill the list further
      fill_rect(0, 0, 1, 1, kBlue),
      fill_rect(7, 7, 1, 1, kRed),    // once: the points went with the last drawing
  });
  EXPECT_EQ(image.count(0xFF0000FF), 4 + 1) << "(0,0) twice counts once";
  EXPECT_EQ(image.at(6, 0), 0xFF0000FFu);
  EXPECT_EQ(image.at(0, 2), 0xFF0000FFu);
  EXPECT_EQ(image.count(0xFFFF0000), 1);
  // Without a declared count there is nothing to add to.
  EXPECT_EQ(render({{21, 3, 3}, fill_rect(0, 0, 1, 1, kBlue)}).at(0, 0), 0xFF0000FFu);
}

TEST(CanvasReplay, StrokesNeedAPositiveWidth) {
  for (double width : {0.0, -1.0, std::nan("")})
    EXPECT_EQ(render({{6, 0, 4, 8, 4, 0, 0, width, kBlue}}).count(0), 64) << width;
  Image line = render({{6, 0, 4, 8, 4, 0, 0, 2, kBlue}});
  EXPECT_EQ(line.at(4, 3), 0xFF0000FFu);
  EXPECT_EQ(line.at(4, 1), 0u);
  // A dashed line: 2 on, 2 off along y = 4.
  Image dashed = render({{18, 0, 0, 10, 0}, {6, 0, 4, 8, 4, 0, 0, 2, kBlue}}, "2 2");
  EXPECT_EQ(dashed.at(0, 4), 0xFF0000FFu);
  EXPECT_EQ(dashed.at(2, 4), 0u);
  EXPECT_EQ(dashed.at(4, 4), 0xFF0000FFu);
}

// A pen far wider on the device than anything can place is left out,
// whatever paint it takes, and the replay goes on.
TEST(CanvasReplay, StrokesTooWideToPlaceAreLeftOutUnderAnyPaint) {
  struct Case {
    const char* name;
    std::vector<Rec> paint;
  };
  const Case cases[] = {
      {"a colour", {}},
      {"a linear gradient", {{14, 0, 0, 1, 0, 0, 0}}},
      {"a radial gradient", {{14, 0.5, 0.5, 0.5, 0, 0, 1}}},
      {"a sweep", {{14, 0.5, 0.5, 30, 0, 0, 2}}},
  };
  for (const Case& c : cases) {
    std::vector<Rec> records = {{8}, {10, 1e9, 0, 0, 1e9, 0, 0}};
    records.insert(records.end(), c.paint.begin(), c.paint.end());
    records.insert(records.end(), {{6, 0, 0, 8, 8, 0, 0, 1e5, kBlue}, {9}, fill_rect(7, 7, 1, 1, kGreen)});
    const Image image = render(records, "0 FFFF0000 1 FF0000FF");
    EXPECT_EQ(image.count(0xFF0000FF), 0) << c.name;
    EXPECT_EQ(image.at(7, 7), 0xFF00FF00u) << c.name;
  }
}

// Cairo walks and builds every dash: a pattern far finer than a long path
// is drawn solid, a shorter run of the same pattern as before.
TEST(CanvasReplay, DashesFarFinerThanTheirPathAreDrawnSolid) {
  struct Case {
    const char* dashes;
    double from;  // the line runs from x = from to 8 along y = 4
    bool solid;
  };
  const Case cases[] = {
      {"0.25 0.25", -40000, false},  // 80 000 dashes
      {"0.25 0.25", -60000, true},   // 120 000
      {"0.25", -40000, false},       // an odd list repeats on and off: 80 000
      // Finer than Cairo's tolerance, stretched to it: 60 000 dashes (85 000 at most), then 600 000.
      {"0.02 0.02", -6000, false},
      {"0.02 0.02", -60000, true},
  };
  for (const Case& c : cases) {
    const std::uint32_t pixel =
        render({{18, 0, 0, 10, 0}, {6, c.from, 4, 8, 4, 0, 0, 2, kBlue}}, c.dashes).at(4, 4);
    if (c.solid) {
      EXPECT_EQ(pixel, 0xFF0000FFu) << c.dashes << " from " << c.from;
    } else {
      EXPECT_GT(pixel >> 24, 0x40u) << c.dashes << " from " << c.from;
      EXPECT_LT(pixel >> 24, 0xC0u) << c.dashes << " from " << c.from;
    }
  }
}

// In a user space all but flattened to a line, Cairo's dashing runs out of
// memory (a skew) or never ends (a slight one): the stroke is drawn solid
// there, a sliver on the device, and the replay goes on.
TEST(CanvasReplay, DashesInAFlattenedUserSpaceNeitherStopNorStallTheReplay) {
  for (double skew : {9.0, 0.001}) {
    const Image image = render({{8}, {10, 46.7, skew, 0, 1e-30, 0, 4}, {18, 0, 0, 10, 0},
                                {6, 0, 4, 8, 4, 0, 0, 2, kBlue}, {9}, fill_rect(7, 7, 1, 1, kGreen)},
                               "3 2");
    EXPECT_EQ(image.at(7, 7), 0xFF00FF00u) << "skew " << skew;
  }
}

// Slanted glyphs in a user space all but flattened to a line: Cairo
// cannot place them and stops the context for good. Such text would reach
// the device as a sliver; it is left out, and the replay goes on.
TEST(CanvasReplay, TextInAFlattenedUserSpaceIsLeftOut) {
  const Image image = render({{8},
                              {10, 46.7554437166891, 9, 0, 1e-30, 9.516551107602425, 0.5},
                              {19, 0, 1},  // italic
                              {7, 38.62136600442372, 13.603251381541714, 0, 0, 17, 3.5e38, 0, kBlue},
                              {9},
                              fill_rect(7, 7, 1, 1, kGreen)},
                             "\x1F\xD8\x96");
  EXPECT_EQ(image.at(7, 7), 0xFF00FF00u);
}

TEST(CanvasReplay, GradientsNeedTwoStopsAndApplyOnce) {
  const Rec gradient = {14, 0, 0, 1, 0, 0, 0};
  // Stops listed out of order: red at 0, green at 1.
  Image image = render({gradient, fill_rect(0, 0, 8, 8, kBlue), fill_rect(0, 0, 8, 1, kBlue)},
                       "1 FF00FF00 0 FFFF0000");
  const std::uint32_t left = image.at(0, 4), right = image.at(7, 4);
  EXPECT_GT(left >> 16 & 0xFF, 0xC0u);
  EXPECT_LT(left >> 8 & 0xFF, 0x40u);
  EXPECT_GT(right >> 8 & 0xFF, 0xC0u);
  EXPECT_EQ(image.count(0xFF0000FF), 8) << "the second fill is solid again";
  EXPECT_EQ(render({gradient, fill_rect(0, 0, 8, 8, kBlue)}, "0 FFFF0000").count(0xFF0000FF), 64);
}

// A gradient waits through saves and transforms for the next drawing,
// which it fills in that drawing's own space; a restore brings back no
// gradient once it was used.
TEST(CanvasReplay, GradientsWaitThroughSavesAndTransformsForTheNextDrawing) {
  const char* stops = "0 FFFF0000 1 FF00FF00";
  const Rec linear = {14, 0, 0, 1, 0, 0, 0}, radial = {14, 0.5, 0.5, 0.5, 0, 0, 1}, sweep = {14, 0.5, 0.5, 30, 0, 0, 2};
  for (const Rec& gradient : {linear, radial, sweep}) {
    const Image inside = render({gradient, {8}, {10, 2, 0, 0, 2, 0, 0}, fill_rect(0, 0, 3, 3, kBlue), {9},
                                 fill_rect(0, 7, 8, 1, kBlue)},
                                stops);
    const Image direct = render({{10, 2, 0, 0, 2, 0, 0}, gradient, fill_rect(0, 0, 3, 3, kBlue)}, stops);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(inside.at(x, y), direct.at(x, y)) << "gradient kind " << gradient[6] << " at " << x << "," << y;
    EXPECT_EQ(inside.count(0xFF0000FF), 8) << "gradient kind " << gradient[6] << ": the next drawing is solid";
  }
}

TEST(CanvasReplay, RadialGradientsSpreadFromTheirCentreToTheirRadius) {
  // Centre at the box's middle, radius a quarter of its width (and, elliptically, of its height).
  Image image = render({{14, 0.5, 0.5, 0.25, 0, 0, 1}, fill_rect(0, 0, 16, 8, kBlue)}, "0 FFFF0000 1 FF0000FF", 16);
  // Red falls off with the elliptical distance of the pixel's centre: 255 (1 - d).
  struct Case {
    int x, y, red;
  };
  const Case cases[] = {{8, 4, 184}, {10, 4, 83}, {8, 5, 61}, {13, 4, 0}, {0, 0, 0}};
  for (const Case& c : cases) EXPECT_NEAR(int(image.at(c.x, c.y) >> 16 & 0xFF), c.red, 3) << c.x << "," << c.y;
}

// Far centres, tiny or huge radii and shapes reaching far out paint what
// the gradient shows there, and the context goes on drawing.
TEST(CanvasReplay, GradientsBeyondTheRendererPaintTheColourThatApplies) {
  const Rec box = fill_rect(0, 0, 8, 8, kGreen), band = fill_rect(-1e9, 0, 2e9, 8, kGreen);
  struct Case {
    const char* name;
    Rec gradient;
    std::uint32_t expected;  // everywhere on the 8 px box
    Rec shape;
  };
  const Case cases[] = {
      {"centre far out", {14, 1e30, 100, 2, -1, 0, 1}, 0xFF0000FF, box},
      {"centre 3e4 boxes away", {14, 3e4, 0.5, 2, 0, 0, 1}, 0xFF0000FF, box},
      {"centre 3e4 boxes away, reaching half way", {14, 3e4, 0.5, 6e4, 0, 0, 1}, 0xFF80007F, box},
      {"centre far out, reaching half way", {14, 1e30, 0.5, 2e30, 0, 0, 1}, 0xFF80007F, box},
      {"tiny radius", {14, 0.5, 0.5, 1e-6, 0, 0, 1}, 0xFF0000FF, box},
      {"tinier radius", {14, 0.5, 0.5, 1e-30, 0, 0, 1}, 0xFF0000FF, box},
      {"no radius", {14, 0.5, 0.5, 0, 0, 0, 1}, 0xFF0000FF, box},
      {"huge radius", {14, 0.5, 0.5, 1e30, 0, 0, 1}, 0xFFFF0000, box},
      // Half way round, seen from far to the right.
      {"sweep centre far out", {14, 1e30, 0.5, 0, 0, 0, 2}, 0xFF7F0080, box},
      {"sweep centre far out, turned", {14, 1e6, 0.5, 90, 0, 0, 2}, 0xFFBF0040, box},
      {"sweep over a shape reaching far out", {14, 3e4, 0.5, 0, 0, 0, 2}, 0xFF7F0080, band},
      // A quarter of the way across the whole shape, not across its part in view.
      {"linear over a shape reaching far out", {14, 0, 0, 1, 0, 0, 0}, 0xFFBF0040, fill_rect(-1e9, 0, 4e9, 8, kGreen)},
  };
  for (const Case& c : cases) {
    const Image image = render({c.gradient, c.shape, fill_rect(7, 7, 1, 1, kGreen)}, "0 FFFF0000 1 FF0000FF");
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8 - (y == 7); ++x)
        for (int shift : {0, 8, 16, 24})
          ASSERT_NEAR(int(image.at(x, y) >> shift & 0xFF), int(c.expected >> shift & 0xFF), 2)
              << c.name << " at " << x << "," << y << " bit " << shift;
    EXPECT_EQ(image.at(7, 7), 0xFF00FF00u) << c.name << ": the context still draws";
  }
}

// The same ellipse drawn through a large or small scale looks the same.
TEST(CanvasReplay, RadialGradientsKeepTheirShapeUnderAnyScale) {
  const Image plain = render({{14, 0.5, 0.5, 0.25, 0, 0, 1}, fill_rect(0, 0, 16, 8, kBlue)}, "0 FFFF0000 1 FF0000FF", 16);
  for (double k : {1e-6, 1e6, 1e-20}) {
    const Image scaled = render({{10, k, 0, 0, k, 0, 0}, {14, 0.5, 0.5, 0.25, 0, 0, 1}, fill_rect(0, 0, 16 / k, 8 / k, kBlue)},
                                "0 FFFF0000 1 FF0000FF", 16);
    EXPECT_LE(largest_difference(scaled, plain), 2) << k;
  }
}

TEST(CanvasReplay, ConicGradientsSweepClockwiseFromTheirRotation) {
  auto sweep = [](double rotation, std::vector<Rec> shape) {
    shape.insert(shape.begin(), Rec{14, 0.5, 0.5, rotation, 0, 0, 2});
    return render(shape, "0 FFFF0000 1 FF0000FF", 16);
  };
  auto red = [](std::uint32_t argb) { return int(argb >> 16 & 0xFF); };
  auto blue = [](std::uint32_t argb) { return int(argb & 0xFF); };
  Image fill = sweep(0, {fill_rect(0, 0, 16, 16, kGreen)});
  EXPECT_GT(red(fill.at(15, 8)), 240) << "just past the start";
  EXPECT_GT(blue(fill.at(15, 7)), 240) << "just before the end";
  EXPECT_NEAR(red(fill.at(8, 15)), 191, 8) << "a quarter of the way";
  EXPECT_NEAR(blue(fill.at(0, 8)), 128, 8) << "half way";
  EXPECT_EQ(fill.at(8, 15) >> 24, 0xFFu);
  EXPECT_EQ(fill.count(0xFF00FF00), 0) << "the colour operand is replaced";

  Image turned = sweep(90, {fill_rect(0, 0, 16, 16, kGreen)});
  EXPECT_GT(red(turned.at(7, 15)), 240) << "just past the turned start";
  EXPECT_NEAR(blue(turned.at(15, 8)), 191, 8);

  // A stroke is swept over its outline only.
  Image ring = sweep(0, {{4, 2, 2, 12, 12, 0, 0, 2, kGreen}});
  EXPECT_EQ(ring.at(8, 8), 0u);
  EXPECT_GT(red(ring.at(14, 8)), 200);
}

// A gradient of many thousands of stops would take seconds for each shape:
// it is drawn from a sample of them, which looks as the few stops that
// make the same ramp.
TEST(CanvasReplay, GradientsOfManyStopsLookAsTheirFewStopsDo) {
  std::string many;
  constexpr int kStops = 20000;
  for (int i = 0; i <= kStops; ++i) {
    const int red = int(std::lround(255.0 * (kStops - i) / kStops)), blue = 255 - red;
    many += fmt::format("{}{} FF{:02X}00{:02X}", i ? " " : "", double(i) / kStops, red, blue);
  }
  EXPECT_LE(sweep_stops(parse_gradient_stops(many)).size(), 1024u);
  for (const Rec& gradient : {Rec{14, 0, 0, 1, 1, 0, 0}, Rec{14, 0.5, 0.5, 0.5, 0, 0, 1}, Rec{14, 0.5, 0.5, 30, 0, 0, 2}}) {
    const std::vector<Rec> records = {gradient, fill_rect(0, 0, 16, 16, kGreen)};
    const Image sampled = render(records, many.c_str(), 16), few = render(records, "0 FFFF0000 1 FF0000FF", 16);
    EXPECT_LE(largest_difference(sampled, few), 2) << "gradient kind " << gradient[6];
  }
}

// Paints `list` on a canvas of side x side pixels with the address space in
// use now and `room` more (the canvas included), then exits: 0 when the
// context came out of it without error.
[[noreturn]] void paint_within(const CanvasDisplayList& list, int side, rlim_t room) {
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const rlim_t most = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + room;
  const rlimit limit{most, most};
  setrlimit(RLIMIT_AS, &limit);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
  cairo_t* cr = cairo_create(surface);
  paint_canvas(cr, list, float(side), float(side), 1);
  std::_Exit(cairo_status(cr) == CAIRO_STATUS_SUCCESS ? 0 : 1);
}

// Sweeps are kept for shapes that share them, but not beyond a bound of
// their own: each of these is as large as the canvas and its own, and
// keeping them would take many canvases' worth of memory.
TEST(CanvasReplay, SweepsKeptForLaterShapesStayWithinABound) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve address space of their own";
#endif
  constexpr int kSide = 2048;  // 16 MB of pixels
  std::vector<double> flat;
  std::string texts;
  for (int i = 0; i < 17; ++i) {
    for (const Rec& r : {Rec{14, 0.5, 0.5, double(i), 0, 0, 2}, fill_rect(0, 0, kSide, kSide, 0)})
      flat.insert(flat.end(), r.begin(), r.end());
    texts += "0 FFFF0000 1 FF0000FF\x1F";
  }
  CanvasDisplayList list;
  set_display_list(list, flat.data(), std::int32_t(flat.size()), texts.c_str());
  EXPECT_EXIT(paint_within(list, kSide, 160u << 20), ::testing::ExitedWithCode(0), "");
}

// A blended primitive is composed in a group only as large as where it
// inks: one for each small shape the size of the canvas would take a
// canvas's memory and time for each.
TEST(CanvasReplay, BlendedPrimitivesAreComposedOnlyWhereTheyInk) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve address space of their own";
#endif
  constexpr int kSide = 4096;  // 64 MB of pixels, and as much for the canvas's own group
  const std::vector<Rec> records = {{25, 1}, fill_rect(10, 10, 4, 4, kBlue)};
  std::vector<double> flat;
  for (const Rec& r : records) flat.insert(flat.end(), r.begin(), r.end());
  CanvasDisplayList list;
  set_display_list(list, flat.data(), std::int32_t(flat.size()), nullptr);
  EXPECT_EXIT(paint_within(list, kSide, 160u << 20), ::testing::ExitedWithCode(0), "");
}

// A gradient drawn again, over a shape like one before it or after another
// gradient, looks as it does drawn alone: what the replay keeps of one
// drawing for the next never shows on a drawing it does not fit.
TEST(CanvasReplay, GradientsDrawnAgainLookAsDrawnAlone) {
  const Rec sweep = {14, 0.3, 0.6, 40, 0, 0, 2}, other_sweep = {14, 0.5, 0.5, 0, 0, 0, 2};
  const Rec linear = {14, 0, 0, 1, 1, 0, 0};
  const std::string one = "0,ffff0000 0.5,800000ff 1,ff00ff00", two = "0,ff00ffff 1,40ff00ff";
  auto ellipse = [](double x, double y, double w = 12, double h = 10) { return Rec{3, x, y, w, h, 0, 0, 0, kBlue}; };
  struct Case {
    const char* name;
    std::vector<Rec> before;  // drawn on the left half first
    std::string before_texts;
    std::vector<Rec> then;  // drawn on the right half
    std::string then_texts;
  };
  const Case cases[] = {
      {"the same sweep, whole pixels away", {sweep, ellipse(2, 2)}, one, {sweep, ellipse(18, 2)}, one},
      {"the same sweep, a fraction of a pixel further", {sweep, ellipse(2, 2)}, one, {sweep, ellipse(18.5, 2.25)}, one},
      {"another sweep's stops", {sweep, ellipse(2, 2)}, one, {sweep, ellipse(18, 2)}, two},
      {"another sweep's centre", {sweep, ellipse(2, 2)}, one, {other_sweep, ellipse(18, 2)}, one},
      {"a taller shape", {sweep, ellipse(2, 2)}, one, {sweep, ellipse(18, 2, 12, 11)}, one},
      {"a stroke of the same box", {sweep, {4, 2, 2, 12, 10, 0, 0, 2, kBlue}}, one, {sweep, ellipse(18, 2)}, one},
      {"a sweep cut by a clip first", {{8}, {17, 0, 0, 8, 32, 0, 0}, sweep, ellipse(2, 2), {9}}, one,
       {sweep, ellipse(18, 2)}, one},
      {"a sweep under a rounded clip first", {{8}, {17, 0, 0, 14, 14, 4, 1}, sweep, ellipse(2, 2), {9}}, one,
       {sweep, ellipse(18, 2)}, one},
      // Rectangles the clip's bounds cover but its hole does not.
      {"a sweep under a clip with a hole first", {{8}, {17, 0, 0, 0, 0, 1, 3}, sweep, ellipse(2, 2), {9}},
       "M 0 0 L 32 0 L 32 32 L 0 32 Z M 4 4 L 8 4 L 8 8 L 4 8 Z\x1F" + one, {sweep, ellipse(18, 2)}, one},
      {"a linear gradient after another", {linear, ellipse(2, 2)}, two, {linear, ellipse(18, 2)}, one},
      // The same shape moved, or turned a quarter and moved, by a transform.
      {"the same sweep, moved whole pixels by a transform", {sweep, ellipse(2, 2)}, one,
       {{10, 1, 0, 0, 1, 16, 0}, sweep, ellipse(2, 2)}, one},
      {"the same sweep, turned by a transform", {sweep, ellipse(2, 2)}, one,
       {{10, 0, 1, -1, 0, 30, 0}, sweep, ellipse(2, 2)}, one},
  };
  for (const Case& c : cases) {
    std::vector<Rec> both = c.before;
    both.insert(both.end(), c.then.begin(), c.then.end());
    const std::string both_texts = c.before_texts + '\x1F' + c.then_texts;
    const Image together = render(both, both_texts.c_str(), 48, 1.5f);
    const Image alone = render(c.then, c.then_texts.c_str(), 48, 1.5f);
    int most = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 24; x < 48; ++x)
        for (int shift : {0, 8, 16, 24})
          most = std::max(most, std::abs(int(together.at(x, y) >> shift & 0xFF) - int(alone.at(x, y) >> shift & 0xFF)));
    EXPECT_EQ(most, 0) << c.name;
    EXPECT_GT(48 * 48 - alone.count(0), 100) << c.name << ": something is drawn";
  }
}

TEST(CanvasReplay, BlendModesComposeEachPrimitiveOntoWhatIsDrawn) {
  struct Case {
    double mode;
    std::uint32_t expected;
  };
  // Grey 0x808080 below, 0xFF8000 composed onto it.
  const Case cases[] = {
      {1, 0xFF804000},  // multiply
      {2, 0xFFFFC080},  // screen
      {3, 0xFFFF8000},  // overlay: the grey lets the top colour through
      {4, 0xFF808000},  // darken
      {5, 0xFFFF8080},  // lighten
      {6, 0xFFFFFF80},  // add, saturating
      {7, 0x00000000},  // erase
      {9, 0xFFFF8000},  // out of range: normal
  };
  for (const Case& c : cases) {
    Image image = render({fill_rect(0, 0, 8, 8, 0xFF808080), {8}, {25, c.mode}, fill_rect(2, 2, 4, 4, 0xFFFF8000), {9},
                          fill_rect(6, 6, 2, 2, 0xFFFF8000)});
    const std::uint32_t got = image.at(3, 3);
    for (int shift : {0, 8, 16, 24})
      EXPECT_NEAR(int(got >> shift & 0xFF), int(c.expected >> shift & 0xFF), 1) << c.mode << " at bit " << shift;
    EXPECT_EQ(image.at(0, 0), 0xFF808080u) << c.mode << ": outside the primitive";
    EXPECT_EQ(image.at(7, 7), 0xFFFF8000u) << c.mode << ": the restore went back to normal";
  }
}

TEST(CanvasReplay, ShadowsFallBehindEachPrimitiveUntilRestored) {
  const Rec black_shadow = {24, 2, 2, 0, 0, 0, 0, 0, double(0xFF000000)};
  Image sharp = render({{8}, black_shadow, fill_rect(1, 1, 2, 2, kBlue), {9}, fill_rect(5, 0, 1, 1, kBlue)});
  EXPECT_EQ(sharp.at(1, 1), 0xFF0000FFu) << "the primitive on top";
  EXPECT_EQ(sharp.at(4, 4), 0xFF000000u) << "its shadow, offset";
  EXPECT_EQ(sharp.at(7, 2), 0u) << "no shadow after the restore";
  EXPECT_EQ(sharp.count(0xFF000000), 4) << "the whole shadow shows beside it";

  // Twice the scale: the offset doubles with it.
  Image scaled = render({black_shadow, fill_rect(0, 0, 1, 1, kBlue)}, nullptr, 8, 2);
  EXPECT_EQ(scaled.at(4, 4), 0xFF000000u);
  EXPECT_EQ(scaled.at(1, 1), 0xFF0000FFu);

  Image soft = render({{24, 0, 0, 4, 0, 0, 0, 0, double(0xFF000000)}, fill_rect(3, 3, 2, 2, kBlue)}, nullptr, 16);
  const std::uint32_t near = soft.at(2, 3) >> 24, far = soft.at(0, 3) >> 24;
  EXPECT_GT(near, 0u);
  EXPECT_GT(near, far) << "the blur fades out";
  EXPECT_EQ(render({{24, 0, 0, 1000, 0, 0, 0, 0, double(0xFF000000)}, fill_rect(3, 3, 2, 2, kBlue)}).at(3, 3),
            0xFF0000FFu);
  EXPECT_EQ(render({{24, 2, 2, 0, 0, 0, 0, 0, double(0x00000000)}, fill_rect(1, 1, 2, 2, kBlue)}).count(0), 60)
      << "a clear shadow is none";

  // A shadow is composed onto what is drawn the way its primitive is.
  const std::pair<double, std::uint32_t> blended[] = {{6, 0xFF808080}, {7, 0x00000000}};
  for (auto [mode, expected] : blended)
    EXPECT_EQ(render({fill_rect(0, 0, 8, 8, 0xFF808080), black_shadow, {25, mode}, fill_rect(1, 1, 2, 2, kBlue)}).at(4, 4),
              expected)
        << "mode " << mode;
}

// A shadow's blur is worked out over what its primitive covers, not over
// the whole canvas: on the largest canvases a canvas-sized mask would be
// too large to make, and every small shadowed shape would cost a canvas.
TEST(CanvasReplay, ShadowsOfSmallShapesAreDrawnOnCanvasesOfAnySize) {
  const Rec shadow = {24, 3, 2, 2, 0, 0, 0, 0, double(0xFF000000)};
  struct Case {
    const char* name;
    int side;
    std::vector<Rec> records;
    std::array<int, 2> dark, clear;  // in the 16 x 16 pixels from (100, 100)
  };
  const Case cases[] = {
      {"a small canvas", 200, {shadow, fill_rect(102, 102, 4, 4, kBlue)}, {8, 6}, {1, 14}},
      {"64 million pixels", 8000, {shadow, fill_rect(102, 102, 4, 4, kBlue)}, {8, 6}, {1, 14}},
      {"offset from a shape outside into view", 200, {{24, 8, 0, 0, 0, 0, 0, 0, double(0xFF000000)},
                                                     fill_rect(-6, 102, 4, 4, kBlue)}, {-98, 4}, {-96, 10}},
  };
  for (const Case& c : cases) {
    std::vector<double> flat;
    for (const Rec& r : c.records) flat.insert(flat.end(), r.begin(), r.end());
    CanvasDisplayList list;
    set_display_list(list, flat.data(), std::int32_t(flat.size()), nullptr);
    // Recorded, so only the pixels read back are ever made.
    const cairo_rectangle_t bounds{0, 0, double(c.side), double(c.side)};
    cairo_surface_t* canvas = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &bounds);
    cairo_t* cr = cairo_create(canvas);
    paint_canvas(cr, list, float(c.side), float(c.side), 1);
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS) << c.name;
    cairo_destroy(cr);
    // Pixels from (0, 100) on, a row of 112 columns.
    cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 116, 16);
    cr = cairo_create(pixels);
    cairo_set_source_surface(cr, canvas, 0, -100);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(pixels);
    auto alpha = [&](std::array<int, 2> at) {
      const unsigned char* data = cairo_image_surface_get_data(pixels);
      return data[at[1] * cairo_image_surface_get_stride(pixels) + (100 + at[0]) * 4 + 3];
    };
    EXPECT_GT(alpha(c.dark), 0x80) << c.name << ": the shadow";
    EXPECT_EQ(alpha(c.clear), 0) << c.name << ": beyond its blur";
    cairo_surface_destroy(pixels);
    cairo_surface_destroy(canvas);
  }
}

TEST(CanvasReplay, OperandsThatAreNotNumbersNeverStopTheReplay) {
  const double nan = std::nan(""), inf = INFINITY;
  // Each record, and a drawing that takes its modifiers, between a save and
  // a restore; the plain fill after them must still appear.
  const std::vector<Rec> hostile = {
      {14, nan, 0.5, 1, 0, 0, 1},   {14, 0, inf, 1, 0, 0, 0}, {14, nan, nan, 0, 0, 0, 2},
      {24, nan, 1, 2, 0, 0, 0, 0, double(0xFF000000)},  {10, inf, 0, 0, 1, 0, 0},
      {6, 0, 0, 8, 8, 0, 0, inf, kRed}, {5, 0, 0, 8, 8, 0, 1e30, 1, kRed}, {0, nan, 0, 1, 1, 0, 0, 0, kRed},
      {18, 0, 0, nan, nan}, {7, 0, 0, 0, 0, inf, 0, 0, kRed}, {25, 1e300}, {20, -5}, {0, 1e300, 0, 1, 1, 0, 0, 0, nan},
  };
  for (const Rec& r : hostile) {
    Image image = render({{8}, r, fill_rect(0, 0, 1, 1, kGreen), {9}, fill_rect(6, 6, 2, 2, kBlue)},
                         "0 FFFF0000 1 FF0000FF");
    EXPECT_EQ(image.at(7, 7) >> 24, 0xFFu) << "after opcode " << r[0];
  }
}

// Cairo would split these arcs into millions of pieces, taking a second and
// hundreds of megabytes for each; they are left out, and the replay goes on.
TEST(CanvasReplay, ArcsTooLargeToPlaceAreLeftOut) {
  const double huge = 3e38, tiny = 1e-38;
  struct Case {
    const char* name;
    std::vector<Rec> records;
    int blue_pixels;
  };
  const Case cases[] = {
      {"ellipse", {{3, -huge / 2, -huge / 2, huge, huge, 0, 0, 0, kBlue}}, 0},
      {"thin ellipse", {{3, 0, 0, tiny, huge, 0, 0, 0, kBlue}}, 0},
      {"arc", {{5, -huge / 2, -huge / 2, huge, huge, 0, 360, 2, kBlue}}, 0},
      {"ellipse transformed", {{10, 1e30, 0, 0, 1e30, 0, 0}, {3, 0, 0, 8, 8, 0, 0, 0, kBlue}}, 0},
      // Its corners are as far out as its edges, which enclose the canvas.
      {"rounded rectangle", {{2, -huge / 2, -huge / 2, huge, huge, huge, 0, 0, kBlue}}, 64},
      {"large ellipse that still fits", {{3, -1e6, -1e6, 2e6 + 8, 2e6 + 8, 0, 0, 0, kBlue}}, 64},
  };
  for (const Case& c : cases) {
    std::vector<Rec> records;
    for (int k = 0; k < 10; ++k) {
      records.push_back({8});
      records.insert(records.end(), c.records.begin(), c.records.end());
      records.push_back({9});
    }
    records.push_back(fill_rect(7, 7, 1, 1, kRed));
    const Image image = render(records);
    EXPECT_EQ(image.count(0xFF0000FF), c.blue_pixels - (c.blue_pixels ? 1 : 0)) << c.name;
    EXPECT_EQ(image.at(7, 7), 0xFFFF0000u) << c.name;
  }
}

// Cairo's fixed-point device coordinates wrap beyond about 8.4 million
// pixels. A shape out there must not come back into view, and one reaching
// from there into view must look as its part near the canvas does.
TEST(CanvasReplay, FarShapesNeitherWrapIntoViewNorLoseTheirVisiblePart) {
  const double wrap = 16777216, far = 1e9;  // 2^24 pixels wrap to 0
  struct Case {
    const char* name;
    std::vector<Rec> far_out, near;
    const char* far_texts = nullptr;
    const char* near_texts = nullptr;
  };
  const Rec polygon = {11, 0, 0, 0, 0, 0, 0, 0, kBlue};
  const Case cases[] = {
      {"rectangle", {fill_rect(wrap + 2, 0, 4, 8, kBlue)}, {}},
      {"ellipse", {{3, 2147483648.0, 0, 8, 8, 0, 0, 0, kBlue}}, {}},
      {"line", {{6, wrap, 4, wrap + 8, 4, 0, 0, 2, kBlue}}, {}},
      {"path", {{15, 0, 0, 0, 0, 0, 0, 0, kBlue}}, {}, "M 16777216 0 L 16777224 0 L 16777224 8 L 16777216 8 Z"},
      {"moved out by a transform", {{10, 1, 0, 0, 1, 4294967296.0, 0}, fill_rect(0, 0, 8, 8, kBlue)}, {}},
      {"clip far out hides everything",
       {{17, wrap, 0, 8, 8, 0, 0}, fill_rect(0, 0, 8, 8, kBlue)}, {{17, 0, 0, 0, 0, 0, 0}, fill_rect(0, 0, 8, 8, kBlue)}},
      {"band across", {fill_rect(-far, 2, 2 * far, 4, kBlue)}, {fill_rect(0, 2, 8, 4, kBlue)}},
      {"band across, turned",
       {{10, 0, 1, -1, 0, 6, 0}, fill_rect(-far, 2, 2 * far, 4, kBlue)}, {fill_rect(0, 0, 4, 8, kBlue)}},
      {"line across", {{6, -far, 4, far, 4, 0, 0, 2, kBlue}}, {fill_rect(0, 3, 8, 2, kBlue)}},
      {"triangle across", {polygon}, {polygon}, "-1e8,-1e8 1e8,1e8 -1e8,1e8", "-8,-8 16,16 -8,16"},
      // Within the fixed-point range, but the rasteriser lost these edges.
      {"triangle reaching far", {polygon}, {polygon}, "-2e5,-2e5 2e5,2e5 -2e5,2e5", "-8,-8 16,16 -8,16"},
      {"ellipse edge", {{3, 4, 4 - 5e6, 1e7, 1e7, 0, 0, 0, kBlue}}, {fill_rect(4, 0, 4, 8, kBlue)}},
      {"ellipse outline", {{4, 4, 4 - 5e6, 1e7, 1e7, 0, 0, 2, kBlue}}, {fill_rect(3, 0, 2, 8, kBlue)}},
      {"clip across", {{17, 4, -far, far, 2 * far, 0, 0}, fill_rect(0, 0, 8, 8, kBlue)},
       {fill_rect(4, 0, 4, 8, kBlue)}},
  };
  for (const Case& c : cases) {
    auto scene = [&](const std::vector<Rec>& records, const char* texts) {
      std::vector<Rec> all = {{8}};
      all.insert(all.end(), records.begin(), records.end());
      all.push_back({9});
      all.push_back(fill_rect(7, 7, 1, 1, kGreen));  // the context still draws
      return render(all, texts);
    };
    const Image got = scene(c.far_out, c.far_texts);
    const Image expected = scene(c.near, c.near_texts);
    EXPECT_EQ(got.at(7, 7), 0xFF00FF00u) << c.name;
    EXPECT_LE(largest_difference(got, expected), 2) << c.name;
  }
}

// The same scenes as SVG, drawn by an independent renderer: the replay must
// agree within 2/255 on average over every channel of every pixel.
TEST(CanvasReplay, ScenesMatchTheirSvgReference) {
  if (std::system("command -v rsvg-convert >/dev/null") != 0) GTEST_SKIP() << "rsvg-convert is not installed";
  constexpr int kSize = 64;
  constexpr double kInk = 0xFF2060C0, kHalfRed = 0x80FF0000;
  struct Scene {
    const char* name;
    std::vector<Rec> records;
    const char* texts;
    const char* svg;
  } scenes[] = {
      {"rectangle", {fill_rect(8.5, 8, 40, 24.25, kInk)}, nullptr,
       R"svg(<rect x="8.5" y="8" width="40" height="24.25" fill="#2060C0"/>)svg"},
      {"rounded rectangle", {{2, 6, 6, 50, 40, 10, 0, 0, kInk}}, nullptr,
       R"svg(<rect x="6" y="6" width="50" height="40" rx="10" fill="#2060C0"/>)svg"},
      {"ellipse outline", {{4, 10, 12, 44, 30, 0, 0, 4, kInk}}, nullptr,
       R"svg(<ellipse cx="32" cy="27" rx="22" ry="15" fill="none" stroke="#2060C0" stroke-width="4"/>)svg"},
      {"rectangle outline", {{1, 10, 10, 40, 40, 0, 0, 3, kInk}}, nullptr,
       R"svg(<rect x="10" y="10" width="40" height="40" fill="none" stroke="#2060C0" stroke-width="3"/>)svg"},
      {"even-odd path", {{15, 0, 0, 0, 0, 0, 1, 0, kInk}},
       "M 4 4 L 60 4 C 60 40 30 60 4 60 Z M 16 16 L 40 16 L 40 40 L 16 40 Z",
       R"svg(<path d="M 4 4 L 60 4 C 60 40 30 60 4 60 Z M 16 16 L 40 16 L 40 40 L 16 40 Z" fill-rule="evenodd" fill="#2060C0"/>)svg"},
      {"polygon", {{11, 0, 0, 0, 0, 0, 0, 0, kInk}}, "4,60 32,4 60,60",
       R"svg(<polygon points="4,60 32,4 60,60" fill="#2060C0"/>)svg"},
      {"linear gradient", {{14, 0, 0, 1, 0, 0, 0}, fill_rect(4, 4, 56, 56, kInk)}, "0 FFFF0000 1 FF0000FF",
       R"svg(<linearGradient id="g" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#FF0000"/>)svg"
       R"svg(<stop offset="1" stop-color="#0000FF"/></linearGradient><rect x="4" y="4" width="56" height="56" fill="url(#g)"/>)svg"},
      {"rotated", {{10, 0.8660254, 0.5, -0.5, 0.8660254, 30, 4}, fill_rect(0, 0, 30, 20, kInk)}, nullptr,
       R"svg(<rect transform="matrix(0.8660254 0.5 -0.5 0.8660254 30 4)" width="30" height="20" fill="#2060C0"/>)svg"},
      {"clipped ellipse", {{17, 0, 0, 32, 64, 0, 0}, {3, 8, 8, 48, 48, 0, 0, 0, kInk}}, nullptr,
       R"svg(<clipPath id="c"><rect width="32" height="64"/></clipPath>)svg"
       R"svg(<ellipse clip-path="url(#c)" cx="32" cy="32" rx="24" ry="24" fill="#2060C0"/>)svg"},
      {"translucent overlap", {fill_rect(4, 4, 40, 40, kHalfRed), fill_rect(20, 20, 40, 40, kHalfRed)}, nullptr,
       R"svg(<rect x="4" y="4" width="40" height="40" fill="#FF0000" fill-opacity="0.502"/>)svg"
       R"svg(<rect x="20" y="20" width="40" height="40" fill="#FF0000" fill-opacity="0.502"/>)svg"},
  };
  const orv::testing::TempFolder folder("orv-svg-reference");
  const std::string dir = folder.path().string();
  for (const Scene& scene : scenes) {
    const std::string svg_path = dir + "/scene.svg", png_path = dir + "/scene.png";
    {
      std::ofstream svg(svg_path);
      svg << R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64">)svg" << scene.svg << "</svg>";
    }
    ASSERT_EQ(std::system(("rsvg-convert -w 64 -h 64 -o " + png_path + " " + svg_path).c_str()), 0) << scene.name;
    auto reference = orv_ui::read_png_file(png_path);
    ASSERT_TRUE(reference) << scene.name;
    const Image replayed = render(scene.records, scene.texts, kSize);
    long long total = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        for (int c = 0; c < 4; ++c)
          total += std::abs(int(replayed.bgra[(std::size_t(y) * kSize + x) * 4 + c]) - int(reference->pixel(x, y)[c]));
    EXPECT_LE(double(total) / (kSize * kSize * 4), 2.0) << scene.name;
    // Each scene draws something, so agreement is not two empty pictures.
    EXPECT_LT(replayed.count(0), kSize * kSize) << scene.name;
  }
}

class CanvasImages : public testing::ShimTest {
 protected:
  void put(std::uint64_t key, std::uint32_t argb, int size = 2) {
    orv_ui::Bitmap b = orv_ui::Bitmap::blank(size, size);
    for (std::size_t i = 0; i < b.pixels.size(); i += 4)
      for (int c = 0; c < 4; ++c) b.pixels[i + c] = static_cast<std::uint8_t>(argb >> (8 * c));
    auto png = *orv_ui::encode_png(b);
    ASSERT_EQ(orv_xaml_image_register(key, png.data(), std::int32_t(png.size())), 1);
  }
};

TEST_F(CanvasImages, DrawsRegisteredPicturesWithSourceRectanglesAndOpacity) {
  put(5, 0xFF00FF00);
  const std::uint8_t no_picture[] = {0x89, 'P', 'N', 'G', 0, 1, 2, 3};
  ASSERT_EQ(orv_xaml_image_register(7, no_picture, std::int32_t(sizeof no_picture)), 1);
  struct Case {
    const char* name;
    std::vector<Rec> records;
    int green_pixels;
  };
  const Case cases[] = {
      {"whole", {{22, 0, 0, 4, 4, 5, 1}}, 16},
      {"opacity above 1", {{22, 0, 0, 4, 4, 5, 1.5}}, 16},
      {"opacity below 0", {{22, 0, 0, 4, 4, 5, -0.5}}, 0},
      {"unknown key", {{22, 0, 0, 4, 4, 6, 1}}, 0},
      // Drawn as nothing, and the drawing goes on.
      {"bytes that are no picture", {{22, 0, 0, 4, 4, 7, 1}, fill_rect(0, 0, 2, 2, kGreen)}, 4},
      {"bytes that are no picture, drawn again", {{22, 0, 0, 4, 4, 7, 1}}, 0},
      {"empty destination", {{22, 0, 0, 0, 4, 5, 1}}, 0},
      // Beyond the device's fixed-point coordinates, which would wrap to 0.
      {"destination far out", {{22, 4294967296.0, 0, 8, 8, 5, 1}}, 0},
      {"destination far out by a transform", {{10, 1, 0, 0, 1, 0, 2147483648.0}, {22, 0, 0, 8, 8, 5, 1}}, 0},
      // Half the source lies left of the bitmap: the destination shrinks to its right half.
      {"clipped source", {{23, -2, 0, 4, 2}, {22, 0, 0, 8, 4, 5, 1}}, 16},
      {"source outside", {{23, 5, 5, 2, 2}, {22, 0, 0, 4, 4, 5, 1}}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(render(c.records).count(0xFF00FF00), c.green_pixels) << c.name;
  EXPECT_EQ(render({{23, -2, 0, 4, 2}, {22, 0, 0, 8, 4, 5, 1}}).at(1, 1), 0u);
}

// Map tiles are images side by side at any fraction of a pixel: where two
// meet, nothing of what lies below may show through.
TEST_F(CanvasImages, NeighboursMeetingWithinAPixelLeaveNoSeam) {
  put(5, 0xFF00FF00);
  struct Case {
    const char* name;
    std::vector<Rec> records;
    int first, last;  // the columns covered, whole
  };
  const Case cases[] = {
      {"edge at 3.3", {{22, 0.3, 0, 3, 8, 5, 1}, {22, 3.3, 0, 3, 8, 5, 1}}, 0, 5},
      {"moved by a transform", {{10, 1, 0, 0, 1, 0.25, 0}, {22, 0.3, 0, 3, 8, 5, 1}, {22, 3.3, 0, 3, 8, 5, 1}}, 1, 6},
      {"scaled", {{10, 1.5, 0, 0, 1, 0, 0}, {22, 0.2, 0, 2, 8, 5, 1}, {22, 2.2, 0, 2, 8, 5, 1}}, 0, 5},
  };
  for (const Case& c : cases) {
    const Image image = render(c.records);
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(image.at(x, 4), x >= c.first && x <= c.last ? 0xFF00FF00u : 0u) << c.name << ", column " << x;
  }
}

// Cairo samples a picture through fixed-point steps: one shrunk past
// thousands of its pixels to a device pixel, or flattened to a sliver, would
// draw nothing or stop the context for good, losing all drawn after it.
TEST_F(CanvasImages, PicturesShrunkFarDrawAsTheirColourAndSliversAsNothing) {
  const double red[] = {0, 0, 0, 1e5, 1e5, 0, 0, 0, kRed};
  ASSERT_EQ(orv_xaml_canvas_bitmap(4, red, 9, nullptr, 30, 53, 1.0), 0);
  ASSERT_EQ(orv_xaml_canvas_bitmap(5, red, 9, nullptr, 16384, 4, 1.0), 0);
  const Rec turned = {10, 0.77, 0.17, -0.17, 0.77, 0, 0};
  struct Case {
    const char* name;
    std::vector<Rec> records;
    bool inks;
    int opaque_red;
  };
  const Case cases[] = {
      {"a sliver", {{22, 2.4, 0, 1e-30, 8, 4, 1}}, false, 0},
      {"a sliver, turned", {turned, {22, 4, 0, 1e-30, 8, 4, 1}}, false, 0},
      {"a sliver, turned, with a shadow and a blend",
       {{24, -1e5, 1, 0, 0, 0, 0, 0, double(0xFF102030)}, {25, 4}, turned, {22, 4, 0, 1e-30, 8, 4, 0.25}}, false, 0},
      {"flattened by a skew", {{10, 1, 1, 1, 1.000001, 0, 0}, {22, 0, 0, 8, 8, 4, 1}}, false, 0},
      {"flattened to a line by a skew", {{10, 1, 1, 1, 1, 0, 0}, {22, 0, 0, 8, 8, 4, 1}}, false, 0},
      {"16384 pixels to one", {{22, 2.5, 0, 1, 8, 5, 1}}, true, 8},
      {"16384 pixels to half of one, turned", {turned, {22, 4, 0, 0.5, 8, 5, 1}}, true, 0},
  };
  const Image alone = render({fill_rect(7, 7, 1, 1, kGreen)});
  for (const Case& c : cases) {
    std::vector<Rec> records = {{8}};
    records.insert(records.end(), c.records.begin(), c.records.end());
    records.push_back({9});
    records.push_back(fill_rect(7, 7, 1, 1, kGreen));
    const Image image = render(records);
    EXPECT_EQ(image.at(7, 7), 0xFF00FF00u) << c.name << ": the drawing after it is lost";
    EXPECT_EQ(image.bgra != alone.bgra, c.inks) << c.name;
    EXPECT_EQ(image.count(0xFFFF0000), c.opaque_red) << c.name;
  }
}

TEST_F(CanvasImages, DrawTheLatestBytesRegisteredUnderTheirKey) {
  put(5, 0xFF00FF00);
  const std::vector<Rec> draw = {{22, 0, 0, 8, 8, 5, 1}};
  EXPECT_EQ(render(draw).at(4, 4), 0xFF00FF00u);
  put(5, 0xFFFF0000);
  EXPECT_EQ(render(draw).at(4, 4), 0xFFFF0000u) << "registered again";
  EXPECT_EQ(orv_xaml_image_register(5, nullptr, 0), 0);
  EXPECT_EQ(render(draw).at(4, 4), 0xFFFF0000u) << "a refused registration keeps the picture";
  orv_xaml_image_unregister(5);
  EXPECT_EQ(render(draw).at(4, 4), 0u);
  put(5, 0xFF0000FF);
  EXPECT_EQ(render(draw).at(4, 4), 0xFF0000FFu);
}

TEST_F(CanvasImages, BitmapRendersStoreTheirPixelsAndReplaceTheCachedPicture) {
  put(9, 0xFF00FF00);
  EXPECT_EQ(render({{22, 0, 0, 8, 8, 9, 1}}).at(0, 0), 0xFF00FF00u);
  const double red[] = {0, 1, 0, 2, 3, 0, 0, 0, kRed, 7, 7};  // and a partial record
  ASSERT_EQ(orv_xaml_canvas_bitmap(9, red, 11, nullptr, 4, 4, 1.0), 0);
  RegisteredImage& registered = orv_xaml_image_registry().at(9);
  EXPECT_TRUE(registered.bytes.empty()) << "a render is encoded only when its bytes are asked for";
  orv_ui::Bitmap stored = *orv_ui::decode_png(encoded_bytes(registered));
  EXPECT_EQ(stored.width, 4);
  EXPECT_EQ(stored.pixel(1, 0)[2], 255);
  EXPECT_EQ(stored.pixel(0, 0)[3], 0);
  EXPECT_EQ(render({{22, 0, 0, 4, 4, 9, 1}}).at(1, 1), 0xFFFF0000u) << "the cache took the new bytes";

  struct Case {
    const char* name;
    std::int32_t count, width, height;
  };
  const Case refused[] = {
      {"too wide", 9, 16385, 1}, {"too tall", 9, 1, 16385}, {"too many pixels", 9, 8001, 8000},
      {"empty", 9, 0, 4},       {"negative count", -9, 4, 4},
  };
  for (const Case& c : refused) EXPECT_EQ(orv_xaml_canvas_bitmap(10, red, c.count, nullptr, c.width, c.height, 1), 1) << c.name;
  EXPECT_EQ(orv_xaml_image_registry().count(10), 0u);
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim

namespace orv_toolkit_xaml_sys::shim {
namespace {

class CanvasElement : public testing::ShimWindowTest {
 protected:
  // A 40 x 30 canvas at (10, 20) of the window's root.
  ElementHandle* add_canvas() {
    ElementHandle* canvas = orv_xaml_canvas_new(7, nullptr, nullptr, nullptr);
    orv_ui::Element* e = testing::element_of(canvas);
    e->set(orv_ui::Prop::canvas_left, 10.0);
    e->set(orv_ui::Prop::canvas_top, 20.0);
    e->set(orv_ui::Prop::width, 40.0);
    e->set(orv_ui::Prop::height, 30.0);
    orv_xaml_add_child(root, canvas);
    return canvas;
  }
  std::uint32_t pixel(int x, int y) {
    orv_ui::Bitmap b = window().snapshot();
    const std::uint8_t* p = b.pixel(x, y);
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
  }
};

TEST_F(CanvasElement, DrawsItsLatestListInItsOwnCoordinates) {
  ElementHandle* canvas = add_canvas();
  ASSERT_NE(canvas, nullptr);
  const std::uint32_t page = pixel(15, 25);
  const double first[] = {0, 0, 0, 100, 100, 0, 0, 0, kBlue};
  orv_xaml_canvas_update(canvas, first, 9, nullptr);
  EXPECT_EQ(pixel(10, 20), 0xFF0000FFu);
  EXPECT_EQ(pixel(49, 49), 0xFF0000FFu);
  EXPECT_EQ(pixel(51, 25), page) << "clipped to the canvas";

  const double second[] = {0, 0, 0, 5, 5, 0, 0, 0, kRed};
  orv_xaml_canvas_update(canvas, second, 9, nullptr);
  EXPECT_EQ(pixel(12, 22), 0xFFFF0000u);
  EXPECT_EQ(pixel(30, 30), page) << "the list was replaced";

  orv_xaml_canvas_update(canvas, first, -9, nullptr);  // refused: the list stays
  EXPECT_EQ(pixel(12, 22), 0xFFFF0000u);
  orv_xaml_canvas_update(root, first, 9, nullptr);     // not a canvas: ignored
  orv_xaml_canvas_update(canvas, nullptr, 0, nullptr);
  EXPECT_EQ(pixel(12, 22), page);

  orv_ui::Element* host = testing::element_of(canvas);
  orv_xaml_destroy_element(canvas);
  EXPECT_EQ(testing::side_tables_holding(host), 0);
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim
