#pragma once
// The script server: TCP on 127.0.0.1 only, one client at a time, one JSON
// request per line and one response line each, in order. The envelope's
// token is compared (in constant time) before the step is read; a wrong
// token is answered and the connection closed, as is a line past the cap,
// in a way that lets the answer reach the client. Lines are capped, a client
// must send its first line within a deadline and, until it has shown the
// token, take its answers as they come; the server never ends because of
// what a client does.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "orv/script_protocol/response.hpp"

namespace orv_script {

inline constexpr std::size_t kMaxLineBytes = 1 << 20;
inline constexpr std::chrono::seconds kFirstLineDeadline{5};
// A connection the server ends after answering (a line past the cap, a
// wrong token) first reads and drops what the client still sends, for this
// long and this many bytes at most.
inline constexpr std::chrono::seconds kEndingWait{2};
inline constexpr std::size_t kEndingBytes = 64 * kMaxLineBytes;
// Tokens shorter than this start no server.
inline constexpr std::size_t kMinTokenBytes = 16;

// Equal lengths and equal bytes, in time that depends only on the lengths.
bool tokens_equal(std::string_view given, std::string_view expected);

class ScriptServer {
 public:
  // Runs until the server gives up (no listener, or a fatal error on its
  // thread); logs why.
  static void serve(std::uint16_t port, std::string token);
};

}  // namespace orv_script
