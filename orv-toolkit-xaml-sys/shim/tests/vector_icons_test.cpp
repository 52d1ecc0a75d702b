// Vector icon descriptions: the reader, the outline data, the viewbox route,
// the combined geometry and the path icons built from it.

#include <gtest/gtest.h>

#include "item_icons.hpp"
#include "orv/ui/geometry_ops.hpp"
#include "shim_fixture.hpp"
#include "vector_icons.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using orv_ui::Element;
using orv_ui::Kind;
using orv_ui::Prop;

constexpr const char* kSquare = "M 0 0 L 10 0 L 10 10 L 0 10 Z";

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
    VectorIcon icon = parse_vector_icon(c.text.empty() ? nullptr : c.text.c_str());
    EXPECT_EQ(icon.width, c.width) << c.name;
    EXPECT_EQ(icon.height, c.height) << c.name;
    ASSERT_EQ(icon.paths.size(), c.paths) << c.name;
    if (c.paths == 0) continue;
    EXPECT_EQ(icon.paths[0].fill, c.fill) << c.name;
    EXPECT_EQ(icon.paths[0].stroke, c.stroke) << c.name;
    EXPECT_EQ(icon.paths[0].cap, c.cap) << c.name;
    EXPECT_EQ(icon.paths[0].join, c.join) << c.name;
  }
}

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
    if (g) {
      EXPECT_EQ(g->figures.size(), c.figures) << c.data;
    }
  }
}

TEST(VectorIconReader, CrlfLinesLeaveOnlyTheLastPathValid) {
  std::string text = std::string("V 10 10\r\nP #FF000000 0 none 0\t") + kSquare + "\r\nP #FF000000 0 none 0\t" + kSquare;
  VectorIcon icon = parse_vector_icon(text.c_str());
  EXPECT_EQ(icon.width, 10);  // "%lf" stops before the CR
  ASSERT_EQ(icon.paths.size(), 2u);
  EXPECT_EQ(build_path_geometry(icon.paths[0], false), nullptr);
  EXPECT_NE(build_path_geometry(icon.paths[1], false), nullptr);
}

class VectorContent : public ShimTest {};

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

  auto themed = vector_icon_element("V 10 10\nP none 0 #FF000000 2 Round Round\tM 0 0 L 10 10", 2, 0, 2);
  ASSERT_NE(themed, nullptr);
  Element& path = *themed->child()->children()[0];
  EXPECT_EQ(path.get_brush(Prop::fill), nullptr);
  EXPECT_TRUE(std::holds_alternative<orv_ui::ThemeKey>(path.style()->setters[0].second));
  EXPECT_EQ(path.style()->setters.size(), 1u);
  EXPECT_EQ(path.get_enum<orv_ui::PenLineCap>(Prop::stroke_line_cap), orv_ui::PenLineCap::round);
  EXPECT_EQ(themed->get_enum<orv_ui::Stretch>(Prop::stretch), orv_ui::Stretch::fill);
  // Cap and join names are case-sensitive: "round" draws flat ends.
  auto lower = vector_icon_element("V 10 10\nP none 0 #FF000000 2 round round\tM 0 0 L 10 10", 0, 0, 0);
  ASSERT_NE(lower, nullptr);
  EXPECT_EQ(lower->child()->children()[0]->get_enum<orv_ui::PenLineCap>(Prop::stroke_line_cap), orv_ui::PenLineCap::flat);
  EXPECT_EQ(lower->child()->children()[0]->get_enum<orv_ui::PenLineJoin>(Prop::stroke_line_join),
            orv_ui::PenLineJoin::miter);
  EXPECT_EQ(vector_icon_element("V 24 24", 0, 0, 0), nullptr);
  EXPECT_EQ(vector_icon_element("V 0 24\nP #FF000000 0 none 0\tM0 0 L1 1", 0, 0, 0), nullptr);
}

TEST(CombinedIconGeometry, UnitesFillsWithWidenedStrokes) {
  // A 10 x 10 square and a 2-unit stroke across it that runs 5 units past
  // its right side: union area 100 + 5 x 2.
  VectorIcon icon = parse_vector_icon(
      "V 20 20\nP #FF000000 0 none 0\tM 0 0 L 10 0 L 10 10 L 0 10 Z\nP none 0 #FF000000 2\tM 0 5 L 15 5");
  auto g = combine_icon_geometry(icon);
  ASSERT_TRUE(g);
  EXPECT_NEAR(orv_ui::filled_area(*g, 0.01), 110, 0.1);
  // A stroke of width 0 is left out; an invalid drawn path spoils the whole.
  EXPECT_NEAR(orv_ui::filled_area(*combine_icon_geometry(parse_vector_icon(
                                      "V 20 20\nP #FF000000 0 none 0\tM 0 0 L 10 0 L 10 10 L 0 10 Z\n"
                                      "P none 0 #FF000000 0\tM 0 5 L 15 5")),
                                  0.01),
              100, 0.1);
  EXPECT_FALSE(combine_icon_geometry(parse_vector_icon("V 20 20\nP #FF000000 0 none 0\tM 0 0 L 10 0 L 10 10 Z\n"
                                                       "P #FF000000 0 none 0\tL 1 1")));
  // Even-odd holes stay holes.
  EXPECT_NEAR(orv_ui::filled_area(*combine_icon_geometry(parse_vector_icon(
                                      "V 10 10\nP #FF000000 1 none 0\tM 0 0 L 10 0 L 10 10 L 0 10 Z "
                                      "M 2 2 L 8 2 L 8 8 L 2 8 Z")),
                                  0.01),
              64, 0.1);
}

TEST_F(VectorContent, PathIconsScaleTheLongerSideToTheSize) {
  ElementHandle* icon = path_icon_from_description("V 24 12\nP #FF000000 0 none 0\tM 0 0 L 24 0 L 24 12 Z", 0xFF00FF00, 1, 16);
  ASSERT_NE(icon, nullptr);
  auto g = std::get<orv_ui::GeometryRef>(element_of(icon)->get(Prop::data));
  EXPECT_DOUBLE_EQ(g->transform.xx, 16.0 / 24);
  EXPECT_DOUBLE_EQ(g->transform.yy, 16.0 / 24);
  EXPECT_EQ(element_of(icon)->get_color(Prop::foreground), orv_ui::Color::argb(0xFF00FF00));
  EXPECT_EQ(path_icon_from_description("V 0 12\nP #FF000000 0 none 0\tM 0 0 L 1 1", 0, 0, 16), nullptr);
  orv_xaml_destroy_element(icon);
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
