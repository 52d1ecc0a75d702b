// Vector icon descriptions: the reader, the outline data, the viewbox route,
// the combined geometry and the path icons built from it.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "item_icons.hpp"
#include "orv/testing/temp_folder.hpp"
#include "orv/ui/geometry_ops.hpp"
#include "orv/ui/png.hpp"
#include "orv/ui/test_control.hpp"
#include "shim_fixture.hpp"
#include "vector_icons.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using orv_ui::Element;
using orv_ui::Kind;
using orv_ui::Prop;

// A closed 10 x 10 square in the description's own path syntax, shared by the tests that only need
// some valid figure.
constexpr const char* kSquare = "M 0 0 L 10 0 L 10 10 L 0 10 Z";

// A description is read line by line: V sets the viewport, and P holds fill, even-odd flag,
// stroke, stroke width and optional cap and join, then a tab and the path data. A P line that
// lacks the width or the tab adds no path, while a colour that can't be read only becomes 0, which
// stands for none.
TEST(VectorIconReader, ReadsViewportAndPathLines) {
  struct Case {
    const char* name;
    std::string text;
    double width, height;
    std::size_t paths;
    uint32_t fill = 0, stroke = 0;
    std::string cap = "", join = "";
  } cases[] = {
      {"viewport only", "V 24 24", 24, 24, 0},
      {"later viewport wins", "V 24 24\nV 32 16", 32, 16, 0},
      {"unreadable keeps earlier", "V 24 24\nV x 3", 24, 24, 0},
      {"full path", "V 24 24\nP #FF000000 1 #80FF0000 2 Round Bevel\tM0 0", 24, 24, 1, 0xFF000000, 0x80FF0000,
       "Round", "Bevel"},
      {"seven-byte colour is none", "V 1 1\nP #FF0000 0 none 1\tM0 0", 1, 1, 1, 0, 0},
      {"lower-case hex", "V 1 1\nP #ff0000ff 0 none 1\tM0 0", 1, 1, 1, 0xFF0000FF, 0},
      {"fill and even-odd only", "V 1 1\nP #FF000000 0\tM0 0", 1, 1, 0},
      {"no tab", "V 1 1\nP #FF000000 0 none 1 M0 0", 1, 1, 0},
      {"leading blank ignored", "V 1 1\n P #FF000000 0 none 1\tM0 0", 1, 1, 0},
      {"lower-case cap kept as read", "V 1 1\nP none 0 #FF000000 1 round\tM0 0", 1, 1, 1, 0, 0xFF000000, "round"},
      {"null text", std::string(), 0, 0, 0},
  };
  for (const Case& c : cases) {
    // An empty text in the table stands for a null pointer, which must read as an icon of size 0 x
    // 0 with no paths.
    VectorIcon icon = parse_vector_icon(c.text.empty() ? nullptr : c.text.c_str());
    EXPECT_EQ(icon.width, c.width) << c.name;
    EXPECT_EQ(icon.height, c.height) << c.name;
    ASSERT_EQ(icon.paths.size(), c.paths) << c.name;
    // Without paths there is no first element to look at, so the checks below would index an empty
    // vector.
    if (c.paths == 0) continue;
    EXPECT_EQ(icon.paths[0].fill, c.fill) << c.name;
    EXPECT_EQ(icon.paths[0].stroke, c.stroke) << c.name;
    EXPECT_EQ(icon.paths[0].cap, c.cap) << c.name;
    EXPECT_EQ(icon.paths[0].join, c.join) << c.name;
  }
}

// The flag must be judged on the number as written, not on a narrowed copy. -4294967296 is -2^32,
// whose low 32 bits are all zero, so cutting it to 32 bits would turn true into false. The
// twenty-digit values don't fit 64 bits either and still count as non-zero.
TEST(VectorIconReader, EvenOddIsAnyNonZeroInteger) {
  struct Case {
    const char* number;
    bool even_odd;
  } cases[] = {{"0", false}, {"1", true},  {"-1", true}, {"+2", true},
               {"99999999999999999999", true}, {"-99999999999999999999", true}, {"-4294967296", true}};
  for (const Case& c : cases) {
    const std::string text = std::string("V 1 1\nP #FF000000 ") + c.number + " none 1\tM0 0";
    VectorIcon icon = parse_vector_icon(text.c_str());
    ASSERT_EQ(icon.paths.size(), 1u) << c.number;
    EXPECT_EQ(icon.paths[0].even_odd, c.even_odd) << c.number;
  }
}

