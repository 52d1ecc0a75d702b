// Folders made for the user's own files: private when made, untouched when
// they were there already.

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "platform/os/private_folders.hpp"

namespace platform_os {
namespace {

namespace fs = std::filesystem;

class PrivateFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so it needs a string it may change.
    std::string pattern = (fs::temp_directory_path() / "orv-folders-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    // The umask belongs to the whole process, so TearDown puts the old one back.
    old_umask = ::umask(022);  // the usual one, which would leave 0755
  }
  void TearDown() override {
    ::umask(old_umask);
    fs::remove_all(root);
  }
  // Answers 0 for a path that cannot be examined, so a folder that was never made fails the
  // comparison with 0700.
  static unsigned mode_of(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
  }

  fs::path root;
  mode_t old_umask = 0;
};

TEST_F(PrivateFolders, MakesEachMissingFolderPrivateAndLeavesExistingOnesAlone) {
  ::chmod(root.c_str(), 0755);
  // An error code converts to false when there is no error, so this expects success.
  EXPECT_FALSE(create_private_folders(root / "a" / "b" / "c"));
  for (const fs::path& made : {root / "a", root / "a" / "b", root / "a" / "b" / "c"})
    EXPECT_EQ(mode_of(made), 0700u) << made;
  EXPECT_EQ(mode_of(root), 0755u);
  ::chmod((root / "a").c_str(), 0750);
  // The empty last part adds a trailing slash, which must not count as one more folder to make.
  // The 0750 set above would show it if an existing folder were made private again.
  EXPECT_FALSE(create_private_folders(root / "a" / "b" / "c" / ""));  // all there: nothing changes
  EXPECT_EQ(mode_of(root / "a"), 0750u);
}

TEST_F(PrivateFolders, AFileInTheWayIsAnError) {
  std::ofstream(root / "file") << "x";
  EXPECT_EQ(create_private_folders(root / "file"), std::errc::not_a_directory);
  // The file now stands where a parent folder should be, which must give the same error as a file
  // at the end of the path.
  EXPECT_EQ(create_private_folders(root / "file" / "below"), std::errc::not_a_directory);
  EXPECT_FALSE(fs::exists(root / "file" / "below"));
}

// Links on the way are followed as the system follows them; one that leads
// nowhere, to a file or round in a loop is an error, never success.
TEST_F(PrivateFolders, LinksOnTheWayAreFollowedOrGiveTheirError) {
  fs::create_directory(root / "real");
  std::ofstream(root / "file") << "x";
  fs::create_directory_symlink(root / "real", root / "to-folder");
  fs::create_symlink(root / "missing", root / "dangling");
  fs::create_symlink(root / "file", root / "to-file");
  // A link can be made before its target exists, which is how the two come to point at each other.
  fs::create_symlink(root / "loop-b", root / "loop-a");
  fs::create_symlink(root / "loop-a", root / "loop-b");
  struct Case {
    // An empty code stands for success.
    fs::path folder;
    std::error_code error;
  };
  const Case kCases[] = {
      {root / "to-folder", {}},
      {root / "to-folder" / "below", {}},
      {root / "dangling", std::make_error_code(std::errc::no_such_file_or_directory)},
      {root / "dangling" / "below", std::make_error_code(std::errc::no_such_file_or_directory)},
      {root / "to-file", std::make_error_code(std::errc::not_a_directory)},
      {root / "to-file" / "below", std::make_error_code(std::errc::not_a_directory)},
      {root / "loop-a", std::make_error_code(std::errc::too_many_symbolic_link_levels)},
      {root / "loop-a" / "below", std::make_error_code(std::errc::too_many_symbolic_link_levels)},
  };
  // Two error codes are equal only if value and category both match, so the function must report
  // these in the generic category.
  for (const Case& c : kCases) EXPECT_EQ(create_private_folders(c.folder), c.error) << c.folder;
  // The folder asked for under the link must appear in the link's target.
  EXPECT_TRUE(fs::is_directory(root / "real" / "below"));
  // Following the dangling link must not create what it points to.
  EXPECT_FALSE(fs::exists(root / "missing"));
  std::ifstream file(root / "file");
  std::string text;
  file >> text;
  EXPECT_EQ(text, "x");
}

}  // namespace
}  // namespace platform_os
