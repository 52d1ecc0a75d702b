#include <gtest/gtest.h>

#include <cairo.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "orv/spec/asset_roots.hpp"
#include "orv/testing/program_run.hpp"
#include "orv/testing/temp_folder.hpp"
#include "orv/travel/cities.hpp"

namespace orv_travel {
namespace {

TEST(CityPhotos, TheBuildDrewOneDecodablePhotoPerCityWhereTheImageRootsLook) {
  const std::filesystem::path images = ORV_TRAVEL_IMAGES;
  std::string expected;
  for (std::uint64_t i = 0; i < kCityCount; ++i) {
    const std::string name = city_photo(i);
    expected += name + ".png\n";
    const std::filesystem::path file = images / (name + ".png");
    cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
    EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS) << file;
    EXPECT_EQ(cairo_image_surface_get_width(surface), 960) << file;
    EXPECT_EQ(cairo_image_surface_get_height(surface), 540) << file;
    cairo_surface_destroy(surface);
  }
  std::ifstream manifest(images / "photos.txt");
  const std::string written((std::istreambuf_iterator<char>(manifest)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, expected);
  // The suite runs beside the program, so its image roots find them too.
  const auto found = orv_spec::find_image_asset("photo_cairo");
  ASSERT_TRUE(found);
  EXPECT_EQ(std::filesystem::canonical(*found), std::filesystem::canonical(images / "photo_cairo.png"));
}

// A list the disk refuses fails the tool and is not left behind, so the
// build never takes a cut list for a finished one.
TEST(CityPhotos, TheToolFailsWhenItsListCannotBeWritten) {
  const orv::testing::TempFolder out("orv-travel-photos");
  std::filesystem::create_symlink("/dev/full", out / "photos.txt");
  const orv::testing::ProgramRun run = orv::testing::run_program(
      std::string(ORV_TRAVEL_PHOTOS_TOOL) + " " + ORV_TRAVEL_CATALOG + "/en.ftl " + out.path().string() + " 2>&1");
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1) << run.status << ": " << run.out;
  // Only the first line is the tool's: a leak checker's summary may follow.
  EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), "cannot write " + (out / "photos.txt").string() + "\n")
      << run.out;
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(out / "photos.txt")));
  EXPECT_TRUE(std::filesystem::exists(out / "photo_cairo.png"));
}

}  // namespace
}  // namespace orv_travel
