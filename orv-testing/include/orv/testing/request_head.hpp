#pragma once
// The head of an HTTP request read off a socket, for the loopback servers
// of tests.

#include <sys/socket.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace orv::testing {

// Reads from `fd` onto `input` until it holds the blank line that ends a
// request's head; false when the connection ended or failed first (a
// receive timeout set on `fd` included). What came after the head stays in
// `input`, for the next request on a kept connection.
inline bool receive_head(int fd, std::string& input) {
  char buffer[4096];
  while (input.find("\r\n\r\n") == std::string::npos) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    input.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace orv::testing
