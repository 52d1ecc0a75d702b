// A started program's private runtime folder holds its instance socket
// whatever TMPDIR is: under TMPDIR while the socket's path fits an address,
// under /tmp once TMPDIR is too deep for it.

#include "orv/testing/runtime_folder.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "orv/testing/scoped_env.hpp"
#include "platform/os/single_instance.hpp"

namespace orv::testing {
namespace {

namespace fs = std::filesystem;

TEST(RuntimeFolder, HoldsTheInstanceSocketUnderTmpdirOrElseUnderTmp) {
  // Short enough for the socket whatever this run's TMPDIR is.
  const TempFolder outer("orv-runtime-outer", "/tmp");
  const std::string app_id = "org.orv.travel.journey-4194304";
  struct Case {
    std::size_t depth;  // of TMPDIR
    bool under_tmpdir;
  };
  for (const Case& c : {Case{0, true}, Case{60, false}, Case{200, false}}) {
    SCOPED_TRACE(c.depth);
    const fs::path tmpdir = c.depth == 0 ? outer.path() : outer / std::string(c.depth, 'x');
    fs::create_directories(tmpdir);
    ScopedEnv env;
    env.set("TMPDIR", tmpdir.string());
    const TempFolder runtime = runtime_folder(app_id);
    EXPECT_EQ(runtime.path().parent_path(), c.under_tmpdir ? tmpdir : fs::path("/tmp"));
    EXPECT_TRUE(runtime.path().filename().string().starts_with("orv-run-")) << runtime.path();
    EXPECT_TRUE(platform_os::fits_socket_address(platform_os::instance_paths_in(runtime.path(), app_id).socket));
    struct stat info {};
    ASSERT_EQ(::stat(runtime.path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
}

}  // namespace
}  // namespace orv::testing