// The reader stores path data unchecked; it is judged when the geometry is built, and one bad
// token refuses the whole path with a null result. Commands are upper case, each needs its own
// letter, and a figure has to start with M.
TEST(VectorIconReader, PathDataValidity) {
  struct Case {
    const char* data;
    bool valid;
    std::size_t figures = 0;
  } cases[] = {
      {"L 1 1", false},                        // line before move
      {"M 0 0 L 1 1 2 2", false},              // operands without a command
      {"M0,0L10,0L10,10z", true, 1},           // commas and no blanks
      {"M 0 0 L 1 1 M 5 5 L 6 6", true, 2},    // two figures
      {"m 0 0", false},                        // lower-case commands
      {"M 0 0 C 1 1, 2 2, 3 3", true, 1},
      {"M 0 0 L 1 1\r", false},                // a CR left by CRLF line ends
      {"", false},
      {"Z", false},                            // no figure
  };
  for (const Case& c : cases) {
    VectorPath p;
    p.data = c.data;
    orv_ui::GeometryRef g = build_path_geometry(p, false);
    EXPECT_EQ(g != nullptr, c.valid) << c.data;
    // A refused path has no geometry, so figures are counted for valid data only.
    if (g) {
      EXPECT_EQ(g->figures.size(), c.figures) << c.data;
    }
  }
}

// Every number is read as strtod and strtof read it in the C locale:
// hexadecimal digits, one sign at most, and out-of-range values as
// infinity or zero.
TEST(VectorIconReader, NumbersReadAsTheCLibraryReadsThem) {
  // In the first row both spellings mean 24: 0x18 is 16 + 8, and 0x1.8p4 is 1.5 x 16. A stroke
  // width that is no number, such as +-1, drops its whole path, whereas 1e-400 is a number too
  // small to hold and reads as 0, so that path stays. A negative width is kept as read.
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Header {
    const char* text;
    double width, height;
    std::size_t paths;
    double stroke_width = 0;
  } headers[] = {
      {"V 0x18 0x1.8p4", 24, 24, 0},
      {"V 1e400 24", kInf, 24, 0},
      {"V +-3 4", 0, 0, 0},  // no number, so neither is read
      {"V 1,5 2", 1, 0, 0},  // the C locale's decimal point only
      {"V 2 2\nP #FF000000 0 none 0x2\tM0 0", 2, 2, 1, 2},
      {"V 2 2\nP #FF000000 0 none +-1\tM0 0", 2, 2, 0},
      {"V 2 2\nP #FF000000 0 none 1e-400\tM0 0", 2, 2, 1, 0},
      {"V 2 2\nP #FF000000 0 none -1.5e+1 Round\tM0 0", 2, 2, 1, -15},
  };
  for (const Header& c : headers) {
    VectorIcon icon = parse_vector_icon(c.text);
    EXPECT_EQ(icon.width, c.width) << c.text;
    EXPECT_EQ(icon.height, c.height) << c.text;
    ASSERT_EQ(icon.paths.size(), c.paths) << c.text;
    if (c.paths) {
      EXPECT_EQ(icon.paths[0].width, c.stroke_width) << c.text;
    }
  }
  // Coordinates are floats, so the limits are lower than in the header: 1e39 is beyond the largest
  // float and becomes infinity, and 1e-50 becomes 0. In "M1-2" the minus sign ends the first
  // number and begins the second, with no blank needed.
  struct Data {
    const char* data;
    bool valid;
    float x = 0, y = 0;
  } data[] = {
      {"M 0x10 0X1p-1", true, 16, 0.5f},
      {"M 0x 1", false},  // "0" is read and "x" is no command
      {"M +-1 2", false},
      {"M 1e39 -1e39", true, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()},
      {"M 1e-50 .5e1", true, 0, 5},
      {"M infinity -inf", true, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()},
      {"M 1e+ 2", false},  // the number is 1 and "e" is no command
      {"M1-2", true, 1, -2},
  };
  for (const Data& c : data) {
    VectorPath p;
    p.data = c.data;
    orv_ui::GeometryRef g = build_path_geometry(p, false);
    ASSERT_EQ(g != nullptr, c.valid) << c.data;
    if (!g) continue;
    EXPECT_EQ(g->figures[0].start.x, c.x) << c.data;
    EXPECT_EQ(g->figures[0].start.y, c.y) << c.data;
  }
  // NaN compares unequal to itself, so this case can't go in the table above, whose EXPECT_EQ
  // would fail on the right answer.
  VectorPath nan;
  nan.data = "M nan(1) NaN";
  orv_ui::GeometryRef g = build_path_geometry(nan, false);
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(std::isnan(g->figures[0].start.x) && std::isnan(g->figures[0].start.y));
}

