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
    std::string pattern = (fs::temp_directory_path() / "orv-folders-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    old_umask = ::umask(022);  // the usual one, which would leave 0755
  }
  void TearDown() override {
    ::umask(old_umask);
    fs::remove_all(root);
  }
  static unsigned mode_of(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
  }

  fs::path root;
  mode_t old_umask = 0;
};

TEST_F(PrivateFolders, MakesEachMissingFolderPrivateAndLeavesExistingOnesAlone) {
  ::chmod(root.c_str(), 0755);
  EXPECT_FALSE(create_private_folders(root / "a" / "b" / "c"));
  for (const fs::path& made : {root / "a", root / "a" / "b", root / "a" / "b" / "c"})
    EXPECT_EQ(mode_of(made), 0700u) << made;
  EXPECT_EQ(mode_of(root), 0755u);
  ::chmod((root / "a").c_str(), 0750);
  EXPECT_FALSE(create_private_folders(root / "a" / "b" / "c" / ""));  // all there: nothing changes
  EXPECT_EQ(mode_of(root / "a"), 0750u);
}

TEST_F(PrivateFolders, AFileInTheWayIsAnError) {
  std::ofstream(root / "file") << "x";
  EXPECT_EQ(create_private_folders(root / "file"), std::errc::not_a_directory);
  EXPECT_EQ(create_private_folders(root / "file" / "below"), std::errc::not_a_directory);
  EXPECT_FALSE(fs::exists(root / "file" / "below"));
}

}  // namespace
}  // namespace platform_os
