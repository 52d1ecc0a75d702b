#include "orv/base/program_output.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include <fmt/format.h>

namespace orv {

int finish_output(std::string_view program, int status) {
  errno = 0;
  std::cout.flush();
  const bool flushed = std::fflush(stdout) == 0;
  const int error = errno;
  if (flushed && std::cout && !std::ferror(stdout)) return status;
  // A write that failed earlier leaves no reason behind once its buffer is
  // gone; the flag alone still tells of it.
  const std::string reason = error != 0 ? fmt::format(": {}", std::strerror(error)) : std::string();
  fmt::print(stderr, "{}: cannot write the output{}\n", program, reason);
  return status != 0 ? status : 1;
}

}  // namespace orv
