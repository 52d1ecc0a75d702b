// Icon specifications to icon elements. The glyph route asks fontconfig
// for the symbol font, so this stays out of the leak-checked runs.

#include <gtest/gtest.h>

#include "item_icons.hpp"
#include "text_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using orv_ui::Kind;
using orv_ui::Prop;

class ItemIcons : public TextWindowTest {};

TEST_F(ItemIcons, SpecsPickGlyphThenVectorThenImage) {
  auto glyph = icon_from_spec("E700", "pin", "");
  ASSERT_NE(glyph, nullptr);
  EXPECT_EQ(glyph->kind(), Kind::font_icon);
  EXPECT_EQ(glyph->get_string(Prop::glyph), "\xEE\x9C\x80");  // U+E700
  EXPECT_EQ(glyph->get_string(Prop::font_family), icon_font_family());
  // The sidebar icon's outline stands in for the missing symbol font.
  EXPECT_NE(std::get<orv_ui::GeometryRef>(glyph->get(Prop::data)), nullptr);
  auto vector = icon_from_spec("0", "pin", "V 8 8\x1FP #FF000000 0 none 0\x1EM 0 0 L 8 0 L 8 8 Z");
  ASSERT_NE(vector, nullptr);
  EXPECT_EQ(vector->kind(), Kind::path_icon);
  auto image = icon_from_spec("zz", "pin", "");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->kind(), Kind::bitmap_icon);
  EXPECT_EQ(image->get_string(Prop::uri_source), "ms-appx:///images/pin");
  EXPECT_TRUE(image->get_bool(Prop::show_as_monochrome));
  EXPECT_EQ(icon_from_spec("", "", ""), nullptr);
  EXPECT_EQ(icon_font_family(), "Segoe MDL2 Assets");
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
