#pragma once
// Writing a whole buffer to a file descriptor: write() may take only part of
// it or be interrupted by a signal, and the files that must be complete (the
// preferences store, the cookie jar, log lines) cannot stop halfway.

#include <cerrno>
#include <string_view>

#include <unistd.h>

namespace orv {

// True once every byte is written; false on the first real error, with
// errno saying why. A write that takes nothing sets no error of its own; it
// is reported, as is usual, as a full device (ENOSPC).
inline bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace orv
