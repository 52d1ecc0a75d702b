// Which connections the module keeps for the next request: one whose server
// sent bytes past the end of an answer is out of step with its requests, and
// whatever it sends later must never be read as the next request's answer.

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <string>
#include <thread>

#include "module_controls.hpp"
#include "orv/testing/loopback_acceptor.hpp"
#include "orv/testing/request_head.hpp"
#include "recorder.hpp"

namespace orv_winhttp {
namespace {

using testing::Api;
using testing::Recorder;

constexpr std::string_view kGood = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\ngood";
constexpr std::string_view kForged = "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nbad";

// Answers the first request of its first connection with `first` and a
// little more, then, a moment later, with a forged answer no request asked
// for; every other request gets "good".
class OutOfStepServer {
 public:
  explicit OutOfStepServer(std::string first) : first_(std::move(first)) {
    acceptor_.start([this](int fd, int connection) { serve(fd, connection); });
  }
  WORD port() const { return acceptor_.port(); }

 private:
  void serve(int fd, int connection) {
    const timeval patience{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    std::string input;
    for (int request = 0;; ++request) {
      if (!orv::testing::receive_head(fd, input)) return;
      input.erase(0, input.find("\r\n\r\n") + 4);
      if (connection == 1 && request == 0) {
        const std::string answer = first_ + "xx";
        ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ::send(fd, kForged.data(), kForged.size(), MSG_NOSIGNAL);
      } else {
        ::send(fd, kGood.data(), kGood.size(), MSG_NOSIGNAL);
      }
    }
  }

  const std::string first_;
  orv::testing::LoopbackAcceptor acceptor_;  // last: its threads use everything above
};

TEST(KeptConnectionTest, BytesPastAnAnswerEndItsConnection) {
  const struct {
    const char* name;
    std::string first;
  } cases[] = {
      {"no content", "HTTP/1.1 204 No Content\r\n\r\n"},
      {"not modified, with a length", "HTTP/1.1 304 Not Modified\r\nContent-Length: 10\r\n\r\n"},
      {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n"},
      {"chunked, with trailer fields", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\nX-T: 1\r\n\r\n"},
      {"a length", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"},
  };
  testing::ModuleControls::get().take_misuse();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OutOfStepServer server(c.first);
    Recorder recorder;
    Recorder::current = &recorder;
    HINTERNET session = testing::open_recorded_session();
    recorder.start(session, server.port(), u"/first");
    ASSERT_TRUE(recorder.wait_for_closings(2));
    HINTERNET second = recorder.start(session, server.port(), u"/second");
    ASSERT_TRUE(recorder.wait_for_closings(4));
    {
      std::lock_guard lock(recorder.mutex);
      EXPECT_FALSE(recorder.errors.contains(second)) << recorder.errors[second];
      EXPECT_EQ(recorder.bodies[second], "good");
    }
    Api::get().close(session);
    ASSERT_TRUE(recorder.wait_for_closings(5));
    Recorder::current = nullptr;
  }
  EXPECT_EQ(testing::ModuleControls::get().take_misuse(), "");
}

}  // namespace
}  // namespace orv_winhttp
