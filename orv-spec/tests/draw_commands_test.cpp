/*
 * Pins the lowering of drawing items to exact records and texts, and tests the coordinate, key and
 * bounds helpers beside it. Most tests build a short list, lower it, cut the flat doubles into
 * records of kCommandFields and compare them with literals, so every unused field must be zero.
 * Texts are compared separately and in order, because the records don't point at them. The fixture
 * holds a theme environment, which keeps the colours in the literals stable; some tests switch it
 * partway to show when a theme colour is resolved.
 */
#include "orv/spec/drawing/draw_commands.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "theme_env.hpp"

namespace {

using namespace orv_spec;
using Record = std::array<double, kCommandFields>;

// Cuts the flat list into arrays that gtest can compare and print. The count is checked to be a
// multiple of the record size, but the test goes on if it isn't. Records compare with ==, so an
// expected not-a-number would never match.
std::vector<Record> records(const DrawCommands& out) {
  EXPECT_EQ(out.commands.size() % kCommandFields, 0u);
  std::vector<Record> result(out.record_count());
  for (std::size_t i = 0; i < result.size(); ++i) {
    std::memcpy(result[i].data(), out.commands.data() + i * kCommandFields, sizeof(Record));
  }
  return result;
}

// Copies the items into a named vector that stays alive for the whole call.
DrawCommands lower(std::initializer_list<DrawItem> items) {
  std::vector<DrawItem> list(items);
  return lower_draw_commands(list);
}

// 0xFFFFFFFF, opaque white. It is also the colour a shape command carries when its paint is a
// gradient.
constexpr double kWhite = 4294967295.0;

class DrawCommandsTest : public ::testing::Test {
  ThemeEnv env_;  // light palette, whatever the caller's ORV_THEME says
};

TEST_F(DrawCommandsTest, MixedListLowersToGoldenRecordsAndTexts) {
  Shape::Path path{{PathElement::move_to(0, 0), PathElement::line_to(10.5, 0),
                    PathElement::quad_to(1, 2, 3, 4), PathElement::cubic_to(5, 6, 7, 8, 9, 10),
                    PathElement::close()},
                   true};
  // The dashes and the round cap both differ from the defaults, so this stroke needs a style
  // record.
  StrokeStyle dashed{.dashes = {4, 2.5}, .width = 2, .cap = LineCap::Round};
  // Five offsets, one more than a record holds, so the list spills into a second one.
  std::vector<Point> five = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {-9.5, 10}};
  DrawCommands out = lower({
      DrawItem::Fill{Shape::Rect{10, 20, 30, 40},
                     LinearGradient{{{0, Rgba{1, 0, 0, 1}},
                                     {0.5, ColorRef::role(ThemeRole::Accent)},
                                     {1, LightDark{{0, 1, 0, 1}, {0, 0, 1, 1}}}},
                                    {0, 0},
                                    {1, 1}}},
      DrawItem::Stroke{path, dashed, Rgba{0, 0, 0, 0.5}},
      DrawItem::Text{.text = "Hello",
                     .family = "Noto\x1FSans\x1E",
                     .italic = true,
                     .weight = 6,
                     .x = 5,
                     .y = 6,
                     .size = 12,
                     .color = {1, 1, 1, 1},
                     .horizontal = HorizontalAlign::Center,
                     .vertical = VerticalAlign::Baseline},
      DrawItem::Instanced{Shape::Ellipse{0, 0, 4, 4}, five, std::nullopt,
                          ColorRef::role(ThemeRole::Critical)},
      DrawItem::Save{},
      DrawItem::Clip{Shape::Line{10, 5, 2, 9}},
      DrawItem::Clip{Shape::Polygon{{{0, 0}, {10, 0}, {5, 8.25}}}},
      DrawItem::Clip{Shape::RoundedRect{3, 1, 2, 30, 40}},
      DrawItem::Transform{{2, 0, 0, 2, 5, -5}},
      DrawItem::Shadow{DrawItem::ShadowSpec{Rgba{0, 0, 0, 0.5}, -3, 1, 2}},
      DrawItem::Blend{3},
      DrawItem::Image{orv_geometry::Rect{1, 2, 3, 4}, 42, {0, 0, 64, 32}, 0.75},
      DrawItem::Shadow{},
      DrawItem::Restore{},
  });