// Lines are split at \n alone, so the first path's data ends in "Z\r" and its geometry is refused.
// The last path has no line end after it and stays valid. Both are still counted as paths, because
// the reader doesn't check the data.
TEST(VectorIconReader, CrlfLinesLeaveOnlyTheLastPathValid) {
  std::string text = std::string("V 10 10\r\nP #FF000000 0 none 0\t") + kSquare + "\r\nP #FF000000 0 none 0\t" + kSquare;
  VectorIcon icon = parse_vector_icon(text.c_str());
  EXPECT_EQ(icon.width, 10);  // "%lf" stops before the CR
  ASSERT_EQ(icon.paths.size(), 2u);
  EXPECT_EQ(build_path_geometry(icon.paths[0], false), nullptr);
  EXPECT_NE(build_path_geometry(icon.paths[1], false), nullptr);
}

class VectorContent : public ShimTest {};

// Mode 1 replaces the colours with the tint but keeps each path's own transparency: the tint's
// alpha 0x80 times a path alpha of 0xFF stays 0x80, and times 0x80 it is 128 x 128 / 255, about
// 64, or 0x40.
TEST_F(VectorContent, TintScalesEachPathsAlphaAndThemeModeUsesSharedStyles) {
  std::string text = std::string("V 10 10\nP #FF112233 0 none 0\t") + kSquare + "\nP #80112233 0 #FF445566 1\t" + kSquare +
                     "\nP #FF000000 0 none 0\tL 1 1";
  auto viewbox = vector_icon_element(text.c_str(), 0, 0x80FF0000, 1);
  ASSERT_NE(viewbox, nullptr);
  Element* canvas = viewbox->child();
  ASSERT_EQ(canvas->children().size(), 2u);  // the invalid path is left out
  EXPECT_EQ(canvas->children()[0]->get_color(Prop::fill), orv_ui::Color::argb(0x80FF0000));
  EXPECT_EQ(canvas->children()[1]->get_color(Prop::fill), orv_ui::Color::argb(0x40FF0000));
  EXPECT_EQ(canvas->children()[1]->get_double(Prop::stroke_thickness), 1);

  // Mode 2 takes the colours from the theme. The path has a stroke and no fill, so the style must
  // hold one setter, and its value must be a theme key and not a fixed colour.
  auto themed = vector_icon_element("V 10 10\nP none 0 #FF000000 2 Round Round\tM 0 0 L 10 10", 2, 0, 2);
  ASSERT_NE(themed, nullptr);
  Element& path = *themed->child()->children()[0];
  EXPECT_EQ(path.get_brush(Prop::fill), nullptr);
  EXPECT_TRUE(std::holds_alternative<orv_ui::ThemeKey>(path.style()->setters[0].second));
  EXPECT_EQ(path.style()->setters.size(), 1u);
  EXPECT_EQ(path.get_enum<orv_ui::PenLineCap>(Prop::stroke_line_cap), orv_ui::PenLineCap::round);
  // The stretch argument 2 in the call arrives as Stretch::fill.
  EXPECT_EQ(themed->get_enum<orv_ui::Stretch>(Prop::stretch), orv_ui::Stretch::fill);
  // Cap and join names are case-sensitive: "round" draws flat ends.
  auto lower = vector_icon_element("V 10 10\nP none 0 #FF000000 2 round round\tM 0 0 L 10 10", 0, 0, 0);
  ASSERT_NE(lower, nullptr);
  EXPECT_EQ(lower->child()->children()[0]->get_enum<orv_ui::PenLineCap>(Prop::stroke_line_cap), orv_ui::PenLineCap::flat);
  EXPECT_EQ(lower->child()->children()[0]->get_enum<orv_ui::PenLineJoin>(Prop::stroke_line_join),
            orv_ui::PenLineJoin::miter);
  // Nothing to draw gives null, not an empty viewbox: first a viewport without paths, then a
  // viewport of width 0 with a valid path.
  EXPECT_EQ(vector_icon_element("V 24 24", 0, 0, 0), nullptr);
  EXPECT_EQ(vector_icon_element("V 0 24\nP #FF000000 0 none 0\tM0 0 L1 1", 0, 0, 0), nullptr);
}

