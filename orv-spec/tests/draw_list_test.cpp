#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "orv/spec/drawing/draw_item.hpp"

namespace orv_spec {
namespace {

DrawItem text_item(std::optional<std::string> family, bool italic, std::uint8_t weight) {
  DrawItem::Text text;
  text.text = "a";
  text.family = std::move(family);
  text.italic = italic;
  text.weight = weight;
  return text;
}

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
  EXPECT_EQ(std::get<DrawItem::Transform>(items[5].value).matrix.apply({1, 1}),
            (orv_geometry::Point{6, 7}));
}

}  // namespace
}  // namespace orv_spec
