#include "orv/base/private_file.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <optional>

#include <gtest/gtest.h>

#include "orv/testing/file_size_limit.hpp"
#include "orv/testing/temp_folder.hpp"

namespace orv::file {
namespace {

class PrivateFileTest : public ::testing::Test {
 protected:
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) out.push_back(entry.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }

  const orv::testing::TempFolder dir_{"orv-private-file"};
};

TEST_F(PrivateFileTest, OnlyRegularFilesAreReadAndNothingBlocks) {
  std::ofstream(dir_ / "file") << "text";
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(dir_ / "folder");
  std::filesystem::create_symlink(dir_ / "file", dir_ / "link");
  struct Case {
    std::filesystem::path path;
    std::size_t max_bytes;
    std::optional<std::string> text;
    bool missing;
    std::string message;
  };
  const Case cases[] = {
      {dir_ / "file", 4, "text", false, ""},
      {dir_ / "link", 4, "text", false, ""},
      {dir_ / "file", 3, std::nullopt, false, "larger than 3 bytes"},
      // A file whose size the system does not tell beforehand is bounded
      // while it is read.
      {"/proc/self/cmdline", 2, std::nullopt, false, "larger than 2 bytes"},
      {dir_ / "absent", 4, std::nullopt, true, "No such file or directory"},
      {dir_ / "file" / "below", 4, std::nullopt, true, "Not a directory"},
      {dir_ / "fifo", 4, std::nullopt, false, "not a regular file"},
      {dir_ / "folder", 4, std::nullopt, false, "not a regular file"},
      {"/dev/zero", 4, std::nullopt, false, "not a regular file"},
  };
  for (const Case& c : cases) {
    const auto read = read_regular(c.path, c.max_bytes);
    EXPECT_EQ(read ? std::optional(*read) : std::nullopt, c.text) << c.path;
    if (read) continue;
    EXPECT_EQ(read.error().missing, c.missing) << c.path;
    EXPECT_EQ(read.error().message, c.message) << c.path;
  }
}

TEST_F(PrivateFileTest, AReplacementIsPrivateAndLeavesNoTemporary) {
  const auto path = dir_ / "store";
  std::ofstream(path) << "old";
  ASSERT_TRUE(replace_privately(path, path.string() + ".", ".tmp", "new"));
  EXPECT_EQ(read_regular(path, 16).value(), "new");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(names(), std::vector<std::string>{"store"});

  const auto failed = replace_privately(path, path.string() + ".", ".tmp", "lost",
                                        [](const char*, const char*) { return -1; });
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().starts_with("cannot rename it into place: ")) << failed.error();
  EXPECT_EQ(read_regular(path, 16).value(), "new");
  EXPECT_EQ(names(), std::vector<std::string>{"store"});

  const auto no_folder = replace_privately(dir_ / "absent" / "store", (dir_ / "absent" / "store.").string(), ".tmp", "");
  ASSERT_FALSE(no_folder);
  EXPECT_EQ(no_folder.error(), "cannot create the temporary file: No such file or directory");

  // Without the syncs the replacement is the same on disk.
  ASSERT_TRUE(replace_privately(path, path.string() + ".", ".tmp", "quick", &std::rename, false));
  EXPECT_EQ(read_regular(path, 16).value(), "quick");
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(names(), std::vector<std::string>{"store"});
}

// A disk that fills up half way through the new text (root is held to
// the limit too): the old file stays whole and no temporary is left, with
// or without the syncs. Checked once the limit is lifted.
TEST_F(PrivateFileTest, AReplacementTheDiskRefusesHalfWayKeepsTheOldFile) {
  const auto path = dir_ / "store";
  std::ofstream(path) << "old";
  std::expected<void, std::string> results[2];
  {
    const orv::testing::FileSizeLimit full(4);
    results[0] = replace_privately(path, path.string() + ".", ".tmp", "longer than four bytes");
    results[1] = replace_privately(path, path.string() + ".", ".tmp", "longer than four bytes", &std::rename, false);
  }
  for (const auto& result : results) {
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "cannot write the temporary file: File too large");
  }
  EXPECT_EQ(read_regular(path, 16).value(), "old");
  EXPECT_EQ(names(), std::vector<std::string>{"store"});
}

// A save killed before its rename leaves its temporary file behind; the
// next process's first save removes those, and nothing else.
TEST_F(PrivateFileTest, TheFirstReplacementRemovesTheStaleTemporariesOfItsFile) {
  const auto path = dir_ / "kept.store";
  const auto make = [&](const std::string& name, bool stale) {
    std::ofstream(dir_ / name) << "x";
    if (!stale) return;
    const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir_ / name).c_str(), times, 0), 0);
  };
  make("kept.store.Ab3xYz.tmp", true);    // left by a killed save
  make("kept.store.Qr7sTu.tmp", false);   // another process's save in progress
  make("kept.store.Ab3xY.tmp", true);     // not named as this file's temporaries
  make("kept.store.Ab3x-z.tmp", true);
  make("kept.store.Ab3xYz.partial", true);
  make("other.store.Ab3xYz.tmp", true);
  std::filesystem::create_directory(dir_ / "kept.store.Fo1der.tmp");
  std::filesystem::create_symlink(dir_ / "other.store.Ab3xYz.tmp", dir_ / "kept.store.L1nk00.tmp");
  const std::vector<std::string> others{"kept.store", "kept.store.Ab3x-z.tmp", "kept.store.Ab3xY.tmp",
                                        "kept.store.Ab3xYz.partial", "kept.store.Fo1der.tmp",
                                        "kept.store.L1nk00.tmp", "kept.store.Qr7sTu.tmp", "other.store.Ab3xYz.tmp"};
  ASSERT_TRUE(replace_privately(path, path.string() + ".", ".tmp", "new"));
  EXPECT_EQ(names(), others);
  EXPECT_EQ(read_regular(path, 16).value(), "new");
}

}  // namespace
}  // namespace orv::file
