#include "orv/base/private_file.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <optional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "orv/base/fd_write.hpp"
#include "orv/base/scope_guard.hpp"
#include "orv/testing/file_size_limit.hpp"
#include "orv/testing/fresh_process.hpp"
#include "orv/testing/temp_folder.hpp"
#include "orv/testing/writes_take_nothing.hpp"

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

mode_t mode_of(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

// A file others may read (a picture) keeps the permissions of the file it
// replaces, and a new one takes the umask's say; only a regular file is
// ever replaced.
TEST_F(PrivateFileTest, AReplacementOfKeptModeKeepsTheOldPermissionsAndRefusesAnythingButARegularFile) {
  const ReplaceMode kept{0644, true};
  {
    const mode_t saved_umask = ::umask(027);
    const orv::ScopeExit restore_umask([saved_umask] { ::umask(saved_umask); });
    ASSERT_TRUE(replace_file(dir_ / "new.png", (dir_ / ".t-").string(), ".png", kept, "fresh"));
    EXPECT_EQ(mode_of(dir_ / "new.png"), 0640u);
    std::ofstream(dir_ / "private.png") << "old";
    ASSERT_EQ(::chmod((dir_ / "private.png").c_str(), 0600), 0);
    std::ofstream(dir_ / "shared.png") << "old";
    ASSERT_EQ(::chmod((dir_ / "shared.png").c_str(), 0664), 0);  // wider than the umask lets a new file be
    for (const auto* name : {"private.png", "shared.png"}) {
      const mode_t before = mode_of(dir_ / name);
      ASSERT_TRUE(replace_file(dir_ / name, (dir_ / ".t-").string(), ".png", kept, "new")) << name;
      EXPECT_EQ(read_regular(dir_ / name, 16).value(), "new") << name;
      EXPECT_EQ(mode_of(dir_ / name), before) << name;
    }
  }

  std::ofstream(dir_ / "target") << "keep";
  std::filesystem::create_symlink(dir_ / "target", dir_ / "link.png");
  ASSERT_EQ(::mkfifo((dir_ / "fifo.png").c_str(), 0600), 0);
  std::filesystem::create_directory(dir_ / "folder.png");
  for (const auto* name : {"link.png", "fifo.png", "folder.png"}) {
    const auto refused = replace_file(dir_ / name, (dir_ / ".t-").string(), ".png", kept, "new");
    ASSERT_FALSE(refused) << name;
    EXPECT_EQ(refused.error(), "not a regular file") << name;
  }
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "link.png"));
  EXPECT_EQ(read_regular(dir_ / "target", 16).value(), "keep");
  EXPECT_EQ(names(), (std::vector<std::string>{"fifo.png", "folder.png", "link.png", "new.png", "private.png",
                                               "shared.png", "target"}));
}

// Content written by a function, as an encoder streams it: what it says
// when it fails is the reason given, and a disk that fills up half way
// keeps the old file, with its mode, and leaves no temporary.
TEST_F(PrivateFileTest, AStreamedReplacementThatFailsKeepsTheOldFileWhole) {
  const auto path = dir_ / "picture.png";
  std::ofstream(path) << "old";
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  const auto in_two_parts = [](int fd) -> std::expected<void, std::string> {
    if (!orv::write_all(fd, "first part, ") || !orv::write_all(fd, "second part")) return std::unexpected("cut");
    return {};
  };
  const auto refusing = [](int fd) -> std::expected<void, std::string> {
    orv::write_all(fd, "half");
    return std::unexpected("the encoder gave up");
  };
  std::expected<void, std::string> full;
  {
    const orv::testing::FileSizeLimit limit(4);
    full = replace_file_with(path, (dir_ / ".t-").string(), ".png", {0644, true}, in_two_parts);
  }
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error(), "cannot write the temporary file: cut");
  const auto refused = replace_file_with(path, (dir_ / ".t-").string(), ".png", {0644, true}, refusing);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "cannot write the temporary file: the encoder gave up");
  EXPECT_EQ(read_regular(path, 64).value(), "old");
  EXPECT_EQ(names(), std::vector<std::string>{"picture.png"});

  ASSERT_TRUE(replace_file_with(path, (dir_ / ".t-").string(), ".png", {0644, true}, in_two_parts));
  EXPECT_EQ(read_regular(path, 64).value(), "first part, second part");
  EXPECT_EQ(mode_of(path), 0640u);
  EXPECT_EQ(names(), std::vector<std::string>{"picture.png"});
}

