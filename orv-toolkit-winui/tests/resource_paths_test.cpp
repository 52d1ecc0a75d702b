/*
 * Lookup of the app identity, icons, images and fonts is tested along with the conversion of
 * colours and monitor records into plain values. Most lookups take their root from an environment
 * variable, which ScopedEnv sets for one test, and read files that TempDir provides. Lists cross
 * to the shim as text with one line per entry, so separators inside an entry have to be replaced.
 */
#include "orv/toolkit_winui/resource_paths.hpp"

#include <filesystem>
#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "orv/testing/fake_shim.hpp"
#include "orv/testing/scoped_env.hpp"
#include "orv/testing/temp_folder.hpp"
#include "orv/toolkit_winui/record_conversions.hpp"

namespace orv_toolkit_winui {
namespace {

namespace fs = std::filesystem;

struct TempDir {
  void write(const std::string& name, std::string_view content) const {
    std::ofstream(path / name, std::ios::binary) << content;
  }
  // Must stay above path, which is initialised from it: members are built in the order of their
  // declaration.
  const orv::testing::TempFolder folder{"orv-winui"};
  const fs::path path = folder.path();
};

TEST(ResourcePaths, IdentityFromTheEnvironmentOrTheBuild) {
  orv::testing::ScopedEnv env;
  // An empty variable does not count as an identity; the result is still non-empty.
  env.set("ORV_APP_ID", "");
  const std::string builtin = app_identity_for_shim();
  EXPECT_FALSE(builtin.empty());
  env.set("ORV_APP_ID", "org.example.trips");
  EXPECT_EQ(app_identity_for_shim(), "org.example.trips");
}

TEST(ResourcePaths, JumpListExtraEntriesFirstWithOneTabALine) {
  orv::testing::ScopedEnv env;
  env.set("ORV_APP_ID", "org.example.trips").set("ORV_APP_SCHEME", "travel");
  orv::testing::FakeShim shim;
  publish_jump_list({{"city-3", "Lis\tbon"}, {"trips", "Trips"}});
  const orv::testing::FakeCall call = shim.last("orv_xaml_set_jump_list");
  EXPECT_EQ(call.text(0), "org.example.trips");
  // A tab divides title from address and a newline divides entries, so the tab inside "Lis\tbon"
  // becomes a space; otherwise the line would have three fields.
  EXPECT_EQ(call.text(1), "Lis bon\ttravel://city-3\nTrips\ttravel://trips");
}

TEST(ResourcePaths, VectorIconsTravelAsOneLinePerEntry) {
  TempDir dir;
  dir.write("pin.xamlgeom", "M0 0\nL1 1");
  // The byte 0xFF cannot occur in UTF-8, so this file yields no text.
  dir.write("bad.xamlgeom", "\xff");
  orv::testing::ScopedEnv env;
  env.set("ORV_VECTOR_XAML_ROOT", dir.path.string());
  EXPECT_EQ(vector_icon_text("pin"), "M0 0\nL1 1");
  EXPECT_EQ(vector_icon_text("bad"), std::nullopt);
  // A file too large for any icon is not read into memory.
  dir.write("fits.xamlgeom", "");
  fs::resize_file(dir.path / "fits.xamlgeom", kMaxVectorIconFileBytes);  // sparse: costs no disk
  EXPECT_EQ(vector_icon_text("fits")->size(), kMaxVectorIconFileBytes);
  dir.write("huge.xamlgeom", "");
  fs::resize_file(dir.path / "huge.xamlgeom", kMaxVectorIconFileBytes + 1);
  EXPECT_FALSE(vector_icon_text("huge").has_value());
  // Newlines inside an icon become \x1F because a newline ends an entry. An absent or unknown icon
  // leaves an empty line, so four entries stay four lines and keep their positions.
  EXPECT_EQ(vector_icon_list({"pin", std::nullopt, "missing", "pin"}),
            "M0 0\x1FL1 1\n\n\nM0 0\x1FL1 1");
}

TEST(ResourcePaths, ImageNamesResolveToFileNames) {
  TempDir dir;
  dir.write("star.png", "x");
  orv::testing::ScopedEnv env;
  env.set("ORV_IMAGE_ROOT", dir.path.string());
  EXPECT_EQ(image_file_name("star"), "star.png");
  EXPECT_EQ(image_path_text("star"), (dir.path / "star.png").string());
  EXPECT_EQ(image_file_name("nothing-here"), "");
  WinuiIconFiles files;
  EXPECT_EQ(files.image_file_name("star"), "star.png");
  // The same miss is an empty string from the free function but nullopt from this class.
  EXPECT_EQ(files.image_file_name("nothing-here"), std::nullopt);
}

TEST(ResourcePaths, FontSourceUrls) {
  EXPECT_EQ(font_source_url("", "Inter"), std::nullopt);
  // The space is percent-encoded in the path but left alone in the family after #.
  EXPECT_EQ(font_source_url("/fonts/My Font.ttf", "My Font"), "file:///fonts/My%20Font.ttf#My Font");
  const auto relative = font_source_url("a.ttf", "A");
  ASSERT_TRUE(relative);
  EXPECT_EQ(*relative, "file://" + (fs::current_path() / "a.ttf").string() + "#A");
}

TEST(ResourcePaths, PackagedFontSources) {
  // Just the file name is kept, whatever the directory, and its space is not encoded here.
  EXPECT_EQ(packaged_font_source("/opt/app/fonts/My Font.ttf", "My Font"), "ms-appx:///fonts/My Font.ttf#My Font");
  EXPECT_EQ(packaged_font_source("a.otf", "A"), "ms-appx:///fonts/a.otf#A");
  EXPECT_EQ(packaged_font_source("/fonts/\xFF.ttf", "B"), std::nullopt);  // no usable name
  EXPECT_EQ(packaged_font_source("", "C"), std::nullopt);
}

TEST(RecordConversions, ColoursPackedAndClamped) {
  using orv_geometry::Rgba;
  // Colours are packed as alpha, red, green, blue. Alpha 0.5 gives 127.5, cut to 127, so the first
  // is 0x7FFF0000; 1.7 and -0.2 are clamped to 1 and 0, which gives 0xFFFF0000. A missing colour
  // is 0.
  EXPECT_EQ(color_list({orv_spec::ColorRef(Rgba{1, 0, 0, 0.5}), std::nullopt,
                        orv_spec::ColorRef(Rgba{1.7, -0.2, 0, 1})}),
            "2147418112\n0\n4294901760");
  const ShimGradient gradient = gradient_stops(
      {{1.4, orv_spec::ColorRef(Rgba{0, 0, 1, 1})}, {-1, orv_spec::ColorRef(Rgba{0, 0, 0, 0})}},
      orv_spec::theme_palette());
  // Offsets are clamped to 0 to 1 but not sorted: the stops stay in the order given.
  EXPECT_EQ(gradient.offsets, (std::vector<double>{1.0, 0.0}));
  EXPECT_EQ(gradient.colors, (std::vector<std::uint32_t>{0xFF0000FF, 0}));
}

TEST(RecordConversions, MonitorRecords) {
  OrvXamlMonitor record{};
  record.width = 1920;
  record.work_height = 1040;
  record.scale = 1.5;
  record.primary = 3;
  std::snprintf(record.device_id, sizeof record.device_id, "%s", "\\\\.\\DISPLAY1");
  // Reading has to stop at the end of the array, here after 128 characters, since no terminator
  // will stop it.
  std::memset(record.description, 'd', sizeof record.description);  // no NUL at all
  const OrvMonitor monitor = read_monitor(record);
  EXPECT_EQ(monitor.device_id, "\\\\.\\DISPLAY1");
  EXPECT_EQ(monitor.description, std::string(128, 'd'));
  EXPECT_EQ(monitor.width, 1920);
  EXPECT_EQ(monitor.work_height, 1040);
  EXPECT_TRUE(monitor.primary);
}

}  // namespace
}  // namespace orv_toolkit_winui
