#pragma once
// A full disk for the calling process, as far as writers can tell: while the
// object lives no file may grow past `bytes`, so a write beyond that fails
// with EFBIG (the signal that would end the process is ignored meanwhile).
// Root is bound by it too, unlike folder permissions. Keep its scope to the
// calls under test: the test's own log files are held to it as well.

#include <sys/resource.h>

#include <csignal>
#include <cstddef>

namespace orv::testing {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::size_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    saved_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, saved_handler_);
  }

 private:
  rlimit saved_{};
  void (*saved_handler_)(int) = SIG_DFL;
};

}  // namespace orv::testing