std::size_t open_descriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// An encoder that throws half way (out of memory for a large picture) is a
// failure like any other: the fault reaches the caller, and neither the
// temporary file nor its descriptor outlives it.
TEST_F(PrivateFileTest, AWriterThatThrowsLeavesNeitherTemporaryNorDescriptor) {
  const auto path = dir_ / "picture.png";
  std::ofstream(path) << "old";
  const auto throwing = [](int fd) -> std::expected<void, std::string> {
    orv::write_all(fd, "half");
    throw std::runtime_error("out of memory");
  };
  const std::size_t descriptors = open_descriptors();
  for (const ReplaceMode mode : {ReplaceMode{0644, true}, kPrivateMode})
    EXPECT_THROW((void)replace_file_with(path, (dir_ / ".t-").string(), ".png", mode, throwing), std::runtime_error);
  EXPECT_EQ(open_descriptors(), descriptors);
  EXPECT_EQ(read_regular(path, 16).value(), "old");
  EXPECT_EQ(names(), std::vector<std::string>{"picture.png"});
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

// A write that takes no bytes sets no error of its own; every caller names
// the failure from errno, which must then say why ("Success" would be left
// from before).
TEST_F(PrivateFileTest, AWriteThatTakesNothingFailsAsAFullDisk) {
  orv::testing::in_fresh_process([&] {
    const int fd = ::open((dir_ / "file").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(orv::testing::make_writes_take_nothing(fd));
    errno = 0;
    EXPECT_FALSE(orv::write_all(fd, "text"));
    EXPECT_EQ(errno, ENOSPC);
  });
}

// A settings file the user keeps elsewhere behind a link is saved where
// the link leads, so the link stays and the file it names gets the text.
TEST_F(PrivateFileTest, AReplacementTargetIsWhereTheUsersLinksLead) {
  std::filesystem::create_directory(dir_ / "dotfiles");
  std::ofstream(dir_ / "dotfiles" / "store") << "old";
  std::filesystem::create_symlink(dir_ / "dotfiles" / "store", dir_ / "absolute");
  std::filesystem::create_symlink("dotfiles/store", dir_ / "relative");
  std::filesystem::create_symlink("relative", dir_ / "chain");
  std::filesystem::create_symlink("dotfiles/new", dir_ / "dangling");
  std::filesystem::create_symlink("loop-b", dir_ / "loop-a");
  std::filesystem::create_symlink("loop-a", dir_ / "loop-b");
  // What these lead to is no file a rename may replace.
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink("fifo", dir_ / "to-fifo");
  std::filesystem::create_symlink("dotfiles", dir_ / "to-folder");
  struct Case {
    std::filesystem::path path;
    std::optional<std::filesystem::path> target;  // none: refused with `error`
    std::string_view error = {};
  };
  const Case cases[] = {
      {dir_ / "plain", dir_ / "plain"},
      {dir_ / "absolute", dir_ / "dotfiles" / "store"},
      {dir_ / "relative", dir_ / "dotfiles" / "store"},
      {dir_ / "chain", dir_ / "dotfiles" / "store"},
      {dir_ / "dangling", dir_ / "dotfiles" / "new"},
      {dir_ / "loop-a", std::nullopt, "Too many levels of symbolic links"},
      {dir_ / "to-fifo", std::nullopt, "not a regular file"},
      {dir_ / "to-folder", std::nullopt, "not a regular file"},
  };
  for (const Case& c : cases) {
    const auto target = replacement_target(c.path);
    ASSERT_EQ(target.has_value(), c.target.has_value()) << c.path;
    if (!target) {
      EXPECT_EQ(target.error(), c.error) << c.path;
      continue;
    }
    EXPECT_EQ(target->lexically_normal(), *c.target) << c.path;
    ASSERT_TRUE(replace_privately(*target, target->string() + ".", ".tmp", "new")) << c.path;
    EXPECT_EQ(read_regular(c.path, 16).value(), "new") << c.path;
  }
  for (const char* link : {"absolute", "relative", "chain", "dangling"})
    EXPECT_TRUE(std::filesystem::is_symlink(dir_ / link)) << link;
  EXPECT_TRUE(std::filesystem::is_fifo(dir_ / "fifo"));
}

// A link someone else planted in a folder open to them is not followed,
// as the system does not follow it in a shared folder: the file it leads to
// is never written.
TEST_F(PrivateFileTest, AnotherUsersLinkIsNoReplacementTarget) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  std::ofstream(dir_ / "victim") << "victim's text";
  std::filesystem::create_symlink(dir_ / "victim", dir_ / "planted");
  ASSERT_EQ(::lchown((dir_ / "planted").c_str(), 65534, 65534), 0);
  EXPECT_EQ(replacement_target(dir_ / "planted"), dir_ / "planted");
}

}  // namespace
}  // namespace orv::file
