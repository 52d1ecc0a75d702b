#pragma once
// The server's side of a WebSocket upgrade, for test peers of our own that
// then speak frames on the connection.

#include <openssl/evp.h>
#include <openssl/sha.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <fmt/format.h>

#include <optional>
#include <string>
#include <string_view>

#include "orv/testing/request_head.hpp"

namespace orv_winhttp::testing {

// The fields of an answer agreeing to an upgrade, "{}" standing for the
// proof that the key was read.
inline constexpr const char* kSwitchingFields =
    "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: {}\r\n";

// What the client sent on `fd` up to the end of its request's head, and any
// bytes that came with it after; none when the connection ended first. The
// reads are bounded, so that a client that never lets go cannot hold a test.
inline std::optional<std::string> read_upgrade_request(int fd) {
  const timeval patience{30, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  std::string input;
  if (!orv::testing::receive_head(fd, input)) return std::nullopt;
  return input;
}

// The 101 answer to `request` with `fields`, the proof made from its key.
inline std::string switching_answer(std::string_view request, std::string_view fields = kSwitchingFields) {
  const std::size_t at = request.find("Sec-WebSocket-Key: ") + 19;
  const std::string proof =
      std::string(request.substr(at, request.find("\r\n", at) - at)) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(proof.data()), proof.size(), digest);
  char accept[32] = {};
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(accept), digest, sizeof digest);
  return "HTTP/1.1 101 Switching Protocols\r\n" + fmt::format(fmt::runtime(fields), accept) + "\r\n";
}

// Reads the upgrade request on `fd` and answers it: whether the answer went out.
inline bool answer_upgrade(int fd, std::string_view fields = kSwitchingFields) {
  const std::optional<std::string> request = read_upgrade_request(fd);
  if (!request) return false;
  const std::string answer = switching_answer(*request, fields);
  return ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(answer.size());
}

}  // namespace orv_winhttp::testing
