// Window snapshots written to named paths.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "orv/testing/file_contents.hpp"
#include "orv/testing/temp_folder.hpp"
#include "orv/ui/png.hpp"
#include "shim_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

namespace fs = std::filesystem;

// Captures the window to PNG files through the shim's C entry points, then reads the files back to
// check pixels, format and return statuses. The fixture adds a temporary folder to the shared
// window test, and path() turns a bare name into a full path inside it. The tests expect status 0
// for a written picture, 4 for a path that cannot take a new file and 1 for a null argument or a
// private window.
class Snapshots : public testing::ShimWindowTest {
 protected:
  std::string path(const char* name) const { return (dir / name).string(); }
  const orv::testing::TempFolder dir{"orv-snapshots"};
};

TEST_F(Snapshots, WriteTheWindowsContentToAFreshFile) {
  ElementHandle* square = add(orv_ui::Kind::border, root, 10, 10, 20, 20);
  testing::element_of(square)->set(orv_ui::Prop::background, orv_ui::solid(orv_ui::Color::rgb(0, 0, 255)));
  ASSERT_EQ(orv_xaml_snapshot_window(main, path("main.png").c_str()), 0);
  auto picture = orv_ui::read_png_file(path("main.png"));
  ASSERT_TRUE(picture);
  const orv_ui::Size size = window().client_size();
  EXPECT_EQ(picture->width, int(size.width));
  EXPECT_EQ(picture->height, int(size.height));
  // Pixels read as BGRA, so index 0 is blue and index 2 is red. Point (15, 15) lies inside the
  // square, which spans 10 to 30 on both axes.
  EXPECT_EQ(picture->pixel(15, 15)[0], 255);
  EXPECT_EQ(picture->pixel(15, 15)[2], 0);
  // Starting at -1 proves that the call writes both zeros.
  double origin[2] = {-1, -1};
  EXPECT_EQ(orv_xaml_snapshot_origin(main, origin), 0);
  EXPECT_EQ(origin[0], 0);
  EXPECT_EQ(origin[1], 0);
  orv_xaml_destroy_element(square);
}

TEST_F(Snapshots, WaitForFramesLeavingPostedWorkUntilAfterTheCapture) {
  ElementHandle* square = add(orv_ui::Kind::border, root, 0, 0, 8, 8);
  settle();
  bool posted_ran = false;
  testing::loop().post([&] { posted_ran = true; });
  // A change made just before the capture shows: the wait lays out and paints.
  testing::element_of(square)->set(orv_ui::Prop::background, orv_ui::solid(orv_ui::Color::rgb(255, 0, 0)));
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(orv_xaml_snapshot_window(main, path("first.png").c_str()), 0);
  ASSERT_EQ(orv_xaml_snapshot_window(main, path("second.png").c_str()), 0);
  const std::string log = ::testing::internal::GetCapturedStderr();
  // The closure must still be pending after two captures: their wait lays out and paints without
  // running posted work. The settle() that follows runs it while posted_ran, captured by
  // reference, is still alive.
  EXPECT_FALSE(posted_ran);
  settle();
  EXPECT_TRUE(posted_ran);

  // One fallback line for each capture.
  const std::string fallback =
      "orv-toolkit-winui: window capture failed (10); capturing the XAML tree instead\n";
  EXPECT_EQ(log, fallback + fallback);
  auto picture = orv_ui::read_png_file(path("first.png"));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->pixel(4, 4)[2], 255);

  // 8-bit RGBA, not interlaced, and whole by an independent checker.
  const std::string bytes = orv::testing::file_contents(dir / "first.png");
  // The fixed offsets come from the PNG layout: 8 bytes of signature, 8 of chunk length and type,
  // then 4 each for width and height put bit depth at 24, colour type at 25 and interlace at 28.
  // The size check keeps all three reads in range.
  ASSERT_GT(bytes.size(), 29u);
  EXPECT_EQ(int(bytes[24]), 8);
  EXPECT_EQ(int(bytes[25]), 6);
  EXPECT_EQ(int(bytes[28]), 0);
  if (std::system("command -v pngcheck >/dev/null") != 0) GTEST_SKIP() << "pngcheck is not installed";
  EXPECT_EQ(std::system(("pngcheck -q " + path("first.png") + " >/dev/null").c_str()), 0);
  orv_xaml_destroy_element(square);
}

TEST_F(Snapshots, RefuseWhatIsAlreadyThereAndPrivateWindows) {
  { std::ofstream(dir / "taken.png") << "keep"; }
  fs::create_symlink(dir / "target", dir / "link.png");
  struct Case {
    const char* name;
    std::string path;
    std::int32_t status;
  };
  const Case cases[] = {
      {"existing file", path("taken.png"), 4},
      {"symbolic link", path("link.png"), 4},
      {"missing directory", path("none/there.png"), 4},
      {"empty path", "", 4},
  };
  for (const Case& c : cases) EXPECT_EQ(orv_xaml_snapshot_window(main, c.path.c_str()), c.status) << c.name;
  EXPECT_EQ(orv::testing::file_contents(dir / "taken.png"), "keep");
  // The link dangles, so a capture that followed it would have created the target.
  EXPECT_FALSE(fs::exists(dir / "target"));

  orv_xaml_window_set_private(main, 1);
  EXPECT_EQ(orv_xaml_snapshot_window(main, path("private.png").c_str()), 1);
  EXPECT_FALSE(fs::exists(dir / "private.png"));
  orv_xaml_window_set_private(main, 0);
  // Clearing the flag makes capture work again, so the refusal does not stick to the window.
  EXPECT_EQ(orv_xaml_snapshot_window(main, path("public.png").c_str()), 0);

  EXPECT_EQ(orv_xaml_snapshot_window(nullptr, path("none.png").c_str()), 1);
  EXPECT_EQ(orv_xaml_snapshot_window2(nullptr, path("none.png").c_str()), 1);
  EXPECT_EQ(orv_xaml_snapshot_origin(main, nullptr), 1);
  EXPECT_EQ(orv_xaml_snapshot_origin(nullptr, nullptr), 1);
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim
