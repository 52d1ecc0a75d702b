// Snapshots and image operations over the real shim: real pictures, real
// encodings, read back with their sizes.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "headless_fixture.hpp"
#include "orv/core/image/export_request.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/spec/image/image_error.hpp"
#include "orv/testing/scoped_env.hpp"
#include "orv/testing/temp_folder.hpp"
#include "orv/ui/png.hpp"

namespace orv_toolkit_winui::headless {
namespace {

namespace fs = std::filesystem;
namespace kind = orv_core::tree::event_kind;
using orv_core::ImageInfo;
using Bytes = std::vector<std::uint8_t>;

// pngcheck's verdict on the bytes, written to a file of their own.
bool pngcheck_accepts(const Bytes& png, const fs::path& directory) {
  const fs::path file = directory / "checked.png";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before pngcheck opens it.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                              static_cast<std::streamsize>(png.size()));
  const std::string command = std::string(ORV_PNGCHECK) + " -q '" + file.string() + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  // WEXITSTATUS means something only after a normal exit, so WIFEXITED is asked first. A pngcheck
  // the shell can't find exits with 127 and counts as a refusal.
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The PNG header's width and height.
std::pair<std::uint32_t, std::uint32_t> png_size(const Bytes& png) {
  // Reads four bytes, highest first: 00 00 02 80 gives 2 * 256 + 128 = 640. Each byte is widened
  // before its shift so the top one can't run into an int's sign bit, and at() throws on a picture
  // cut short.
  auto word = [&](std::size_t at) {
    return std::uint32_t{png.at(at)} << 24 | std::uint32_t{png.at(at + 1)} << 16 |
           std::uint32_t{png.at(at + 2)} << 8 | png.at(at + 3);
  };
  // The 8-byte signature and the first chunk's length and type, 4 bytes each, come before the
  // width, hence 16; the height follows at 20.
  return {word(16), word(20)};
}

// Points TMPDIR at a folder of the test's own, so that files put there can be planted beforehand
// and counted afterwards.
class HeadlessSnapshots : public HeadlessTest {
 protected:
  void SetUp() override {
    // Set before the base set-up, so whatever that starts already sees the new TMPDIR.
    env.set("TMPDIR", temporary.string());
    HeadlessTest::SetUp();
  }

