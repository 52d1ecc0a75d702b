// The temporary folder every suite shares: fresh, private, under TMPDIR, and
// gone with its contents, but nothing outside it, afterwards.

#include "orv/testing/temp_folder.hpp"

#include <sys/stat.h>

#include <fstream>
#include <system_error>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "orv/testing/scoped_env.hpp"
#include "platform/os/temp_directory.hpp"

namespace orv::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(TempFolder, IsAFreshPrivateFolderUnderTmpdirGoneWithItsContentsButNotWhatTheyLinkTo) {
  // Made before TMPDIR is changed and destroyed after env, so the variable is already put back
  // when this folder goes.
  const TempFolder outer("orv-temp-outer");
  ScopedEnv env;
  env.set("TMPDIR", outer.path().string());
  const fs::path outside = outer / "outside.txt";
  std::ofstream(outside) << "kept";

  // Kept outside the inner scope, since the path is still needed once the folder object is gone.
  fs::path made;
  {
    const TempFolder folder("orv-temp-inner");
    // The same prefix a second time, while the first folder still exists, must give another path.
    const TempFolder again("orv-temp-inner");
    made = folder.path();
    EXPECT_EQ(made.parent_path(), outer.path());
    EXPECT_THAT(made.filename().string(), StartsWith("orv-temp-inner-"));
    EXPECT_NE(again.path(), made);
    struct stat info {};
    ASSERT_EQ(::stat(made.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask drops the file type bits and leaves the permissions: all for the owner, none for
    // anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::is_empty(made));

    fs::create_directories(folder / "a/b");
    std::ofstream(folder / "a/b/file.txt") << "x";
    fs::create_symlink(outside, folder / "a/link.txt");
    // This link leads back to the parent of the folder itself. A removal that followed it would
    // delete outer, outside.txt included.
    fs::create_directory_symlink(outer.path(), folder / "up");
  }
  EXPECT_FALSE(fs::exists(made));
  EXPECT_TRUE(fs::exists(outside)) << "removing a link took its target along";

  // A folder the test already removed ends quietly.
  fs::path removed;
  {
    const TempFolder folder("orv-temp-removed");
    removed = folder.path();
    // The destructor then finds nothing at its path and must not throw, as that would end the
    // whole test program.
    fs::remove_all(removed);
  }
  EXPECT_FALSE(fs::exists(removed));
}

TEST(TempFolder, AFolderThatCannotBeMadeFailsWithThePlaceAndTheReason) {
  const std::string prefix(300, 'x');  // longer than a file name may be
  try {
    const TempFolder folder(prefix);
    // Reached only if the constructor did not throw, which would otherwise let the test pass
    // unnoticed.
    ADD_FAILURE() << "made " << folder.path();
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code(), std::errc::filename_too_long);
    // The message shows the name pattern with its X's still unfilled, and the folder in which it
    // was tried.
    EXPECT_THAT(error.what(), HasSubstr("cannot make a temporary folder " + prefix + "-XXXXXX in " +
                                        platform_os::temp_directory().string()));
  }
}

}  // namespace
}  // namespace orv::testing
