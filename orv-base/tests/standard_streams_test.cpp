// Closed standard streams are filled with /dev/null before any file can take
// their numbers.

#include "orv/base/standard_streams.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace orv {
namespace {

bool is_dev_null(int fd) {
  struct stat seen {}, null {};
  return ::fstat(fd, &seen) == 0 && ::stat("/dev/null", &null) == 0 && seen.st_rdev == null.st_rdev &&
         S_ISCHR(seen.st_mode);
}

// In a child with some of them closed: afterwards each closed one is
// /dev/null, the open ones are untouched, and a new file gets a number above 2.
TEST(StandardStreams, ClosedOnesBecomeDevNullAndNewFilesStayAboveThem) {
  const struct {
    const char* name;
    std::vector<int> closed;
  } cases[] = {{"none", {}}, {"error", {2}}, {"output", {1}}, {"input and error", {0, 2}}, {"all", {0, 1, 2}}};
  for (const auto& c : cases) {
    const pid_t child = ::fork();
    if (child == 0) {
      struct stat before[3] {};
      for (int fd = 0; fd <= 2; ++fd) ::fstat(fd, &before[fd]);
      for (int fd : c.closed) ::close(fd);
      if (!open_missing_standard_streams()) ::_exit(1);
      for (int fd = 0; fd <= 2; ++fd) {
        const bool was_closed = std::find(c.closed.begin(), c.closed.end(), fd) != c.closed.end();
        struct stat now {};
        if (::fstat(fd, &now) != 0) ::_exit(2);
        if (was_closed && !is_dev_null(fd)) ::_exit(3);
        if (!was_closed && (now.st_dev != before[fd].st_dev || now.st_ino != before[fd].st_ino)) ::_exit(4);
      }
      const int next = ::open("/dev/null", O_RDONLY);
      ::_exit(next > 2 ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "closed: " << c.name << ", status " << status;
  }
}

}  // namespace
}  // namespace orv
