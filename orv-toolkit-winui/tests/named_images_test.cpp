/*
 * Checks which native element a named image turns into and what a button's content call carries.
 * The fixture writes one image in both raster and vector form and one as raster only, points the
 * lookup at them through environment variables, and the shim records which form was chosen. The
 * last test covers text items for the canvas and the joining of texts, and needs neither files nor
 * fixture.
 */
#include "orv/toolkit_winui/named_images.hpp"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "orv/testing/fake_shim.hpp"
#include "orv/testing/scoped_env.hpp"
#include "orv/testing/temp_folder.hpp"
#include "orv/toolkit_winui/canvas_items.hpp"

namespace orv_toolkit_winui {
namespace {

namespace fs = std::filesystem;

class NamedImages : public ::testing::Test {
 protected:
  NamedImages() {
    fs::create_directories(images);
    fs::create_directories(vectors);
    std::ofstream(images / "both.png") << "png";
    std::ofstream(vectors / "both.xamlgeom") << "M0 0";
    std::ofstream(images / "photo.png") << "png";
    env.set("ORV_IMAGE_ROOT", images.string()).set("ORV_VECTOR_XAML_ROOT", vectors.string());
  }

  // Declared first because both paths are built from it, and destroyed last, after the environment
  // has been put back.
  const orv::testing::TempFolder root{"orv-images"};
  fs::path images = root / "images";
  fs::path vectors = root / "vectors";
  orv::testing::ScopedEnv env;
  orv::testing::FakeShim shim;
};

TEST_F(NamedImages, TheFirstFormThatExistsWins) {
  const orv_spec::ColorRef red(orv_geometry::Rgba{1, 0, 0, 1});
  struct Case {
    std::string name;
    std::optional<orv_spec::ColorRef> tint;
    bool icon;
    std::vector<std::string> calls;
  };
  // "both" has a file of each form and the vector wins. A tint costs a plain image a second,
  // recolouring call, while an icon takes a single call.
  const Case kCases[] = {
      {"both", std::nullopt, false, {"orv_xaml_vector_icon_new"}},
      {"photo", red, false, {"orv_xaml_image_source_new", "orv_xaml_image_view_set_recolor"}},
      {"photo", red, true, {"orv_xaml_imageicon_new"}},
      {"nothing", std::nullopt, false, {"orv_xaml_image_source_new"}},
  };
  for (const Case& c : kCases) {
    shim.clear_log();
    // Even a name without a file yields an element, so callers get one to place.
    EXPECT_NE(create_named_image(c.name, 1, c.tint, c.icon), nullptr);
    EXPECT_EQ(shim.entries(), c.calls) << c.name;
  }
  EXPECT_EQ(shim.last("orv_xaml_image_source_new").text(0), "");  // nothing resolved
}

TEST_F(NamedImages, ButtonContent) {
  ElementHandle* button = orv_xaml_button_new("x", 1, nullptr);
  apply_button_content(button, "Save", BuiltinIcon{0}, 0);
  EXPECT_EQ(shim.last("orv_xaml_button_set_content").text(2), "E710");
  apply_button_content(button, "Go", NamedIcon{"photo"}, 1);
  const auto call = shim.last("orv_xaml_button_set_content");
  EXPECT_EQ(call.text(3), "photo");
  EXPECT_EQ(call.text(4), "");  // no vector file
  // With a vector file present, argument 4 carries the file's contents, not its path.
  apply_button_content(button, "Go", NamedIcon{"both"}, 1);
  EXPECT_EQ(shim.last("orv_xaml_button_set_content").text(4), "M0 0");
}

TEST(CanvasItems, TextItemsNameAFontSource) {
  orv_spec::DrawItem::Text text;
  text.text = "a";
  text.family = "No Such Family";
  orv_spec::DrawItem::Text plain;
  plain.text = "b";
  const std::vector<orv_spec::DrawItem> items{{text}, {plain}, {text}};
  const std::vector<orv_spec::DrawItem> prepared = prepare_canvas_items(items);
  ASSERT_EQ(prepared.size(), 3u);
  // A family that cannot be found keeps its name, and an item without a family stays without one.
  EXPECT_EQ(std::get<orv_spec::DrawItem::Text>(prepared[0].value).family, "No Such Family");
  EXPECT_EQ(std::get<orv_spec::DrawItem::Text>(prepared[1].value).family, std::nullopt);
  EXPECT_EQ(join_texts({"a", "b"}, U'\x1F'), "a\x1F" "b");
  EXPECT_EQ(join_texts({}, U'\x1F'), "");
  // A separator inside a text turns into a space; otherwise two texts would be read back as three.
  EXPECT_EQ(join_texts({"a\x1F" "b", "c"}, U'\x1F'), "a b\x1F" "c") << "one text stays one";
}

}  // namespace
}  // namespace orv_toolkit_winui
