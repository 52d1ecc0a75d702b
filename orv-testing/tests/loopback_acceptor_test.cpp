// The loopback acceptor keeps answering after an accept that failed for the
// moment, and ends when stopped.

#include "orv/testing/loopback_acceptor.hpp"

#include <poll.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orv::testing {
namespace {

// Writes "hi" on every connection it serves.
void greet(int fd, int) { (void)::write(fd, "hi", 2); }

// What `fd` receives within a few seconds, up to two bytes.
std::string received(int fd) {
  std::string text;
  char buffer[2];
  while (text.size() < 2) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 5000) <= 0) break;
    const ssize_t got = ::read(fd, buffer, sizeof buffer - text.size());
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

TEST(LoopbackAcceptor, AnswersConnectionsMadeWhileTheProcessHadNoDescriptorLeft) {
  LoopbackAcceptor acceptor;
  ASSERT_NE(acceptor.port(), 0);
  acceptor.start(greet);

  // The client's socket is made first; connecting takes no descriptor.
  const int client = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(client, 0);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit tight = saved;
  tight.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  std::vector<int> fillers;
  for (int fd = ::dup(client); fd >= 0; fd = ::dup(client)) fillers.push_back(fd);
  const int exhausted = errno;
  const sockaddr_in address = loopback_address(acceptor.port());
  const bool connected = ::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  // Long enough for the acceptor's accept to fail for want of a descriptor.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  for (int fd : fillers) ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &saved);
  ASSERT_EQ(exhausted, EMFILE);
  ASSERT_TRUE(connected);

  EXPECT_EQ(received(client), "hi");
  ::close(client);

  // And the next connection is served too.
  const int next = connect_loopback(acceptor.port());
  ASSERT_GE(next, 0);
  EXPECT_EQ(received(next), "hi");
  ::close(next);
  EXPECT_TRUE(acceptor.wait_closed(2));
}

// The error accept() gives once the listener is shut is no passing one: the
// accepting thread ends and stop() returns.
TEST(LoopbackAcceptor, StopEndsTheAcceptingThread) {
  LoopbackAcceptor acceptor;
  acceptor.start(greet);
  const int first = connect_loopback(acceptor.port());
  ASSERT_GE(first, 0);
  EXPECT_EQ(received(first), "hi");
  ::close(first);
  acceptor.stop();
  EXPECT_EQ(acceptor.open_connections(), 0u);
}

}  // namespace
}  // namespace orv::testing
