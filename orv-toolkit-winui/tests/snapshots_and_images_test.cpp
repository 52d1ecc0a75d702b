/*
 * Window snapshots, image decoding, image export and off-screen drawings are run through the
 * backend with a scripted shim. A snapshot returns its result directly: the shim writes a picture
 * into a temporary directory, and the backend reads it back and removes the directory. The other
 * three answer with an event on kNoNode that pairs the request id with a result or an error.
 * Decoding and drawing also keep a record under the image key, which has to agree with what the
 * shim holds, so failures must leave none.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "orv/core/image/export_request.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/spec/image/image_error.hpp"
#include "orv/testing/scoped_env.hpp"
#include "orv/testing/temp_folder.hpp"
#include "orv/toolkit_winui/canvas_items.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"
#include "winui_fixture.hpp"

namespace orv_toolkit_winui {
namespace {

namespace fs = std::filesystem;
namespace kind = orv_core::tree::event_kind;
using orv_core::AnyValue;
using orv_core::ImageInfo;
using Bytes = std::vector<std::uint8_t>;

// The system temporary directory of these tests, a fresh one each.
class TemporaryDirectory {
 public:
  // folder_ is declared before env_, so it exists when TMPDIR is pointed at it and is destroyed
  // after env_.
  TemporaryDirectory() { env_.set("TMPDIR", folder_.path().string()); }
  const fs::path& path() const { return folder_.path(); }

 private:
  const orv::testing::TempFolder folder_{"orv-snapshot-test"};
  orv::testing::ScopedEnv env_;
};

// Lists the direct children of a directory, which must exist, as the iterator throws otherwise.
// Tests use it to show that no snapshot directory is left behind.
std::vector<fs::path> entries(const fs::path& directory) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(directory)) found.push_back(entry.path());
  return found;
}

class SnapshotsAndImages : public ::testing::Test, public testing::WinuiFixture {
 protected:
  void open_main() { backend.main_window = orv_xaml_window_new("Main", 800, 600, 0, 0, nullptr); }
  // The shim's capture writes `picture` to the path it is given, as the
  // native side does, and notes the path and the mode of its directory.
  void capture_writes(std::string_view entry, std::string picture) {
    // The handler runs long after this function has returned, so it holds its own copy of the
    // picture.
    shim.on(entry, [this, picture](orv::testing::FakeCall& call) {
      written_to = call.text(1).value();
      struct stat info {};
      ::stat(written_to.parent_path().c_str(), &info);
      // The mode has to be read during the capture, because the directory is gone once
      // snapshot_view returns. The mask leaves the permission bits.
      directory_mode = info.st_mode & 0777;
      std::ofstream(written_to, std::ios::binary) << picture;
    });
  }

  // Declared before backend, so TMPDIR already points at the fresh folder when the backend is
  // built.
  TemporaryDirectory temporary;
  WinuiBackend backend{{}};
  fs::path written_to;
  unsigned directory_mode = 0;
};

TEST_F(SnapshotsAndImages, WithoutAMainWindowThereIsNoSnapshot) {
  EXPECT_EQ(backend.snapshot_view(), orv_core::PngResult(std::unexpected(std::string("no window"))));
  EXPECT_EQ(shim.count("orv_xaml_snapshot_window"), 0u);
  EXPECT_TRUE(entries(temporary.path()).empty());  // the file system is not touched
}

TEST_F(SnapshotsAndImages, TheSnapshotIsReadFromAPrivateDirectoryThatGoesWithIt) {
  open_main();
  // Someone else's link at the name a snapshot once had.
  const fs::path predictable = temporary.path() / ("orv-xaml-snap-" + std::to_string(::getpid()) + ".png");
  const fs::path target = temporary.path() / "victim";
  std::ofstream(target) << "keep";
  // A picture written straight to this name would go through the link and replace "keep" in the
  // target, which the end of the test reads back.
  fs::create_symlink(target, predictable);

  capture_writes("orv_xaml_snapshot_window", "\x89PNG picture");
  const orv_core::PngResult answer = backend.snapshot_view();
  ASSERT_TRUE(answer.has_value()) << answer.error();
  EXPECT_EQ(std::string(answer->begin(), answer->end()), "\x89PNG picture");
  // The file name is the same as the link's, but it lies in a directory of its own, one level
  // below the temporary directory.
  EXPECT_EQ(written_to.filename(), predictable.filename());
  EXPECT_NE(written_to.parent_path(), temporary.path());
  EXPECT_EQ(written_to.parent_path().parent_path(), temporary.path());
  EXPECT_EQ(directory_mode, 0700u);
  EXPECT_FALSE(fs::exists(written_to.parent_path()));  // file and directory are gone
  EXPECT_TRUE(fs::is_symlink(predictable));
  std::string kept;
  std::ifstream(target) >> kept;
  EXPECT_EQ(kept, "keep");
}


TEST_F(SnapshotsAndImages, AnUnusableTmpdirFallsBackToTmp) {
  open_main();
  capture_writes("orv_xaml_snapshot_window", "\x89PNG picture");
  // Three kinds of unusable value: empty, not absolute, and absolute but missing. Each must end in
  // a directory under /tmp that is removed again.
  for (const std::string& tmpdir : {std::string(), std::string("relative"), (temporary.path() / "missing").string()}) {
    orv::testing::ScopedEnv env;
    env.set("TMPDIR", tmpdir);
    const orv_core::PngResult answer = backend.snapshot_view();
    ASSERT_TRUE(answer.has_value()) << "TMPDIR \"" << tmpdir << "\": " << answer.error();
    EXPECT_EQ(written_to.parent_path().parent_path(), fs::path("/tmp"));
    EXPECT_FALSE(fs::exists(written_to.parent_path()));
  }
}
TEST_F(SnapshotsAndImages, AFailedCaptureIsReportedWithItsCode) {
  open_main();
  shim.answer("orv_xaml_snapshot_window", 5);
  EXPECT_EQ(backend.snapshot_view(), orv_core::PngResult(std::unexpected(std::string("snapshot failed (rc=5)"))));
  // The temporary directory is removed on the failure path too.
  EXPECT_TRUE(entries(temporary.path()).empty());
  // A capture that answers success without a file is the file's error.
  shim.answer("orv_xaml_snapshot_window", 0);
  const orv_core::PngResult missing = backend.snapshot_view();
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), std::strerror(ENOENT));
  EXPECT_TRUE(entries(temporary.path()).empty());
}

TEST_F(SnapshotsAndImages, ASecondaryWindowIsCapturedOnItsOwn) {
  open_main();
  orv_core::WindowSpec spec;
  spec.width = spec.height = 100;
  // The main window is w1, so this one becomes w2, the name checked below.
  const orv_core::NativeHandle root = backend.open_window({3, 1}, spec, false).value();
  // Both captures are scripted with different bytes, so picking the wrong window shows in the
  // result.
  capture_writes("orv_xaml_snapshot_window2", "second");
  capture_writes("orv_xaml_snapshot_window", "main");
  EXPECT_EQ(backend.snapshot_window(root), Bytes({'s', 'e', 'c', 'o', 'n', 'd'}));
  EXPECT_EQ(shim.name_of(shim.last("orv_xaml_snapshot_window2").pointer<void>(0)), "w2");
  // A root that is no secondary window is the main window.
  EXPECT_EQ(backend.snapshot_window(handle_of(orv_xaml_container_new())), Bytes({'m', 'a', 'i', 'n'}));
}

TEST_F(SnapshotsAndImages, DecodingDeliversTheRecordOrAFailure) {
  // The header alone is enough for the record: width 40, height 30, and colour type 6, which has
  // alpha.
  const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                     0,    0,   0,   40,  0,    0,    0,    30,   8, 6, 0, 0, 0};
  // In a JPEG frame header the height comes before the width: 0, 10 and then 0, 20, so the picture
  // is 20 wide and 10 high. Its format has no alpha.
  const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xC0, 0, 17, 8, 0, 10, 0, 20, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1};
  backend.image_decode(1, 11, png);
  backend.image_decode(2, 12, jpeg);
  backend.image_decode(3, 13, Bytes{'n', 'o', 'p', 'e'});
  ASSERT_EQ(delivered.size(), 3u);
  for (const testing::Delivered& d : delivered) {
    EXPECT_EQ(d.context, kNoNode);
    EXPECT_EQ(d.event.kind, kind::image_decoded);
  }
  EXPECT_EQ((payload<std::pair<std::uint64_t, ImageInfo>>(0)), std::pair(std::uint64_t{1}, ImageInfo{40, 30, 1.0, 0, true}));
  EXPECT_EQ((payload<std::pair<std::uint64_t, ImageInfo>>(1)).second.has_alpha, false);
  EXPECT_EQ((payload<std::pair<std::uint64_t, ImageInfo>>(1)).second.pixel_width, 20u);
  EXPECT_EQ((payload<std::pair<std::uint64_t, orv_spec::ImageError>>(2)),
            std::pair(std::uint64_t{3}, orv_spec::ImageError::NotDecodable));
  // The failed picture is unregistered by its image key 13, not by its request id 3.
  EXPECT_EQ(shim.last("orv_xaml_image_unregister").integer(0), 13);
  EXPECT_EQ(backend.image_record(11), (ImageInfo{40, 30, 1.0, 0, true}));
  EXPECT_EQ(backend.image_record(13), std::nullopt);
  backend.release_image(11);
  EXPECT_EQ(backend.image_record(11), std::nullopt);
  EXPECT_EQ(shim.last("orv_xaml_image_unregister").integer(0), 11);
  // Bytes that do not decode under a key in use leave it with no image and
  // so with no record of the one it had.
  backend.image_decode(4, 12, Bytes{'n', 'o', 'p', 'e'});
  EXPECT_EQ(shim.last("orv_xaml_image_unregister").integer(0), 12);
  EXPECT_EQ(backend.image_record(12), std::nullopt);
}

TEST_F(SnapshotsAndImages, PicturesPastTheDecodingLimitsAreFailuresNotRecords) {
  // 10000 x 10000 is within any header's range but past the 64,000,000
  // pixels the shim decodes: reported decoded, it could never be drawn.
  const auto png_header = [](std::uint32_t width, std::uint32_t height) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // PNG stores sizes with the high byte first: 10000 is 0x2710 and is written as 0, 0, 0x27,
    // 0x10.
    for (std::uint32_t side : {width, height})
      for (int shift : {24, 16, 8, 0}) png.push_back(std::uint8_t(side >> shift));
    png.insert(png.end(), {8, 6, 0, 0, 0});
    return png;
  };
  backend.image_decode(1, 21, png_header(10000, 10000));
  // This picture has a mere 16385 pixels, so it is the length of a side that refuses it, not the
  // pixel count.
  backend.image_decode(2, 22, png_header(16385, 1));
  // 8000 x 8000 is exactly 64,000,000 pixels and is accepted, so the limit itself is still
  // allowed.
  backend.image_decode(3, 23, png_header(8000, 8000));
  ASSERT_EQ(delivered.size(), 3u);
  for (std::size_t i : {0u, 1u}) {
    EXPECT_EQ((payload<std::pair<std::uint64_t, orv_spec::ImageError>>(i)),
              std::pair(std::uint64_t{i + 1}, orv_spec::ImageError::NotDecodable));
  }
  EXPECT_EQ(backend.image_record(21), std::nullopt);
  EXPECT_EQ(backend.image_record(22), std::nullopt);
  EXPECT_EQ(shim.log("orv_xaml_image_unregister"),
            (std::vector<std::string>{"orv_xaml_image_unregister(21)", "orv_xaml_image_unregister(22)"}));
  EXPECT_EQ((payload<std::pair<std::uint64_t, ImageInfo>>(2)).second.pixel_width, 8000u);
}

TEST_F(SnapshotsAndImages, ExportsTruncateTheSizeAndDeliverTheBytes) {
  using orv_core::image::ExportRequest;
  shim.on("orv_xaml_encode_image", [](orv::testing::FakeCall& call) {
    // The bytes come back with their length, 7, in the fourth argument; image data may contain
    // NUL, so the length cannot be found from the bytes.
    call.result = std::string("PNGDATA");
    *call.pointer<std::int32_t>(3) = 7;
  });
  backend.export_image(1, 7, AnyValue());
  backend.export_image(2, 7, AnyValue::of(ExportRequest{orv_core::layout::Size{99.9, 10.5}, 0}));
  backend.export_image(3, 7, AnyValue::of(ExportRequest{std::nullopt, 1}));
  // Three exports made two calls. No request value means size 0, 0; the size 99.9 x 10.5 is cut to
  // 99 x 10, not rounded; and format 1 is refused before the shim is asked, as export_formats()
  // lists just 0.
  EXPECT_EQ(shim.log("orv_xaml_encode_image"),
            (std::vector<std::string>{"orv_xaml_encode_image(7, 0, 0, ptr)", "orv_xaml_encode_image(7, 99, 10, ptr)"}));
  // A null result is the shim's way of failing, and it is delivered as CannotEncode.
  shim.on("orv_xaml_encode_image", [](orv::testing::FakeCall& call) { call.result = orv::testing::Pointer{nullptr}; });
  backend.export_image(4, 8, AnyValue());
  ASSERT_EQ(delivered.size(), 4u);
  EXPECT_EQ(delivered[0].event.kind, kind::image_exported);
  EXPECT_EQ(delivered[0].context, kNoNode);
  const auto& bytes = payload<std::pair<std::uint64_t, Bytes>>(1);
  EXPECT_EQ(bytes.first, 2u);
  EXPECT_EQ(std::string(bytes.second.begin(), bytes.second.end()), "PNGDATA");
  EXPECT_EQ((payload<std::pair<std::uint64_t, orv_spec::ImageError>>(2)),
            std::pair(std::uint64_t{3}, orv_spec::ImageError::Unsupported));
  EXPECT_EQ((payload<std::pair<std::uint64_t, orv_spec::ImageError>>(3)),
            std::pair(std::uint64_t{4}, orv_spec::ImageError::CannotEncode));
  EXPECT_EQ(backend.export_formats(), Bytes{0});
}

TEST_F(SnapshotsAndImages, ADrawingRendersAtItsPixelSize) {
  orv_spec::DrawItem::Text a;
  a.text = "a";
  orv_spec::DrawItem::Text b;
  b.text = "b";
  const std::vector<orv_spec::DrawItem> items{{a}, {b}};
  backend.render_drawing(1, 21, items, 100, 50, 1.5);
  const orv::testing::FakeCall call = shim.last("orv_xaml_canvas_bitmap");
  EXPECT_EQ(call.integer(0), 21);
  EXPECT_EQ(call.integer(2), 18);  // two records of nine numbers
  // The literal is split because b is a hex digit and would otherwise be read as part of the \x1F
  // escape.
  EXPECT_EQ(call.text(3), "a\x1F" "b");
  // The shim gets pixels, the size times the scale: 100 x 1.5 is 150 and 50 x 1.5 is 75. The
  // record below holds the same pixel size.
  EXPECT_EQ(call.integer(4), 150);
  EXPECT_EQ(call.integer(5), 75);
  EXPECT_EQ(call.real(6), 1.5);
  // An answer other than 0 is a failure: its code ends up in the error text, and key 22 gets no
  // record.
  shim.answer("orv_xaml_canvas_bitmap", 3);
  backend.render_drawing(2, 22, items, 10, 10, 1);
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[0].event.kind, kind::drawing_rendered);
  EXPECT_EQ((payload<std::pair<std::uint64_t, ImageInfo>>(0)), std::pair(std::uint64_t{1}, ImageInfo{150, 75, 1.5, 255, true}));
  EXPECT_EQ(backend.image_record(21), (ImageInfo{150, 75, 1.5, 255, true}));
  const auto& failed = payload<std::pair<std::uint64_t, orv_spec::ExportError>>(1);
  EXPECT_EQ(failed.first, 2u);
  EXPECT_EQ(failed.second, orv_spec::ExportError::failed("Win2D bitmap rendering failed (3)"));
  EXPECT_EQ(backend.image_record(22), std::nullopt);
}

}  // namespace
}  // namespace orv_toolkit_winui

namespace orv_toolkit_winui {
namespace {

// An off-screen drawing names its fonts as a canvas does: by the source of
// a font file found in the font directories, not by the bare family.
TEST_F(SnapshotsAndImages, ADrawingNamesTheFontSourceOfItsTexts) {
  const fs::path font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!fs::exists(font)) GTEST_SKIP() << "no DejaVu Sans on this machine";
  // Serves as the font folder here; its constructor also points TMPDIR at it for the rest of the
  // test.
  TemporaryDirectory dir;
  fs::copy_file(font, dir.path() / "DejaVuSans.ttf");
  orv::testing::ScopedEnv env;
  env.set("ORV_FONT_ROOT", dir.path().string());
  orv_spec::DrawItem::Text text;
  text.text = "a";
  text.family = "DejaVu Sans";
  backend.render_drawing(1, 21, {{text}}, 10, 10, 1);
  const std::string expected = font_source("DejaVu Sans");
  // The expected value comes from font_source itself, so without this check the test would also
  // pass if the lookup fell back to the bare family name.
  EXPECT_TRUE(expected.starts_with("file://")) << expected;
  // A text that names a family puts its font source in front as an entry of its own; the texts
  // without a family in the test above add none.
  EXPECT_EQ(shim.last("orv_xaml_canvas_bitmap").text(3), expected + "\x1F" "a");
}

}  // namespace
}  // namespace orv_toolkit_winui
