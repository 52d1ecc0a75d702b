#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "demo_scene.hpp"
#include "orv/ui/png.hpp"
#include "orv/ui/snapshot.hpp"
#include "orv/testing/file_size_limit.hpp"
#include "orv/testing/fresh_process.hpp"
#include "orv/testing/scoped_env.hpp"
#include "orv/testing/temp_folder.hpp"
#include "orv/testing/writes_take_nothing.hpp"
#include "ui_fixture.hpp"

namespace orv_ui {
namespace {

using testing_support::UiFixture;
namespace fs = std::filesystem;

std::vector<std::uint8_t> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The mean absolute difference per channel, in 0..255, and the largest.
struct Difference {
  double mean = 0;
  int max = 0;
};

Difference compare(const Bitmap& a, const Bitmap& b) {
  Difference d;
  long long total = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      for (int c = 0; c < 4; ++c) {
        int diff = std::abs(int(a.pixel(x, y)[c]) - int(b.pixel(x, y)[c]));
        total += diff;
        d.max = std::max(d.max, diff);
      }
  d.mean = double(total) / (double(a.width) * a.height * 4);
  return d;
}

// ORV_UPDATE_GOLDEN=1 rewrites the golden image from the current rendering.
TEST(Snapshot, DemoSceneMatchesTheGoldenImage) {
  UiFixture f(ui_demo::kDemoSize);
  f.window->set_content(ui_demo::build_demo_scene());
  fs::path golden = fs::path(ORV_UI_GOLDEN_DIR) / "demo_scene.png";
  const char* update = std::getenv("ORV_UPDATE_GOLDEN");
  if (update && std::string_view(update) == "1") {
    ASSERT_TRUE(write_snapshot(*f.window, golden));
    GTEST_SKIP() << "wrote " << golden;
  }
  auto expected = read_png_file(golden);
  ASSERT_TRUE(expected) << expected.error().message;
  Bitmap actual = f.window->snapshot();
  ASSERT_EQ(actual.width, expected->width);
  ASSERT_EQ(actual.height, expected->height);
  // Font rasterisers of other versions may move an edge pixel; the layout may not.
  Difference d = compare(actual, *expected);
  EXPECT_LT(d.mean, 1.0);
}

// The snapshot directory lasts for the whole process and a snapshot never
// replaces a file, so a test first clears the names it writes there.
void clear_in_snapshot_directory(std::initializer_list<const char*> names) {
  auto dir = snapshot_directory();
  ASSERT_TRUE(dir);
  for (const char* name : names) fs::remove(*dir / name);
}

TEST(Snapshot, FilesAreEightBitRgbaWithoutInterlaceAndReadBack) {
  clear_in_snapshot_directory({"format-check.png"});
  UiFixture f({64, 32});
  Ref<Element> root = Element::make(Kind::grid);
  root->set(Prop::background, solid(Color::argb(0x80FF0000)));  // half-transparent red
  f.window->set_content(root);
  auto path = take_snapshot(*f.window, "format-check");
  ASSERT_TRUE(path) << path.error().message;
  auto bytes = read_bytes(*path);
  ASSERT_GT(bytes.size(), 33u);
  EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR");
  EXPECT_EQ(bytes[24], 8) << "bit depth";
  EXPECT_EQ(bytes[25], 6) << "colour type RGBA";
  EXPECT_EQ(bytes[28], 0) << "not interlaced";
  auto read = decode_png(bytes);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->width, 64);
  // Red at half alpha over the opaque page background: blended, fully opaque.
  const std::uint8_t* p = read->pixel(10, 10);
  EXPECT_EQ(p[3], 255);
  EXPECT_NEAR(p[2], (255 + 0xF3) / 2, 2);
  EXPECT_NEAR(p[1], 0xF3 / 2, 2);
}

TEST(Snapshot, NamedSnapshotsGoIntoAPrivateDirectoryAndNeverReplaceAFile) {
  clear_in_snapshot_directory({"once.png"});
  UiFixture f({16, 16});
  f.window->set_content(Element::make(Kind::grid));
  auto dir = snapshot_directory();
  ASSERT_TRUE(dir);
  struct stat st{};
  ASSERT_EQ(::stat(dir->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::getuid());
  EXPECT_NE(dir->filename().string(), "orv-snapshots-XXXXXX");

  ASSERT_TRUE(take_snapshot(*f.window, "once"));
  auto again = take_snapshot(*f.window, "once");
  ASSERT_FALSE(again);
  for (const char* bad : {"", "../escape", "a/b", "..", "sp ace", "new\nline"})
    EXPECT_FALSE(take_snapshot(*f.window, bad)) << bad;
}

// A TMPDIR that names no folder falls back to /tmp, as the system's own
// tools do, instead of failing every snapshot of the process.
TEST(Snapshot, AStaleTmpdirFallsBackToTheSystemFolder) {
  orv::testing::in_fresh_process([] {
    orv::testing::ScopedEnv env;
    env.set("TMPDIR", "/nonexistent/orv-snapshot-tmpdir");
    auto dir = snapshot_directory();
    ASSERT_TRUE(dir) << dir.error().message;
    EXPECT_EQ(dir->parent_path(), fs::path("/tmp"));
  });
}

TEST(Snapshot, WritingRefusesLinksAndFifosAndReportsArmedFailures) {
  clear_in_snapshot_directory({"victim.txt", "link.png", "armed.png"});
  UiFixture f({16, 16});
  f.window->set_content(Element::make(Kind::grid));
  auto dir = snapshot_directory();
  ASSERT_TRUE(dir);
  fs::path target = *dir / "victim.txt", link = *dir / "link.png";
  std::ofstream(target) << "keep";
  fs::create_symlink(target, link);
  EXPECT_FALSE(write_snapshot(*f.window, link));
  EXPECT_EQ(read_bytes(target).size(), 4u);
  EXPECT_TRUE(fs::is_symlink(link));

  // A FIFO is never written into, even when someone is reading it.
  const fs::path fifo = *dir / "fifo.png";
  fs::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const auto into_fifo = write_snapshot(*f.window, fifo);
  char byte = 0;
  EXPECT_LE(::read(reader, &byte, 1), 0);
  ::close(reader);
  ASSERT_FALSE(into_fifo);
  EXPECT_NE(into_fifo.error().message.find(": not a regular file"), std::string::npos) << into_fifo.error().message;
  fs::remove(fifo);

  test_control::arm_failure("Snapshot.write");
  auto failed = write_snapshot(*f.window, *dir / "armed.png");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "Snapshot.write failed");
  EXPECT_FALSE(fs::exists(*dir / "armed.png"));
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Writes that fail half way, as on a full disk: the file a snapshot was to
// replace stays as it was with nothing left beside it, and a named snapshot
// leaves its name free for the next try. Results are checked once the limit
// is lifted, since the test's own output is held to it too.
TEST(Snapshot, AWriteThatFailsHalfWayKeepsTheOldFileAndLeavesNothing) {
  clear_in_snapshot_directory({"full.png"});
  UiFixture f({32, 32});
  f.window->set_content(Element::make(Kind::grid));
  const orv::testing::TempFolder folder("orv-snapshot-full");
  const fs::path kept = folder / "kept.png";
  std::ofstream(kept) << "the previous picture";
  ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);

  std::expected<void, UiError> replaced;
  std::expected<fs::path, UiError> named;
  {
    // Past the PNG signature, inside its first chunk.
    const orv::testing::FileSizeLimit full(16);
    replaced = write_snapshot(*f.window, kept);
    named = take_snapshot(*f.window, "full");
  }
  ASSERT_FALSE(replaced);
  EXPECT_NE(replaced.error().message.find("File too large"), std::string::npos) << replaced.error().message;
  const std::vector<std::uint8_t> previous = read_bytes(kept);
  EXPECT_EQ(std::string(previous.begin(), previous.end()), "the previous picture");
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"kept.png"});
  ASSERT_FALSE(named);
  auto dir = snapshot_directory();
  ASSERT_TRUE(dir);
  EXPECT_FALSE(fs::exists(*dir / "full.png"));

  EXPECT_TRUE(take_snapshot(*f.window, "full"));
  ASSERT_TRUE(write_snapshot(*f.window, kept));
  EXPECT_TRUE(decode_png(read_bytes(kept)));
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"kept.png"});
  struct stat st {};
  ASSERT_EQ(::stat(kept.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "a replaced picture keeps its permissions";
}

TEST(Png, DecodingRefusesBadDataAndOversizedHeadersBeforeAllocating) {
  EXPECT_FALSE(decode_png(std::vector<std::uint8_t>{1, 2, 3}));
  Bitmap small = Bitmap::blank(2, 2);
  auto bytes = encode_png(small);
  ASSERT_TRUE(bytes);
  // Rewrite the header's size to 20000 x 20000 (CRC left stale: the size check comes first).
  struct Case {
    std::uint32_t width, height;
  };
  for (Case c : {Case{20000, 1}, Case{1, 20000}, Case{9000, 9000}}) {
    std::vector<std::uint8_t> big = *bytes;
    for (int i = 0; i < 4; ++i) {
      big[16 + i] = static_cast<std::uint8_t>(c.width >> (24 - 8 * i));
      big[20 + i] = static_cast<std::uint8_t>(c.height >> (24 - 8 * i));
    }
    auto decoded = decode_png(big);
    EXPECT_FALSE(decoded) << c.width << "x" << c.height;
  }
}

// The reason of a failed write is taken when the write fails: the encoder
// goes on working after it, and a write that takes nothing sets no reason
// ("Success" would be left from before).
TEST(Png, AFailedWriteIsReportedWithItsOwnReason) {
  orv::testing::in_fresh_process([] {
    const orv::testing::TempFolder folder("orv-png-write");
    const Bitmap picture = Bitmap::blank(64, 64);
    const int fd = ::open((folder / "picture.png").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(orv::testing::make_writes_take_nothing(fd));
    errno = 0;
    const auto written = write_png(fd, picture);
    ::close(fd);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message, "writing the PNG failed: No space left on device");
  });
}

TEST(Png, RoundTripKeepsPremultipliedPixels) {
  Bitmap b = Bitmap::blank(3, 1);
  const std::uint8_t pixels[3][4] = {{0, 0, 255, 255}, {40, 20, 10, 128}, {0, 0, 0, 0}};
  for (int x = 0; x < 3; ++x) std::copy(pixels[x], pixels[x] + 4, b.pixel(x, 0));
  auto bytes = encode_png(b);
  ASSERT_TRUE(bytes);
  auto back = decode_png(*bytes);
  ASSERT_TRUE(back);
  for (int x = 0; x < 3; ++x)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(back->pixel(x, 0)[c], pixels[x][c], 1) << x << "," << c;
}

}  // namespace
}  // namespace orv_ui
