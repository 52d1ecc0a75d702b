// A list row's built-in icons come to the backend as their SVG documents;
// through the backend onto the headless shim they show in the theme's text
// colour, where the decoder would have shown nothing.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orv/core/tree/builtin_props.hpp"
#include "orv/spec/icons.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"
#include "shim_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using orv_core::tree::ImageProps;
using orv_core::tree::ImageUpdate;

class IconImages : public ShimWindowTest {};

TEST_F(IconImages, BuiltInIconDocumentsShowTheirShape) {
  constexpr int kSide = 48;  // two pixels per icon unit
  struct Case {
    int icon;
    std::uint8_t flag_a;  // the check mark sets it, a row's leading icon does not
    orv_ui::Point inside, outside;  // in icon units
  } cases[] = {
      {43, 1, {9, 17.5}, {12, 6}},   // the check mark: on its short stroke, above its corner
      {0, 0, {12, 12}, {6, 6}},      // the plus: its centre, a corner between the arms
  };
  orv_toolkit_winui::WinuiBackend backend{{}};
  for (const Case& c : cases) {
    const std::string svg = *orv_spec::icon_svg(static_cast<orv_spec::Icon>(c.icon));
    ImageProps props;
    props.source = ImageUpdate::Bytes{std::make_shared<const std::vector<std::uint8_t>>(svg.begin(), svg.end())};
    props.flag_a = c.flag_a;
    props.template_image = 1;
    const orv_core::NativeHandle view = backend.create_view("orv.image", orv_core::AnyValue::of(props), 1);
    ElementHandle* image = orv_toolkit_winui::element_of(view);
    ASSERT_NE(image, nullptr) << c.icon;
    orv_xaml_set_geometry(image, 0, 0, kSide, kSide);
    orv_xaml_add_child(root, image);
    settle();
    const orv_ui::Bitmap shot = window().snapshot();
    orv_xaml_remove_child(root, image);
    backend.dispose_view(view);  // destroys the element
    settle();  // runs what the element's loading posted, which would leak unrun

    const std::uint8_t* page = shot.pixel(kSide + 8, kSide + 8);
    auto at = [&](orv_ui::Point p) { return shot.pixel(int(p.x * 2), int(p.y * 2)); };
    int drawn = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) drawn += std::abs(int(shot.pixel(x, y)[1]) - int(page[1])) > 64;
    EXPECT_GT(drawn, 40) << c.icon;
    // The light theme's primary text colour over the page: near black.
    EXPECT_LT(at(c.inside)[1], 80) << c.icon;
    EXPECT_EQ(at(c.outside)[1], page[1]) << c.icon;
  }
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
