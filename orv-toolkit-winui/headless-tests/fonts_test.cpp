// The application's own fonts over the real shim: a family found only in the
// font root is measured in its font, not in the fallback.

#include <filesystem>

#include <gtest/gtest.h>

#include "headless_fixture.hpp"
#include "orv/core/text/text_font.hpp"
#include "orv/testing/scoped_env.hpp"
#include "orv/testing/temp_folder.hpp"

namespace orv_toolkit_winui::headless {
namespace {

namespace fs = std::filesystem;

class HeadlessFonts : public HeadlessTest {};

// DejaVu Serif stands for a font the application ships: the project's
// configuration leaves it out, so only the font root has it.
TEST_F(HeadlessFonts, AFamilyFromTheFontRootMeasuresInItsFont) {
  const fs::path shipped = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
  ASSERT_TRUE(fs::is_regular_file(shipped));
  const orv::testing::TempFolder root("orv-headless-fonts");
  fs::copy_file(shipped, root / "Travel Serif.ttf");
  orv::testing::ScopedEnv env;
  env.set("ORV_FONT_ROOT", root.path().string());

  auto width = [&](const char* family) {
    orv_core::text::TextFont font;
    font.family = family;
    const auto metrics = backend.measure_text("WWWWWWWW", 14, orv_core::AnyValue::of(font));
    return metrics ? metrics->layout_width : -1;
  };
  const double sans = width("DejaVu Sans");
  ASSERT_GT(sans, 0);
  EXPECT_NE(width("DejaVu Serif"), sans);
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
