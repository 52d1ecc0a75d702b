// A file size limit makes a write fail, as a full disk does, instead of
// ending the process.

#include "orv/base/file_size_signal.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "orv/base/fd_write.hpp"
#include "orv/testing/temp_folder.hpp"

namespace orv {
namespace {

constexpr int kWriteFailed = 10, kWriteSucceeded = 11, kOtherError = 12, kCannotSetUp = 13;

// In a child with SIGXFSZ at its default, writes 8 KiB past a 4 KiB limit
// into `file`, after fail_writes_past_file_size_limit when `prepared`. The
// child's wait status.
int write_past_limit(const std::filesystem::path& file, bool prepared) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_DFL);
    if (prepared) fail_writes_past_file_size_limit();
    const rlimit small{4096, RLIM_INFINITY};
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::setrlimit(RLIMIT_FSIZE, &small) != 0) ::_exit(kCannotSetUp);
    if (write_all(fd, std::string(8192, 'x'))) ::_exit(kWriteSucceeded);
    ::_exit(errno == EFBIG ? kWriteFailed : kOtherError);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) ADD_FAILURE() << "the child did not finish";
  return status;
}

TEST(FileSizeSignal, AWritePastTheLimitFailsWithEfbigAndTheProcessGoesOn) {
  const orv::testing::TempFolder dir{"orv-file-size-signal"};
  const int unprepared = write_past_limit(dir / "unprepared", false);
  ASSERT_TRUE(WIFSIGNALED(unprepared)) << "the limit does not signal here";
  EXPECT_EQ(WTERMSIG(unprepared), SIGXFSZ);

  const int prepared = write_past_limit(dir / "prepared", true);
  ASSERT_TRUE(WIFEXITED(prepared)) << "ended by signal " << WTERMSIG(prepared);
  EXPECT_EQ(WEXITSTATUS(prepared), kWriteFailed);
  EXPECT_EQ(std::filesystem::file_size(dir / "prepared"), 4096u);
}

TEST(FileSizeSignal, ADispositionChosenBeforeIsKept) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    fail_writes_past_file_size_limit();
    struct sigaction after {};
    ::sigaction(SIGXFSZ, nullptr, &after);
    ::_exit(after.sa_handler == SIG_IGN ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace orv
