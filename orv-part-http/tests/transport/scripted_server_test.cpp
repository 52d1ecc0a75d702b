// The tests' own HTTP/1.1 server reads whatever a client under test sends.
// A request whose body size it cannot read ends that one connection, so the
// test that sent it fails on its answer; the test program goes on.

#include "scripted_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace orv_part_http::transport::testing {
namespace {

using namespace std::chrono_literals;

// Sends `request` on a new connection to `port`; what came back before the
// server closed it.
std::string exchange_raw(std::uint16_t port, const std::string& request) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_GE(fd, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const timeval limit{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  EXPECT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  std::string answer;
  char data[4096];
  ssize_t got;
  while ((got = ::recv(fd, data, sizeof data, 0)) > 0) answer.append(data, static_cast<std::size_t>(got));
  ::close(fd);
  return answer;
}

TEST(ScriptedServer, ARequestWithAnUnreadableBodySizeEndsItsConnectionOnly) {
  ScriptedConnections server([](const ScriptedConnections::Seen&) {
    return ScriptedConnections::Answer{{{"HTTP/1.1 200 OK\r\ncontent-length: 2\r\n\r\nok"}},
                                       ScriptedConnections::After::Close};
  });
  const std::string chunked = "POST /c HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::string sized = "POST /s HTTP/1.1\r\nHost: x\r\nContent-Length:";
  const struct {
    std::string request;
    const char* what;
  } cases[] = {
      {chunked + "zz\r\n", "a chunk size that is not hexadecimal"},
      {chunked + "\r\n", "an empty chunk size"},
      {chunked + "1ffffffffffffffffffff\r\n", "a chunk size beyond any length"},
      {chunked + "-1\r\n", "a negative chunk size"},
      {sized + " many\r\n\r\n", "a length that is not a number"},
      {sized + " \r\n\r\n", "an empty length"},
      {sized + " 99999999999999999999999\r\n\r\n", "a length beyond any size"},
      {sized + " -2\r\n\r\n", "a negative length"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(exchange_raw(server.port(), c.request), "") << c.what;
  }
  EXPECT_TRUE(server.seen().empty());
  const std::string good = exchange_raw(server.port(), chunked + "2;x=y\r\nhi\r\n0\r\n\r\n");
  EXPECT_TRUE(good.ends_with("\r\n\r\nok")) << good;
  EXPECT_EQ(exchange_raw(server.port(), sized + " 2\r\n\r\nhi"), good);
  ASSERT_EQ(server.seen().size(), 2u);
  EXPECT_EQ(server.seen()[0].body, "hi");
  EXPECT_EQ(server.seen()[1].body, "hi");
}

}  // namespace
}  // namespace orv_part_http::transport::testing
