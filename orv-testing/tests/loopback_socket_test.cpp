// A reserved loopback port is kept from every other bind, the kernel's own
// choice of a free port included, until let go, while a server binding with
// SO_REUSEADDR can listen there and be reached.

#include "orv/testing/loopback_socket.hpp"

#include <fcntl.h>

#include <cerrno>
#include <vector>

#include <gtest/gtest.h>

namespace orv::testing {
namespace {

// A socket bound to 127.0.0.1:`port` (0: a port the kernel picks),
// listening when asked; -1 with errno set when the socket or the bind failed.
int bound(std::uint16_t port, bool reuse_address, bool listening) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int on = 1;
  if (reuse_address) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const sockaddr_in address = loopback_address(port);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      (listening && ::listen(fd, 4) != 0)) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

std::uint16_t port_of(int fd) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  return ntohs(address.sin_port);
}

TEST(ReservedLoopbackPort, NoOtherBindTakesThePortWhileItIsHeld) {
  ReservedLoopbackPort reserved;
  ASSERT_TRUE(reserved.port());
  const std::uint16_t port = *reserved.port();
  EXPECT_EQ(connect_loopback(port), -1) << "something listens on a port just reserved";
  // A socket that does not share the address is refused the port.
  EXPECT_EQ(bound(port, false, true), -1);
  EXPECT_EQ(errno, EADDRINUSE);
  // Nor does the kernel hand it out, however many ports it is asked for
  // (all held at once, so that each bind gets another port).
  for (const bool reuse_address : {false, true}) {
    SCOPED_TRACE(reuse_address ? "with SO_REUSEADDR" : "without SO_REUSEADDR");
    std::vector<int> others;
    for (int i = 0; i < 500; ++i) {
      const int other = bound(0, reuse_address, true);
      ASSERT_GE(other, 0) << "errno " << errno;
      others.push_back(other);
      EXPECT_NE(port_of(other), port) << "bind number " << i << " was given the reserved port";
    }
    for (const int other : others) ::close(other);
  }
}

TEST(ReservedLoopbackPort, AServerSharingTheAddressListensThereBeforeAndAfterTheRelease) {
  ReservedLoopbackPort reserved;
  ASSERT_TRUE(reserved.port());
  const std::uint16_t port = *reserved.port();
  const int server = bound(port, true, true);
  ASSERT_GE(server, 0) << "errno " << errno;
  for (const bool released : {false, true}) {
    SCOPED_TRACE(released ? "released" : "held");
    if (released) reserved.release();
    EXPECT_EQ(reserved.port(), port);
    const int client = connect_loopback(port);
    ASSERT_GE(client, 0);
    const int accepted = ::accept(server, nullptr, nullptr);
    EXPECT_GE(accepted, 0);
    ::close(accepted);
    ::close(client);
  }
  ::close(server);
}

TEST(ReservedLoopbackPort, OnceReleasedThePortIsFreeToAnyone) {
  ReservedLoopbackPort reserved;
  ASSERT_TRUE(reserved.port());
  const std::uint16_t port = *reserved.port();
  ReservedLoopbackPort moved = std::move(reserved);
  EXPECT_EQ(moved.port(), port);
  EXPECT_EQ(bound(port, false, true), -1) << "the move let the port go";
  moved.release();
  const int listener = bound(port, false, true);
  EXPECT_GE(listener, 0) << "errno " << errno;
  ::close(listener);
}

// A program a test starts must not inherit the test's sockets: it would
// hold a connection open after the test closed it, and the peer would wait
// for its end for ever.
TEST(LoopbackSockets, AreClosedOnExec) {
  std::uint16_t port = 0;
  const int listener = listen_on_loopback(port);
  ASSERT_GE(listener, 0);
  const int client = connect_loopback(port);
  ASSERT_GE(client, 0);
  EXPECT_TRUE(::fcntl(listener, F_GETFD) & FD_CLOEXEC) << "the listener";
  EXPECT_TRUE(::fcntl(client, F_GETFD) & FD_CLOEXEC) << "the connection";
  ::close(client);
  ::close(listener);
}

}  // namespace
}  // namespace orv::testing
