/*
 * Tests when draw_commands_eq treats two command sequences as equal, and what DrawList stores in
 * the items it appends. The comparison runs from a table whose operands differ in one respect per
 * row. The other tests append through the list's methods, then read items() back in append order
 * and open each variant with std::get, which throws if the kind is wrong. Theme colours go through
 * a palette reader that the test installs, counts through palette_reads and removes again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "orv/spec/drawing/draw_item.hpp"
#include "orv/spec/theme/palette.hpp"

namespace orv_spec {
namespace {

// The string is fixed, so two calls that differ in one argument give items that differ in exactly
// that field.
DrawItem text_item(std::optional<std::string> family, bool italic, std::uint8_t weight) {
  DrawItem::Text text;
  text.text = "a";
  text.family = std::move(family);
  text.italic = italic;
  text.weight = weight;
  return text;
}

// Shape, paint and dash pattern stay the same, so a difference between two results can only come
// from the offset nested inside the stroke style.
DrawItem dashed(double offset) {
  StrokeStyle style;
  style.dashes = {2, 1};
  style.dash_offset = offset;
  return DrawItem::Stroke{Shape::Rect{0, 0, 4, 4}, style, Paint(Rgba{0, 0, 0, 1})};
}

TEST(DrawCommandsEq, ItemsDifferingInAnyPayloadFieldDiffer) {
  struct Case {
    const char* what;
    std::vector<DrawItem> a, b;
    bool equal;
  };
  // NaN is unequal to itself, so two identically built rectangles must still differ; a bytewise
  // shortcut in the comparison would break that row.
  const double nan = std::nan("");
  const Case cases[] = {
      {"equal texts", {text_item("Sans", false, 4)}, {text_item("Sans", false, 4)}, true},
      {"family", {text_item("Sans", false, 4)}, {text_item("Serif", false, 4)}, false},
      {"no family", {text_item("Sans", false, 4)}, {text_item(std::nullopt, false, 4)}, false},
      {"italic", {text_item("Sans", false, 4)}, {text_item("Sans", true, 4)}, false},
      {"weight", {text_item("Sans", false, 4)}, {text_item("Sans", false, 6)}, false},
      {"dash offset", {dashed(0)}, {dashed(1)}, false},
      {"length", {dashed(0)}, {dashed(0), dashed(0)}, false},
      {"NaN", {DrawItem::Fill{Shape::Rect{nan, 0, 1, 1}, Paint(Rgba{})}},
       {DrawItem::Fill{Shape::Rect{nan, 0, 1, 1}, Paint(Rgba{})}}, false},
      {"kind", {DrawItem::Save{}}, {DrawItem::Restore{}}, false},
      {"path elements",
       {DrawItem::Clip{Shape::Path{}.move_to(0, 0).line_to(1, 1)}},
       {DrawItem::Clip{Shape::Path{}.move_to(0, 0).line_to(1, 2)}}, false},
      {"even-odd",
       {DrawItem::Clip{Shape::Path{{}, true}}}, {DrawItem::Clip{Shape::Path{{}, false}}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(draw_commands_eq(c.a, c.b), c.equal) << c.what;
}

TEST(DrawList, AppendOperationsFillTheirItems) {
  DrawList list;
  list.stroke(Shape::Line{0, 0, 1, 1}, ColorRef(Rgba{1, 0, 0, 1}), 3);
  // Opacity is limited to 0 through 1: 1.5 is stored as 1 and -2 as 0, while NaN has to come
  // through as NaN.
  list.image_source_rect_opacity(7, {}, {0, 0, 2, 2}, 1.5);
  list.image_source_rect_opacity(7, {}, {0, 0, 2, 2}, -2);
  list.image_source_rect_opacity(7, {}, {0, 0, 2, 2}, std::nan(""));
  list.image(9, {0, 0, 1, 1});
  list.transform(1, 0, 0, 1, 5, 6);
  const auto items = list.items();
  const auto& stroke = std::get<DrawItem::Stroke>(items[0].value);
  EXPECT_EQ(stroke.style.width, 3);
  EXPECT_EQ(stroke.style.miter_limit, 10);
  EXPECT_TRUE(stroke.style.dashes.empty());
  EXPECT_EQ(std::get<DrawItem::Image>(items[1].value).opacity, 1.0);
  EXPECT_EQ(std::get<DrawItem::Image>(items[2].value).opacity, 0.0);
  EXPECT_TRUE(std::isnan(std::get<DrawItem::Image>(items[3].value).opacity));
  EXPECT_FALSE(std::get<DrawItem::Image>(items[4].value).source.has_value());
  EXPECT_EQ(std::get<DrawItem::Image>(items[4].value).image_id, 9u);
  // The last two arguments are the translation: (1, 1) maps to (1 + 5, 1 + 6) = (6, 7).
  EXPECT_EQ(std::get<DrawItem::Transform>(items[5].value).matrix.apply({1, 1}),
            (orv_geometry::Point{6, 7}));
}

// The palette reader counts its reads and answers the dark palette.
int palette_reads = 0;
ThemePalette counting_reader() {
  ++palette_reads;
  return dark_palette();
}

TEST(DrawList, ThemedColoursAreResolvedThroughTheThreadsPaletteReader) {
  palette_reads = 0;
  set_drawing_palette_reader(&counting_reader);
  const ColorRef accent = ColorRef::role(ThemeRole::Accent);
  DrawList list;
  list.stroke(Shape::Line{0, 0, 1, 1}, ColorRef(Rgba{1, 0, 0, 1}), 1);
  list.text("a", 0, 0, CanvasTextStyle{.color = ColorRef(Rgba{0, 0, 1, 1})});
  list.push(DrawItem::Fill{Shape::Rect{0, 0, 1, 1}, Paint(Rgba{0, 1, 0, 1})});
  // Checked between the literal and the themed appends, so the three reads counted later belong to
  // the themed ones alone.
  EXPECT_EQ(palette_reads, 0) << "literal colours read no theme";
  list.stroke(Shape::Line{0, 0, 1, 1}, accent, 1);
  list.text("a", 0, 0, CanvasTextStyle{.color = accent});
  list.push(DrawItem::Fill{Shape::Rect{0, 0, 1, 1}, Paint(accent)});
  // Cleared before the checks so that no later test in this thread reads through the counter.
  set_drawing_palette_reader(nullptr);
  EXPECT_EQ(palette_reads, 3);
  const auto items = list.items();
  const Rgba dark_accent = dark_palette()[ThemeRole::Accent];
  EXPECT_EQ(std::get<DrawItem::Stroke>(items[3].value).paint, Paint(dark_accent));
  EXPECT_EQ(std::get<DrawItem::Text>(items[4].value).color, dark_accent);
  EXPECT_EQ(std::get<DrawItem::Fill>(items[5].value).paint, Paint(dark_accent));
}

}  // namespace
}  // namespace orv_spec