class VectorContentPixels : public ShimWindowTest {};

// Descriptions shown in a 48 x 48 image element at scales 1 and 2, against
// the same drawing as SVG from an independent renderer: within 2/255 on
// average over every channel of every pixel.
TEST_F(VectorContentPixels, MatchTheirSvgReferenceAtEachScale) {
  // The reference pictures come from an external program, so a machine without it skips the test
  // and does not fail it.
  if (std::system("command -v rsvg-convert >/dev/null") != 0) GTEST_SKIP() << "rsvg-convert is not installed";
  constexpr int kSide = 48;
  // Each scene holds the drawing twice, as a description and as SVG, and the two must be changed
  // together. The SVG opacities are the alpha bytes divided by 255: 0x80 is 128 / 255 = 0.502, and
  // 0xE4 is 228 / 255 = 0.894.
  struct Scene {
    const char* name;
    const char* description;
    int32_t stretch;
    uint32_t tint;
    int32_t mode;
    const char* view_box;
    const char* svg;
  } scenes[] = {
      {"holes and a round stroke",
       "V 24 24\nP #FF000000 1 none 0\tM 2 2 L 22 2 L 22 22 L 2 22 Z M 8 8 L 16 8 L 16 16 L 8 16 Z\n"
       "P none 0 #80FF0000 2 Round Round\tM 4 20 C 8 4, 16 4, 20 20",
       0, 0, 0, "0 0 24 24",
       R"svg(<path fill-rule="evenodd" d="M 2 2 L 22 2 L 22 22 L 2 22 Z M 8 8 L 16 8 L 16 16 L 8 16 Z"/>)svg"
       R"svg(<path fill="none" stroke="#FF0000" stroke-opacity="0.502" stroke-width="2" stroke-linecap="round")svg"
       R"svg( stroke-linejoin="round" d="M 4 20 C 8 4 16 4 20 20"/>)svg"},
      {"filled and stroked, square caps and bevels",
       "V 24 24\nP #FF2060C0 0 #FF000000 3 Square Bevel\tM 4 6 L 20 6 L 12 20",
       0, 0, 0, "0 0 24 24",
       R"svg(<path fill="#2060C0" stroke="#000000" stroke-width="3" stroke-linecap="square" stroke-linejoin="bevel")svg"
       R"svg( d="M 4 6 L 20 6 L 12 20"/>)svg"},
      {"mitred joins, flat ends",
       "V 24 24\nP none 0 #FF000000 2 Flat\tM 4 4 L 20 12 L 4 20",
       0, 0, 0, "0 0 24 24",
       R"svg(<path fill="none" stroke="#000000" stroke-width="2" stroke-miterlimit="10" d="M 4 4 L 20 12 L 4 20"/>)svg"},
      {"wide viewport, fitted and centred", "V 32 16\nP #FF2060C0 0 none 0\tM 0 0 L 32 0 L 32 16 Z", 0, 0, 0,
       "0 0 32 16", R"svg(<path fill="#2060C0" d="M 0 0 L 32 0 L 32 16 Z"/>)svg"},
      {"tinted", "V 24 24\nP #80000000 0 none 0\tM 4 4 L 20 4 L 20 20 L 4 20 Z", 0, 0xFF00A000, 1, "0 0 24 24",
       R"svg(<path fill="#00A000" fill-opacity="0.502" d="M 4 4 L 20 4 L 20 20 L 4 20 Z"/>)svg"},
      // The light theme's primary text colour, 0xE4000000, for the fill and the stroke alike.
      {"themed", "V 24 24\nP #FFFF0000 0 #FF00FF00 2\tM 4 4 L 20 4 L 20 20 L 4 20 Z", 0, 0xFF0000FF, 2, "0 0 24 24",
       R"svg(<path fill="#000000" fill-opacity="0.894" d="M 4 4 L 20 4 L 20 20 L 4 20 Z"/>)svg"
       R"svg(<path fill="none" stroke="#000000" stroke-opacity="0.894" stroke-width="2" d="M 4 4 L 20 4 L 20 20 L 4 20 Z"/>)svg"},
  };
  // One pair of files in this folder is overwritten by each scene in turn.
  const orv::testing::TempFolder folder("orv-vector-reference");
  for (double scale : {1.0, 2.0}) {
    orv_ui::test_control::move_to_scale(window(), scale);
    settle();
    // The element keeps its size of 48 units, while the snapshot is read in pixels: 48 a side at
    // scale 1 and 96 at scale 2. The reference is rendered at the same pixel size.
    const int side = int(kSide * scale);
    for (const Scene& scene : scenes) {
      ElementHandle* image = orv_xaml_vector_icon_new(scene.description, scene.stretch, scene.tint, scene.mode);
      ASSERT_NE(image, nullptr) << scene.name;
      Element* e = element_of(image);
      e->set(Prop::width, double(kSide));
      e->set(Prop::height, double(kSide));
      orv_xaml_add_child(root, image);
      // Layout and drawing have to finish before the snapshot. The icon is then removed and
      // destroyed at once, so the next scene starts from an empty page.
      settle();
      const orv_ui::Bitmap shot = window().snapshot();
      orv_xaml_remove_child(root, image);
      orv_xaml_destroy_element(image);
      // The page behind the icon, from a corner the icon never reaches.
      const std::uint8_t* page = shot.pixel(side + 4, side + 4);
      char background[16];
      // Pixels are stored blue, green, red, so the bytes are taken in reverse to write #RRGGBB.
      std::snprintf(background, sizeof background, "#%02X%02X%02X", page[2], page[1], page[0]);

      const std::string svg_path = (folder.path() / "icon.svg").string(), png_path = (folder.path() / "icon.png").string();
      // The rectangle in the page's colour gives translucent paths the same backdrop as in the
      // window. The inner svg element fits and centres its view box as stretch 0 does: 32 x 16
      // scales by 1.5 to 48 x 24, leaving 12 units above and below. The stream is a temporary, so
      // the file is closed, and fully written, by the end of this statement, before the converter
      // reads it.
      std::ofstream(svg_path) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48">)"
                              << R"(<rect width="48" height="48" fill=")" << background << R"("/>)"
                              << R"(<svg width="48" height="48" viewBox=")" << scene.view_box << R"(">)" << scene.svg
                              << "</svg></svg>";
      const std::string command = "rsvg-convert -w " + std::to_string(side) + " -h " + std::to_string(side) + " -o " +
                                  png_path + " " + svg_path;
      // Stopping on a failed conversion matters, since the picture of the previous scene may still
      // lie under the same name and would be compared instead.
      ASSERT_EQ(std::system(command.c_str()), 0) << scene.name;
      const auto reference = orv_ui::read_png_file(png_path);
      ASSERT_TRUE(reference) << scene.name;
      // The total adds up the differences of all four channels. The second count guards against an
      // empty comparison: if little or nothing were drawn, the average could stay low on a mostly
      // plain page.
      long long total = 0, drawn = 0;
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
          for (int c = 0; c < 4; ++c) total += std::abs(int(shot.pixel(x, y)[c]) - int(reference->pixel(x, y)[c]));
          // Byte 1 is green. A pixel counts as drawn when its green differs from the page's by
          // more than 8, which ignores small rounding differences.
          drawn += std::abs(int(shot.pixel(x, y)[1]) - int(page[1])) > 8;
        }
      // At scale 1 there are 48 x 48 x 4 = 9216 channel values, so the differences may add up to
      // 18432. This leaves room for edge smoothing that differs between the two renderers.
      EXPECT_LE(double(total) / (side * side * 4), 2.0) << scene.name << " at scale " << scale;
      EXPECT_GT(drawn, 0) << scene.name << " at scale " << scale;
    }
  }
}

TEST(CombinedIconGeometry, UnitesFillsWithWidenedStrokes) {
  // A 10 x 10 square and a 2-unit stroke across it that runs 5 units past
  // its right side: union area 100 + 5 x 2.
  VectorIcon icon = parse_vector_icon(
      "V 20 20\nP #FF000000 0 none 0\tM 0 0 L 10 0 L 10 10 L 0 10 Z\nP none 0 #FF000000 2\tM 0 5 L 15 5");
  auto g = combine_icon_geometry(icon);
  ASSERT_TRUE(g);
  // The widened stroke covers 15 x 2 = 30, of which 20 lies inside the square and must not count
  // twice. With no cap named the ends are flat; square ends would add area beyond x = 15.
  EXPECT_NEAR(orv_ui::filled_area(*g, 0.01), 110, 0.1);
  // A stroke of width 0 is left out; an invalid drawn path spoils the whole.
  EXPECT_NEAR(orv_ui::filled_area(*combine_icon_geometry(parse_vector_icon(
                                      "V 20 20\nP #FF000000 0 none 0\tM 0 0 L 10 0 L 10 10 L 0 10 Z\n"
                                      "P none 0 #FF000000 0\tM 0 5 L 15 5")),
                                  0.01),
              100, 0.1);
  // The second path starts with a line and no move. The first one is valid, yet the result is
  // empty: no partial shape is returned.
  EXPECT_FALSE(combine_icon_geometry(parse_vector_icon("V 20 20\nP #FF000000 0 none 0\tM 0 0 L 10 0 L 10 10 Z\n"
                                                       "P #FF000000 0 none 0\tL 1 1")));
  // Even-odd holes stay holes.
  EXPECT_NEAR(orv_ui::filled_area(*combine_icon_geometry(parse_vector_icon(
                                      "V 10 10\nP #FF000000 1 none 0\tM 0 0 L 10 0 L 10 10 L 0 10 Z "
                                      "M 2 2 L 8 2 L 8 8 L 2 8 Z")),
                                  0.01),
              64, 0.1);
}

// Curves across the coordinate range take 1024 points each, so a file of
// many paths of them took minutes: the paths share one budget, and an icon
// of three paths of rings that each spend it ends with the points of one.
TEST(CombinedIconGeometry, AllPathsShareOneCurveBudget) {
  std::string text = "V 24 24";
  // The copies sit 300 million units apart and their rings reach 100 million either side of the
  // centre, so they never overlap and the union can't merge points of different copies.
  for (int copy = 0; copy < 3; ++copy) {
    text += "\nP #FF000000 1 none 0\t";
    // A hundred rings share one centre, each made of two curves. The even-odd flag keeps every
    // ring as an edge; under the non-zero rule, rings wound the same way would vanish inside the
    // largest.
    for (int i = 1; i <= 100; ++i) {
      // The arithmetic needs 64 bits: for the last ring r * 133 is 13.3 thousand million before
      // the division.
      const long long r = i * 1000000LL, k = r * 133 / 100, x = copy * 300000000LL;
      text += fmt::format("M {} 0 C {} {} {} {} {} 0 C {} {} {} {} {} 0 Z ", x + r, x + r, k, x - r, k, x - r,
                          x - r, -k, x + r, -k, x + r);
    }
  }
  const auto area = combine_icon_geometry(parse_vector_icon(text.c_str()));
  ASSERT_TRUE(area);
  std::size_t points = 0;
  // A figure's start point is not among its segments, hence the one added for each.
  for (const orv_ui::PathFigure& f : area->figures) points += f.segments.size() + 1;
  // Without a limit one path would give 200 curves x 1024 = 204800 points, and three paths 614400.
  // The lower bound shows that the budget is really used, the upper one that it isn't granted to
  // each path anew.
  EXPECT_GT(points, 60000u);
  EXPECT_LT(points, 70000u);
}

TEST_F(VectorContent, PathIconsScaleTheLongerSideToTheSize) {
  ElementHandle* icon = path_icon_from_description("V 24 12\nP #FF000000 0 none 0\tM 0 0 L 24 0 L 24 12 Z", 0xFF00FF00, 1, 16);
  ASSERT_NE(icon, nullptr);
  auto g = std::get<orv_ui::GeometryRef>(element_of(icon)->get(Prop::data));
  // The longer side, 24, is brought to 16, and both axes use that factor so the shape keeps its
  // proportions: the height of 12 becomes 8.
  EXPECT_DOUBLE_EQ(g->transform.xx, 16.0 / 24);
  EXPECT_DOUBLE_EQ(g->transform.yy, 16.0 / 24);
  EXPECT_EQ(element_of(icon)->get_color(Prop::foreground), orv_ui::Color::argb(0xFF00FF00));
  // A viewport of width 0 gives null even though the other side and the path are valid.
  EXPECT_EQ(path_icon_from_description("V 0 12\nP #FF000000 0 none 0\tM 0 0 L 1 1", 0, 0, 16), nullptr);
  orv_xaml_destroy_element(icon);
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