  const orv::testing::TempFolder folder{"orv-headless-snap"};
  // Must stay below folder: members are initialised in the order they are declared, and this one
  // reads folder.path().
  const fs::path temporary = folder.path();  // TMPDIR while the test runs
  orv::testing::ScopedEnv env;
};

TEST_F(HeadlessSnapshots, TheMainWindowIsAPngOfItsSizeWhateverWaitsAtTheOldName) {
  const fs::path predictable = temporary / ("orv-xaml-snap-" + std::to_string(::getpid()) + ".png");
  const fs::path target = temporary / "victim";
  // The link's target has known content, so a write that follows the link shows up as a changed
  // word below.
  std::ofstream(target) << "keep";
  fs::create_symlink(target, predictable);

  const orv_core::PngResult png = backend.snapshot_view();
  ASSERT_TRUE(png.has_value()) << png.error();
  const orv_ui::Size size = shim::window_of(backend.main_window)->client_size();
  EXPECT_EQ(png_size(*png), std::pair(static_cast<std::uint32_t>(size.width), static_cast<std::uint32_t>(size.height)));
  // The fixed numbers catch a window and a picture that agree on a wrong size.
  EXPECT_EQ(png_size(*png), std::pair(640u, 480u));
  EXPECT_TRUE(pngcheck_accepts(*png, temporary));

  EXPECT_TRUE(fs::is_symlink(predictable));
  std::string kept;
  std::ifstream(target) >> kept;
  EXPECT_EQ(kept, "keep");
  // Only what the test made is left: the link, its target and the checked copy.
  std::size_t left = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(temporary)) ++left;
  // The count comes after pngcheck_accepts, which adds checked.png; a temporary file left by the
  // snapshot would make it four.
  EXPECT_EQ(left, 3u);
}

TEST_F(HeadlessSnapshots, ASecondaryWindowIsCapturedAtItsOwnSize) {
  orv_core::WindowSpec spec;
  spec.title = "Notes";
  spec.width = 300.7;
  spec.height = 200.2;
  const auto root = backend.open_window({3, 1}, spec, true);
  ASSERT_TRUE(root.has_value()) << root.error();
  const orv_core::PngResult png = backend.snapshot_window(*root);
  ASSERT_TRUE(png.has_value()) << png.error();
  const orv_ui::Size size = shim::window_of(backend.windows.at(0).window)->client_size();
  // The casts drop any fraction, so a client width of 300.7 would call for a picture 300 pixels
  // wide.
  EXPECT_EQ(png_size(*png), std::pair(static_cast<std::uint32_t>(size.width), static_cast<std::uint32_t>(size.height)));
  EXPECT_TRUE(pngcheck_accepts(*png, temporary));
  backend.dispose_view(*root);
}

TEST_F(HeadlessSnapshots, DecodeExportAndRenderDeliverRealSizes) {
  // A real PNG: the window's own picture, 640 by 480.
  const orv_core::PngResult window = backend.snapshot_view();
  ASSERT_TRUE(window.has_value()) << window.error();
  // The second number is the key under which the exports below find the image and by which it is
  // released at the end.
  backend.image_decode(1, 101, *window);
  // A real JPEG of 17 by 9 pixels.
  const Bytes jpeg = [] {
    std::ifstream in(fs::path(ORV_TEST_JPEG), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  ASSERT_FALSE(jpeg.empty());
  backend.image_decode(2, 102, jpeg);
  backend.export_image(3, 101, orv_core::AnyValue::of(orv_core::image::ExportRequest{orv_core::layout::Size{99.9, 10.5}, 0}));
  backend.export_image(4, 102, orv_core::AnyValue());
  // The rectangle covers the whole 100 by 50 drawing, so the pixel read back in the middle must be
  // red.
  const orv_spec::DrawItem::Fill fill{orv_spec::Shape::Rect{0, 0, 100, 50},
                                     orv_spec::Paint(orv_geometry::Rgba{1, 0, 0, 1})};
  backend.render_drawing(5, 103, {{fill}}, 100, 50, 1.5);
  backend.export_image(6, 103, orv_core::AnyValue());

  // Stops the test here on a wrong count, because the payloads below are picked by position, in
  // the order of the six calls.
  ASSERT_EQ(delivered.size(), 6u);
  const std::uint8_t kinds[] = {kind::image_decoded, kind::image_decoded, kind::image_exported,
                                kind::image_exported, kind::drawing_rendered, kind::image_exported};
  for (std::size_t i = 0; i < delivered.size(); ++i) {
    EXPECT_EQ(delivered[i].event.kind, kinds[i]) << i;
    EXPECT_EQ(delivered[i].context, kNoNode) << i;
  }
  const auto* png_info = payload<std::pair<std::uint64_t, ImageInfo>>(0);
  ASSERT_NE(png_info, nullptr);
  EXPECT_EQ(png_info->second, (ImageInfo{640, 480, 1.0, 0, true}));
  const auto* jpeg_info = payload<std::pair<std::uint64_t, ImageInfo>>(1);
  ASSERT_NE(jpeg_info, nullptr);
  EXPECT_EQ(jpeg_info->second.pixel_width, 17u);
  EXPECT_EQ(jpeg_info->second.pixel_height, 9u);
  EXPECT_FALSE(jpeg_info->second.has_alpha);

  // The shim fits the picture into the size asked (99 by 10), keeping its shape.
  const auto* scaled = payload<std::pair<std::uint64_t, Bytes>>(2);
  ASSERT_NE(scaled, nullptr);
  // The height is the tighter limit: 10 / 480 is 1 / 48, and 640 / 48 is 13.3, cut to 13.
  EXPECT_EQ(png_size(scaled->second), std::pair(13u, 10u));
  EXPECT_TRUE(pngcheck_accepts(scaled->second, temporary));
  // The JPEG's pixels come back as a PNG of its own size.
  const auto* from_jpeg = payload<std::pair<std::uint64_t, Bytes>>(3);
  ASSERT_NE(from_jpeg, nullptr);
  EXPECT_EQ(png_size(from_jpeg->second), std::pair(17u, 9u));
  EXPECT_TRUE(pngcheck_accepts(from_jpeg->second, temporary));

  const auto* rendered = payload<std::pair<std::uint64_t, ImageInfo>>(4);
  ASSERT_NE(rendered, nullptr);
  // The pixel size is the drawing's size times its scale: 100 * 1.5 = 150 and 50 * 1.5 = 75.
  EXPECT_EQ(rendered->second, (ImageInfo{150, 75, 1.5, 255, true}));
  const auto* drawn = payload<std::pair<std::uint64_t, Bytes>>(5);
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(png_size(drawn->second), std::pair(150u, 75u));
  const auto picture = orv_ui::decode_png(drawn->second);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->pixel(75, 37)[2], 255);  // red (blue, green, red, alpha), all over
  EXPECT_EQ(picture->pixel(75, 37)[0], 0);

  for (std::uint64_t key : {101, 102, 103}) backend.release_image(key);
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
