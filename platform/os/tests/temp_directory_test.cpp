// Where temporary files go, whatever TMPDIR holds.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "orv/testing/scoped_env.hpp"
#include "platform/os/temp_directory.hpp"

namespace platform_os {
namespace {

namespace fs = std::filesystem;

// Calls temp_directory() under a table of TMPDIR values set against a scratch directory, and
// expects /tmp for all but that directory's own absolute path.
TEST(TempDirectory, IsTmpdirOnlyWhenItNamesAnExistingDirectoryByAnAbsolutePath) {
  // mkdtemp overwrites the X's in this buffer, so root can be taken from it only after the call.
  std::string pattern = (fs::path("/tmp") / "orv-temp-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  // A fifo exists without being a directory, so a mere existence check would fail its case.
  const fs::path fifo = root / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  const struct {
    std::optional<std::string> tmpdir;
    fs::path expected;
  } cases[] = {
      {std::nullopt, "/tmp"},
      {"", "/tmp"},
      {"   ", "/tmp"},
      {"relative", "/tmp"},
      {(root / "missing").string(), "/tmp"},
      {fifo.string(), "/tmp"},
      {root.string(), root},
  };
  for (const auto& c : cases) {
    orv::testing::ScopedEnv env;
    // nullopt leaves TMPDIR unset, a different case from the empty string.
    if (c.tmpdir) env.set("TMPDIR", *c.tmpdir);
    else env.unset("TMPDIR");
    EXPECT_EQ(temp_directory(), c.expected) << c.tmpdir.value_or("(unset)");
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace platform_os