  // Literal hashes, not calls to geometry_key, so a change in the hashing shows up here.
  const double path_key = 2520662154635185;
  const double polygon_key = 578540274076227;
  // Some inputs appear in another order or form. A rounded rectangle is built with its radius
  // first, but its record puts that after the box. The shadow's blur of -3 becomes 0. The line
  // clip from (10, 5) to (2, 9) becomes the box 2, 5, 8, 4. Alpha 0.5 gives 2130706432, which is
  // 127 in the top byte. The image's source rectangle comes before the image.
  const std::vector<Record> expected = {
      {14, 0, 0, 1, 1, 3, 0, 0, 0},
      {0, 10, 20, 30, 40, 0, 0, 0, kWhite},
      {18, 1, 0, 10, 0, 2, 0, 0, 0},
      {16, path_key, 0, 0, 0, 0, 1, 2, 2130706432},
      {19, 700, 1, 0, 0, 0, 0, 0, 0},
      {7, 5, 6, 0, 0, 12, 6, 0, kWhite},
      {20, 5, 0, 0, 0, 0, 0, 0, 0},
      {21, 1, 2, 3, 4, 5, 6, 7, 8},
      {21, -9.5, 10, 0, 0, 0, 0, 0, 0},
      {3, 0, 0, 4, 4, 0, 0, 0, 4294916912},
      {8, 0, 0, 0, 0, 0, 0, 0, 0},
      {17, 2, 5, 8, 4, 0, 0, 0, 0},
      {17, polygon_key, 0, 0, 0, 0, 4, 0, 0},
      {17, 1, 2, 30, 40, 3, 1, 0, 0},
      {10, 2, 0, 0, 2, 5, -5, 0, 0},
      {24, 1, 2, 0, 0, 0, 0, 0, 2130706432},
      {25, 3, 0, 0, 0, 0, 0, 0, 0},
      {23, 1, 2, 3, 4, 0, 0, 0, 0},
      {22, 0, 0, 64, 32, 42, 0.75, 0, 0},
      {24, 0, 0, 0, 0, 0, 0, 0, 0},
      {9, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  EXPECT_EQ(records(out), expected);
  // One text for each record that needs one, in record order: stops, dashes, path, family, text,
  // polygon. The stop with a light and a dark colour shows its light one. The control characters
  // in the family have become spaces, including the one at the end.
  EXPECT_THAT(out.strings, ::testing::ElementsAre("0,ffff0000 0.5,ff0a66ff 1,ff00ff00", "4 2.5",
                                                  "M 0 0 L 10.5 0 Q 1 2 3 4 C 5 6 7 8 9 10 Z",
                                                  "Noto Sans ", "Hello", "0,0 10,0 5,8.25"));
}

TEST_F(DrawCommandsTest, RecordsAreSeventyTwoLittleEndianBytes) {
  DrawCommands out = lower({DrawItem::Blend{7}});
  // Must stop the test on failure, as the copy below reads nine doubles of eight bytes.
  ASSERT_EQ(out.commands.size(), 9u);
  unsigned char bytes[72];
  std::memcpy(bytes, out.commands.data(), sizeof bytes);
  // 25.0 is 0x4039000000000000; the low byte comes first in memory.
  const unsigned char opcode[8] = {0, 0, 0, 0, 0, 0, 0x39, 0x40};
  EXPECT_EQ(std::memcmp(bytes, opcode, 8), 0);
}

TEST_F(DrawCommandsTest, EveryShapeHasItsFillAndStrokeCommand) {
  struct Case {
    Shape shape;
    Record fill;
    Record stroke;
  };
  const double empty_path_key = 5451106710470571;
  // Arcs and rounded rectangles list their angles or radius before the box. Arcs and lines share
  // one opcode between fill and stroke, so only the width of 0 or 1.5 differs. Polygons are
  // covered by other tests.
  const std::vector<Case> cases = {
      {Shape::Rect{1, 2, 3, 4}, {0, 1, 2, 3, 4, 0, 0, 0, kWhite}, {1, 1, 2, 3, 4, 0, 0, 1.5, kWhite}},
      {Shape::RoundedRect{5, 1, 2, 3, 4}, {2, 1, 2, 3, 4, 5, 0, 0, kWhite}, {13, 1, 2, 3, 4, 5, 0, 1.5, kWhite}},
      {Shape::Ellipse{1, 2, 3, 4}, {3, 1, 2, 3, 4, 0, 0, 0, kWhite}, {4, 1, 2, 3, 4, 0, 0, 1.5, kWhite}},
      {Shape::Arc{90, -45, 1, 2, 3, 4}, {5, 1, 2, 3, 4, 90, -45, 0, kWhite}, {5, 1, 2, 3, 4, 90, -45, 1.5, kWhite}},
      {Shape::Line{1, 2, 3, 4}, {6, 1, 2, 3, 4, 0, 0, 0, kWhite}, {6, 1, 2, 3, 4, 0, 0, 1.5, kWhite}},
      {Shape::Path{}, {15, empty_path_key, 0, 0, 0, 0, 0, 0, kWhite}, {16, empty_path_key, 0, 0, 0, 0, 0, 1.5, kWhite}},
  };
  for (const auto& [shape, fill, stroke] : cases) {
    // A width alone is no reason for a style record, so each pair lowers to exactly two records.
    DrawCommands out = lower({DrawItem::Fill{shape, Rgba{1, 1, 1, 1}},
                              DrawItem::Stroke{shape, StrokeStyle{.width = 1.5}, Rgba{1, 1, 1, 1}}});
    // The variant index tells which shape failed.
    EXPECT_EQ(records(out), (std::vector<Record>{fill, stroke})) << shape.value.index();
  }
  // Even a path without elements adds its text, or later texts would be matched to the wrong
  // records.
  DrawCommands path = lower({DrawItem::Fill{Shape::Path{}, Rgba{}}});
  EXPECT_THAT(path.strings, ::testing::ElementsAre(""));
}

TEST_F(DrawCommandsTest, DefaultStrokeStyleNeedsNoRecord) {
  DrawCommands plain = lower({DrawItem::Stroke{Shape::Rect{}, StrokeStyle{}, Rgba{}}});
  EXPECT_EQ(plain.record_count(), 1u);
  EXPECT_TRUE(plain.strings.empty());

  // One changed value is enough for the record, and the empty dash list still adds an empty text.
  DrawCommands miter = lower({DrawItem::Stroke{Shape::Rect{}, StrokeStyle{.miter_limit = 4}, Rgba{}}});
  ASSERT_EQ(miter.record_count(), 2u);
  EXPECT_EQ(records(miter)[0], (Record{18, 0, 0, 4, 0, 0, 0, 0, 0}));
  EXPECT_THAT(miter.strings, ::testing::ElementsAre(""));

  // The fields are cap, join, miter limit, dash offset and dash count. 1e21 must be spelled out
  // without an exponent.
  DrawCommands bevel = lower({DrawItem::Stroke{
      Shape::Rect{}, StrokeStyle{.dashes = {0.1, 1e21}, .dash_offset = 3, .join = LineJoin::Bevel}, Rgba{}}});
  EXPECT_EQ(records(bevel)[0], (Record{18, 0, 2, 10, 3, 2, 0, 0, 0}));
  EXPECT_THAT(bevel.strings, ::testing::ElementsAre("0.1 1000000000000000000000"));
}

TEST_F(DrawCommandsTest, TextNeedsAFontRecordOnlyWhenStyled) {
  // A size and a colour don't count as styling. The colour is opaque black, 0xFF000000.
  DrawCommands plain = lower({DrawItem::Text{.text = "a", .size = 10, .color = {0, 0, 0, 1}}});
  EXPECT_EQ(records(plain), (std::vector<Record>{{7, 0, 0, 0, 0, 10, 0, 0, 4278190080}}));
  EXPECT_THAT(plain.strings, ::testing::ElementsAre("a"));

  // The weight field is 0 for unset, and the missing family is sent as an empty text ahead of the
  // drawn one. Left (0) and bottom (3) pack into 0 * 4 + 3 = 3.
  DrawCommands italic = lower({DrawItem::Text{.text = "b", .italic = true, .size = 10,
                                              .vertical = VerticalAlign::Bottom}});
  EXPECT_EQ(records(italic)[0], (Record{19, 0, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(records(italic)[1][6], 3);
  EXPECT_THAT(italic.strings, ::testing::ElementsAre("", "b"));

  // Weight 0 is a real weight, sent as 100, and must not be taken for unset.
  DrawCommands weighted = lower({DrawItem::Text{.text = "c", .weight = 0}});
  EXPECT_EQ(records(weighted)[0], (Record{19, 100, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(DrawCommandsTest, InstancesTravelFourToARecord) {
  // With no offsets nothing is drawn, so the gradient's record must be left out as well.
  EXPECT_EQ(lower({DrawItem::Instanced{Shape::Rect{}, {}, std::nullopt,
                                       LinearGradient{{{0, Rgba{}}, {1, Rgba{}}}, {}, {1, 0}}}})
                .record_count(),
            0u);

  // Exactly one full record, which must not be followed by an empty one.
  std::vector<Point> four = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
  DrawCommands stroked = lower({DrawItem::Instanced{
      Shape::Line{0, 0, 1, 1}, four, StrokeStyle{.width = 3, .cap = LineCap::Square},
      RadialGradient{{{0, Rgba{1, 1, 1, 1}}}, {0.5, 0.5}, 0.25}}});
  // The order matters: gradient, count, offsets, stroke style, shape. The style is there because
  // of the square cap.
  EXPECT_EQ(records(stroked), (std::vector<Record>{
                                  {14, 0.5, 0.5, 0.25, 0, 1, 1, 0, 0},
                                  {20, 4, 0, 0, 0, 0, 0, 0, 0},
                                  {21, 1, 1, 2, 2, 3, 3, 4, 4},
                                  {18, 2, 0, 10, 0, 0, 0, 0, 0},
                                  {6, 0, 0, 1, 1, 0, 0, 3, kWhite},
                              }));
  // The second text is the empty dash list of that style.
  EXPECT_THAT(stroked.strings, ::testing::ElementsAre("0,ffffffff", ""));
}

TEST_F(DrawCommandsTest, ClipsOfEveryShape) {
  Shape::Path path{{PathElement::move_to(1, 1), PathElement::line_to(2, 0.25)}, false};
  // The angles of the arc are dropped, so it lowers to the same record as the rectangle. Of these
  // four, only the path adds a text.
  DrawCommands out = lower({DrawItem::Clip{Shape::Rect{1, 2, 3, 4}}, DrawItem::Clip{Shape::Ellipse{1, 2, 3, 4}},
                            DrawItem::Clip{Shape::Arc{0, 90, 1, 2, 3, 4}}, DrawItem::Clip{path}});
  EXPECT_EQ(records(out), (std::vector<Record>{
                              {17, 1, 2, 3, 4, 0, 0, 0, 0},
                              {17, 1, 2, 3, 4, 0, 2, 0, 0},
                              {17, 1, 2, 3, 4, 0, 0, 0, 0},
                              {17, geometry_key(path), 0, 0, 0, 0, 3, 0, 0},
                          }));
  EXPECT_THAT(out.strings, ::testing::ElementsAre("M 1 1 L 2 0.25"));
}

TEST_F(DrawCommandsTest, ShadowBlurIsNeverNegativeOrNaN) {
  // The blur comes first after the colour, then the two offsets. Alpha 0.5 replaces the accent's
  // own and truncates to 0x7F.
  DrawCommands out = lower({DrawItem::Shadow{DrawItem::ShadowSpec{ColorRef::role(ThemeRole::Accent, 0.5),
                                                                  std::nan(""), 0, 0}},
                            DrawItem::Shadow{DrawItem::ShadowSpec{Rgba{}, 4, 0, 0}}});
  EXPECT_EQ(records(out)[0], (Record{24, 0, 0, 0, 0, 0, 0, 0, 0x7F0A66FF}));
  // A normal blur passes through unchanged in the third argument field.
  EXPECT_EQ(records(out)[1][3], 4);
}

TEST_F(DrawCommandsTest, EmptyListGivesNothing) {
  DrawCommands out = lower_draw_commands({});
  EXPECT_TRUE(out.commands.empty());
  EXPECT_TRUE(out.strings.empty());
}

TEST_F(DrawCommandsTest, ColoursFollowThePaletteOfEachLowering) {
  // A plain vector keeps the role itself, so lowering the same items twice can give two colours.
  std::vector<DrawItem> items = {DrawItem::Fill{Shape::Rect{}, ColorRef::role(ThemeRole::Background)}};
  EXPECT_EQ(records(lower_draw_commands(items))[0][8], 4294967295.0);
  ThemeEnv::set("dark");
  EXPECT_EQ(records(lower_draw_commands(items))[0][8], double(0xFF1E1E20));
}

TEST_F(DrawCommandsTest, DrawListResolvesThemePaintsWhenPushed) {
  // Unlike the plain vector above, this list fixes theme colours on push. Each item keeps the
  // palette of that moment, whatever the theme is later.
  DrawList list;
  list.push(DrawItem::Fill{Shape::Rect{}, ColorRef::role(ThemeRole::Accent)});
  list.push(DrawItem::Stroke{Shape::Rect{}, {}, LinearGradient{{{0, ColorRef::role(ThemeRole::Link)}}, {}, {}}});
  // Switched between pushes, so the first two items must hold light colours and the third a dark
  // one.
  ThemeEnv::set("dark");
  list.push(DrawItem::Instanced{Shape::Rect{}, {{0, 0}}, std::nullopt, ColorRef::role(ThemeRole::Accent)});

  const auto& fill = std::get<DrawItem::Fill>(list.items()[0].value);
  EXPECT_EQ(fill.paint, Paint(light_palette()[ThemeRole::Accent]));
  const auto& stroke = std::get<DrawItem::Stroke>(list.items()[1].value);
  // The gradient's stops have to be resolved too, not only solid paints.
  EXPECT_FALSE(stroke.paint.uses_theme());
  const auto& instanced = std::get<DrawItem::Instanced>(list.items()[2].value);
  EXPECT_EQ(instanced.paint, Paint(dark_palette()[ThemeRole::Accent]));
  // Lowered under the dark palette, the first item keeps the light accent.
  EXPECT_EQ(records(lower_draw_commands(list.items()))[0][8], double(0xFF0A66FF));
}

TEST(FormatCoordinate, RoundsToMillionthsAndDropsTrailingZeros) {
  struct Case {
    double value;
    const char* text;
  };
  // Halves go away from zero on both sides, and a small negative that rounds to zero loses its
  // sign. 9e9 is past the range of the millionths form but must read just like the values below
  // it.
  const Case cases[] = {
      {0.25, "0.25"},        {3, "3"},
      {-1.5, "-1.5"},        {0.0000004, "0"},
      {-0.0000004, "0"},     {2.0000005, "2.000001"},
      {-2.0000005, "-2.000001"}, {0.000001, "0.000001"},
      {-0.0, "0"},           {123456789.123456, "123456789.123456"},
      {8.9e9, "8900000000"}, {9e9, "9000000000"},
      {1e300, nullptr},      {std::nan(""), "NaN"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (auto [value, text] : cases) {
    // Starting with a character shows that the function appends and leaves earlier content alone.
    std::string out = "x";
    format_coordinate(value, out);
    if (text) {
      EXPECT_EQ(out, std::string("x") + text) << value;
    } else {
      EXPECT_EQ(out.size(), 302u) << out;  // "x", a 1 and 300 zeros: no exponent
    }
  }
}

TEST(GeometryKey, HashesPolygonsAndPathsOnly) {
  Shape polygon = Shape::Polygon{{{0, 0}, {10, 0}, {5, 8.25}}};
  EXPECT_EQ(geometry_key(polygon), 578540274076227.0);
  EXPECT_EQ(geometry_key(Shape::Path{}), 5451106710470571.0);
  // The fill rule alone must change the key, even with no elements.
  EXPECT_NE(geometry_key(Shape::Path{{}, true}), geometry_key(Shape::Path{}));
  // Other shapes have no key and give 0.
  EXPECT_EQ(geometry_key(Shape::Rect{1, 2, 3, 4}), 0);
  double key = geometry_key(polygon);
  EXPECT_LT(key, 9007199254740992.0);  // 2^53: exact as a double
  // Together with the bound above, this means that the key is a whole number a double carries
  // without loss.
  EXPECT_EQ(key, std::floor(key));
}

TEST(ShapeBounds, CoverEveryPointAndSkipNaN) {
  double nan = std::nan("");
  struct Case {
    Shape shape;
    orv_geometry::Rect bounds;
  };
  // A not-a-number coordinate is skipped by itself and not with its point: in the first polygon, 7
  // and 4 still count, so x runs from -2 to 4 and y from 1 to 7. Control points count as well,
  // which is how the quadratic's (10, -5) stretches the path's box. Shapes without points get a
  // zero box.
  const std::vector<Case> cases = {
      {Shape::Line{10, 5, 2, 9}, {2, 5, 8, 4}},
      {Shape::Arc{0, 90, 1, 2, 3, 4}, {1, 2, 3, 4}},
      {Shape::Polygon{{{1, 1}, {nan, 7}, {4, nan}, {-2, 3}}}, {-2, 1, 6, 6}},
      {Shape::Polygon{}, {0, 0, 0, 0}},
      {Shape::Path{{PathElement::move_to(0, 0), PathElement::quad_to(10, -5, 4, 4), PathElement::close()}},
       {0, -5, 10, 9}},
      {Shape::Path{{PathElement::close()}}, {0, 0, 0, 0}},
  };
  for (const auto& [shape, bounds] : cases) EXPECT_EQ(shape_bounds(shape), bounds) << shape.value.index();
}

}  // namespace
