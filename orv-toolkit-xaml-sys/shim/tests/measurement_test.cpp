// Measuring elements for the framework's layout, and control baselines.

#include <gtest/gtest.h>

#include "measurement.hpp"
#include "orv/ui/png.hpp"
#include "shim_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using orv_ui::Element;
using orv_ui::Kind;
using orv_ui::Prop;

// The expected values follow one sum: top inset plus half the slack plus 0.86 of the font size,
// with a line height of 1.33 times the font size. In the first case the insets are 11 and 7,
// leaving 22 of the 40; the line takes 18.62, so the baseline is 11 + 1.69 + 12.04 = 24.73.
TEST(ControlBaseline, CentresTheLineInTheInnerHeight) {
  struct Case {
    double font, pad_top, pad_bottom, border, height, want;
  } cases[] = {
      {14, 10, 6, 1, 40, 24.73},  // t 11, c 22, l 18.62, slack 1.69
      {14, 0, 0, 0, 10, 12.04},   // no slack when the line does not fit
      {20, 5, 5, 0, 60, 5 + (50 - 26.6) / 2 + 17.2},
  };
  for (const Case& c : cases) {
    orv_ui::Thickness pad{0, c.pad_top, 0, c.pad_bottom}, border = orv_ui::Thickness::uniform(c.border);
    EXPECT_NEAR(control_baseline(c.font, pad, border, c.height), c.want, 0.005) << c.font << " " << c.height;
  }
}

// The button repeats the first row of the table above, so the C call must read font size, padding
// and border from the element to reach the same 24.73.
TEST_F(ShimTest, BaselineOfAControlUsesItsPaddingAndBorderAndOtherElementsHaveNone) {
  ElementHandle* button = orv_xaml_button_new("Go", 0, nullptr);
  Element* b = element_of(button);
  b->set(Prop::font_size, 14.0);
  b->set(Prop::padding, orv_ui::Thickness{11, 10, 11, 6});
  b->set(Prop::border_thickness, orv_ui::Thickness::uniform(1));
  EXPECT_NEAR(orv_xaml_baseline(button, 40), 24.73, 0.005);
  // Without a font size there is no line to place, and the answer is -1, as for an element that is
  // no control or a null handle.
  b->set(Prop::font_size, 0.0);
  EXPECT_EQ(orv_xaml_baseline(button, 40), -1);
  ElementHandle* border = handle_of(Element::make(Kind::border));
  EXPECT_EQ(orv_xaml_baseline(border, 40), -1);
  EXPECT_EQ(orv_xaml_baseline(nullptr, 40), -1);
  orv_xaml_destroy_element(button);
  orv_xaml_destroy_element(border);
}

// The explicit width of 300 must not decide the result: the child gives 120, while its height of
// 20 is raised to the minimum of 32. A negative space means no limit on that axis. The width is
// read again after the call because measuring has to put it back.
TEST_F(ShimWindowTest, MeasureClearsExplicitSizesForTheCallAndHonoursMinimums) {
  auto border = Element::make(Kind::border);
  auto inner = Element::make(Kind::canvas);
  inner->set(Prop::width, 120.0);
  inner->set(Prop::height, 20.0);
  ASSERT_TRUE(border->set_child(inner));
  border->set(Prop::width, 300.0);
  border->set(Prop::min_height, 32.0);
  ElementHandle* h = handle_of(border);
  orv_xaml_add_child(root, h);
  double w = -1, hgt = -1;
  orv_xaml_measure(h, -1, -1, &w, &hgt);
  EXPECT_EQ(w, 120);
  EXPECT_EQ(hgt, 32);
  EXPECT_EQ(border->get_double(Prop::width), 300);
  orv_xaml_measure(h, 50, -1, &w, &hgt);
  EXPECT_EQ(w, 50);  // within the space offered
  // A null element still writes both outputs, so the 50 and 32 of the call before do not linger.
  orv_xaml_measure(nullptr, 10, 10, &w, &hgt);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(hgt, 0);
  orv_xaml_destroy_element(h);
}

// A picture's size comes from its own data: 64 × 48 is neither shrunk to the 10 × 10 offered, nor
// is the 24 × 12 icon grown to 100 × 100. The size of the icon is read from the "V" line of its
// text.
TEST_F(ShimTest, ImageViewsReportTheirPictureSizeWhateverTheSpace) {
  orv_ui::Bitmap b = orv_ui::Bitmap::blank(64, 48);
  std::vector<std::uint8_t> png = *orv_ui::encode_png(b);
  ElementHandle* image = orv_xaml_image_new_data(png.data(), int32_t(png.size()), 0);
  double w = 0, h = 0;
  orv_xaml_measure(image, 10, 10, &w, &h);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  ElementHandle* icon = orv_xaml_vector_icon_new("V 24 12\nP #FF000000 0 none 0\tM0 0 L24 0 L24 12 Z", 0, 0, 0);
  orv_xaml_measure(icon, 100, 100, &w, &h);
  EXPECT_EQ(w, 24);
  EXPECT_EQ(h, 12);
  orv_xaml_destroy_element(image);
  orv_xaml_destroy_element(icon);
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
