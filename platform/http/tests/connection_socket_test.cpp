// The sockets the module's connections are open on are closed on exec: a
// program the application starts (a browser opening a link) inherits none
// of them, so it can neither write on them nor keep them open once the
// module closes them.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "module_controls.hpp"
#include "orv/testing/loopback_acceptor.hpp"
#include "orv/testing/request_head.hpp"
#include "recorder.hpp"

namespace orv_winhttp {
namespace {

using testing::Api;
using testing::Recorder;

// The descriptors of this process whose peer is 127.0.0.1:`port`: the
// client ends of the connections to a server of this process.
std::vector<int> sockets_connected_to(std::uint16_t port) {
  std::vector<int> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    int fd = -1;
    try {
      fd = std::stoi(entry.path().filename().string());
    } catch (...) {
      continue;
    }
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0 && peer.sin_family == AF_INET &&
        ntohs(peer.sin_port) == port)
      found.push_back(fd);
  }
  return found;
}

// Answers every request once it has looked at how the client's end of the
// connection is open.
class InspectingServer {
 public:
  InspectingServer() {
    acceptor_.start([this](int fd, int) { serve(fd); });
  }
  WORD port() const { return acceptor_.port(); }

  // Whether each client socket seen while a request was in flight is close-on-exec.
  std::vector<bool> close_on_exec() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  void serve(int fd) {
    std::string input;
    if (!orv::testing::receive_head(fd, input)) return;
    {
      std::lock_guard lock(mutex_);
      for (int client : sockets_connected_to(acceptor_.port()))
        seen_.push_back((::fcntl(client, F_GETFD) & FD_CLOEXEC) != 0);
    }
    constexpr std::string_view kAnswer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    ::send(fd, kAnswer.data(), kAnswer.size(), MSG_NOSIGNAL);
  }

  std::mutex mutex_;
  std::vector<bool> seen_;
  orv::testing::LoopbackAcceptor acceptor_;  // last: its threads use everything above
};

TEST(ConnectionSocketTest, ConnectionsAreClosedOnExec) {
  testing::ModuleControls::get().take_misuse();
  InspectingServer server;
  Recorder recorder;
  Recorder::current = &recorder;
  HINTERNET session = testing::open_recorded_session();
  HINTERNET request = recorder.start(session, server.port(), u"/");
  ASSERT_TRUE(recorder.wait_for_closings(2));
  {
    std::lock_guard lock(recorder.mutex);
    EXPECT_FALSE(recorder.errors.contains(request)) << recorder.errors[request];
    EXPECT_EQ(recorder.bodies[request], "ok");
  }
  Api::get().close(session);
  ASSERT_TRUE(recorder.wait_for_closings(3));
  Recorder::current = nullptr;

  const std::vector<bool> close_on_exec = server.close_on_exec();
  ASSERT_FALSE(close_on_exec.empty()) << "no client socket was found";
  for (bool flag : close_on_exec) EXPECT_TRUE(flag);
  EXPECT_EQ(testing::ModuleControls::get().take_misuse(), "");
}

}  // namespace
}  // namespace orv_winhttp
