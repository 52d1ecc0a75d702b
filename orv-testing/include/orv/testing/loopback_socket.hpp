#pragma once
// Loopback ports and connections for tests that talk to a server of their
// own or to a program they started.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <utility>

namespace orv::testing {

// 127.0.0.1:`port`.
inline sockaddr_in loopback_address(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A free port of 127.0.0.1 held for a server to come, a program started
// later say: a socket bound to it (with SO_REUSEADDR, never listening) keeps
// every other bind off it, the kernel's choice of a free port included, yet
// a server that binds with SO_REUSEADDR too can listen on it. A port merely
// released would be free for any test running beside this one to take
// first, and the test would then talk to that test's server. Nothing
// accepts connections to it until such a server listens.
class ReservedLoopbackPort {
 public:
  ReservedLoopbackPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    const int on = 1;
    sockaddr_in address = loopback_address(0);
    socklen_t size = sizeof address;
    if (::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      release();
      return;
    }
    port_ = ntohs(address.sin_port);
  }
  ReservedLoopbackPort(ReservedLoopbackPort&& other) noexcept
      : fd_(std::exchange(other.fd_, -1)), port_(std::exchange(other.port_, 0)) {}
  ReservedLoopbackPort& operator=(ReservedLoopbackPort&& other) noexcept {
    if (this != &other) {
      release();
      fd_ = std::exchange(other.fd_, -1);
      port_ = std::exchange(other.port_, 0);
    }
    return *this;
  }
  ~ReservedLoopbackPort() { release(); }

  // The port, held or let go since; none when no socket could be bound.
  std::optional<std::uint16_t> port() const { return port_ ? std::optional(port_) : std::nullopt; }
  // Lets the port go: once its server listens, nothing else can take it.
  void release() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

// A socket listening on a free port of 127.0.0.1, whose number it writes to
// `port`; -1 when none could be had. `receive_window` bytes of receive
// buffer for what it accepts, when given.
inline int listen_on_loopback(std::uint16_t& port, int backlog = 1, int receive_window = 0) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (receive_window > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_window, sizeof receive_window);
  sockaddr_in address = loopback_address(0);
  socklen_t size = sizeof address;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, backlog) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ::close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

// A socket connected to 127.0.0.1:`port`, or -1 when nothing accepted it.
// Close-on-exec: a program started later would otherwise hold the
// connection open, and its peer would never see it closed.
inline int connect_loopback(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const sockaddr_in address = loopback_address(port);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  ::close(fd);
  return -1;
}

}  // namespace orv::testing
