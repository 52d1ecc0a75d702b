#pragma once
// The server's side of a WebSocket upgrade, for test peers of our own that
// then speak frames on the connection.

#include <fmt/format.h>
#include <openssl/sha.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <span>
#include <string>

#include "orv/process/base64.hpp"

namespace orv_part_http::transport::testing {

// The fields of an answer agreeing to an upgrade, "{}" standing for the
// proof that the key was read.
inline constexpr const char* kSwitchingFields =
    "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: {}\r\n";

// Reads the upgrade request on connection `fd` and answers it with 101 and
// `fields`: whether that went out. Its reads are bounded, so that a client
// that never lets go cannot hold a test.
inline bool answer_upgrade(int fd, const char* fields = kSwitchingFields) {
  const timeval patience{30, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  std::string head;
  char buffer[4096];
  while (head.find("\r\n\r\n") == std::string::npos) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    head.append(buffer, static_cast<std::size_t>(n));
  }
  const std::size_t at = head.find("Sec-WebSocket-Key: ") + 19;
  const std::string proof = head.substr(at, head.find("\r\n", at) - at) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(proof.data()), proof.size(), digest);
  const std::string answer = "HTTP/1.1 101 Switching Protocols\r\n" +
                             fmt::format(fmt::runtime(fields), orv_process::base64_encode(std::span(digest))) + "\r\n";
  return ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(answer.size());
}

}  // namespace orv_part_http::transport::testing
