/*
 * Checks that adding a stroke to a draw list turns a themed colour into a literal one at that
 * moment, and that the theme is read only when the paint needs it.
 */
#include <gtest/gtest.h>

#include "orv/core/tree/stroke_item.hpp"

namespace orv_core::tree {
namespace {

TEST(StrokeItems, ThemedColoursResolveNowAndLiteralsNeverReadTheTheme) {
  int theme_reads = 0;
  orv_spec::ThemePalette palette = orv_spec::light_palette();
  // A colour of its own in this slot, which the Accent role reads, so the result below cannot come
  // from the stock palette.
  palette.colors[0] = {0.1, 0.2, 0.3, 1};
  // Counts its calls: the count stays 0 after the literal paint and reaches 1 after the themed
  // one.
  auto theme = [&] {
    ++theme_reads;
    return palette;
  };
  std::vector<orv_spec::DrawItem> items;
  orv_spec::Shape shape{orv_spec::Shape::Rect{0, 0, 10, 10}};
  push_stroke_item(items, shape, orv_spec::Paint(orv_geometry::Rgba{1, 0, 0, 1}), 2, theme);
  EXPECT_EQ(theme_reads, 0);
  push_stroke_item(items, shape, orv_spec::Paint(orv_spec::ColorRef::role(orv_spec::ThemeRole::Accent)), 3,
                   theme);
  EXPECT_EQ(theme_reads, 1);
  ASSERT_EQ(items.size(), 2u);
  auto& stroke = std::get<orv_spec::DrawItem::Stroke>(items[1].value);
  EXPECT_EQ(stroke.style.width, 3);
  EXPECT_EQ(stroke.style.miter_limit, 10);
  EXPECT_TRUE(stroke.style.dashes.empty());
  ASSERT_TRUE(stroke.paint.solid());
  // A literal no longer depends on a palette, so later theme changes leave this item as it is.
  EXPECT_TRUE(stroke.paint.solid()->is_literal());
  EXPECT_EQ(stroke.paint.solid()->resolve(palette), (orv_geometry::Rgba{0.1, 0.2, 0.3, 1}));
}

}  // namespace
}  // namespace orv_core::tree
