#pragma once
// Reading a descriptor to its end within a bound, for the readers of files
// and of a program's input: a file that grows while it is read, or a device
// without end, stops at the bound instead of filling memory.

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

namespace orv::detail {

struct ReadToEnd {
  std::string bytes;
  int error = 0;            // of a failed read; the bytes are then partial
  bool over_limit = false;  // more than the bound: the bytes are partial
};

// `fd` blocks on reads.
inline ReadToEnd read_to_end(int fd, std::size_t max_bytes) {
  ReadToEnd result;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) return result;
    if (got < 0) {
      if (errno == EINTR) continue;
      result.error = errno;
      return result;
    }
    if (static_cast<std::size_t>(got) > max_bytes - result.bytes.size()) {
      result.over_limit = true;
      return result;
    }
    result.bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace orv::detail
