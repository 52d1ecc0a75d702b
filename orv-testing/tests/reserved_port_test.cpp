// A reserved loopback port stays ours until a server of ours listens on it.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "orv/testing/loopback_socket.hpp"

namespace orv::testing {
namespace {

// A TCP socket bound to 127.0.0.1:`port`, with SO_REUSEADDR when `reuse`;
// -1 when the bind is refused.
int bound_socket(std::uint16_t port, bool reuse) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  if (reuse) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const sockaddr_in address = loopback_address(port);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  ::close(fd);
  return -1;
}

TEST(ReservedLoopbackPort, RefusesConnectionsAndOtherBindsUntilAServerOfOursListensThere) {
  const ReservedLoopbackPort reserved;
  ASSERT_NE(reserved.port(), 0);
  EXPECT_EQ(connect_loopback(reserved.port()), -1) << "nothing listens on a reserved port";
  EXPECT_EQ(bound_socket(reserved.port(), false), -1) << "a socket without SO_REUSEADDR cannot take it";

  const int server = bound_socket(reserved.port(), true);
  ASSERT_GE(server, 0);
  ASSERT_EQ(::listen(server, 1), 0);
  const int client = connect_loopback(reserved.port());
  EXPECT_GE(client, 0) << "the server listening there is reached";
  if (client >= 0) ::close(client);
  ::close(server);
}

}  // namespace
}  // namespace orv::testing
