// Chunked replies read to the letter: a size line the connection alone
// would read its own way fails the reply, as any broken chunk does, instead
// of cutting or bending its body; a trailer field fails as a head's would;
// and the forms the framing allows give the body they frame.

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <optional>
#include <string>

#include "module_controls.hpp"
#include "orv/testing/loopback_acceptor.hpp"
#include "orv/testing/request_head.hpp"
#include "recorder.hpp"

namespace orv_winhttp {
namespace {

using testing::Api;
using testing::Recorder;

// Answers every request with `reply` and keeps the connection open: only
// the reply's framing can end its body.
class OneReplyServer {
 public:
  explicit OneReplyServer(std::string reply) : reply_(std::move(reply)) {
    acceptor_.start([this](int fd, int) { serve(fd); });
  }
  WORD port() const { return acceptor_.port(); }

 private:
  void serve(int fd) {
    const timeval patience{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    std::string input;
    for (;;) {
      if (!orv::testing::receive_head(fd, input)) return;
      input.erase(0, input.find("\r\n\r\n") + 4);
      ::send(fd, reply_.data(), reply_.size(), MSG_NOSIGNAL);
    }
  }

  const std::string reply_;
  orv::testing::LoopbackAcceptor acceptor_;  // last: its threads use everything above
};

// What a request made of `reply`: its error, or none and the body it read.
struct Taken {
  std::optional<DWORD> error;
  std::string body;
};

Taken take_reply(const std::string& reply) {
  OneReplyServer server(reply);
  Recorder recorder;
  Recorder::current = &recorder;
  recorder.receive_timeout_ms = 5000;
  HINTERNET session = testing::open_recorded_session();
  HINTERNET request = recorder.start(session, server.port(), u"/");
  Taken taken;
  EXPECT_TRUE(recorder.wait_for_closings(2));
  {
    std::lock_guard lock(recorder.mutex);
    if (recorder.errors.contains(request)) taken.error = recorder.errors[request];
    taken.body = recorder.bodies[request];
  }
  Api::get().close(session);
  EXPECT_TRUE(recorder.wait_for_closings(3));
  Recorder::current = nullptr;
  return taken;
}

// A body of `count` chunks of one byte each.
std::string one_byte_chunks(int count) {
  std::string chunks;
  for (int i = 0; i < count; ++i) chunks += "1\r\nx\r\n";
  return chunks + "0\r\n\r\n";
}

TEST(ChunkedReplyTest, ChunkFramingIsReadToTheLetter) {
  const std::string many_x(2000, 'x');
  const struct {
    const char* name;
    std::string chunks;
    const char* body;  // null: the reply fails with `error`
    DWORD error = 0;
  } cases[] = {
      {"plain", "5\r\nhello\r\n0\r\n\r\n", "hello"},
      {"an extension", "5;name=value\r\nhello\r\n0;last\r\n\r\n", "hello"},
      {"a size padded with blanks", "5  \r\nhello\r\n0\t\r\n\r\n", "hello"},
      {"leading zeros", "0005\r\nhello\r\n000\r\n\r\n", "hello"},
      {"sixteen digits", "0000000000000005\r\nhello\r\n0\r\n\r\n", "hello"},
      {"bare line feeds", "5\nhello\n0;last\n\n", "hello"},
      {"size lines that together pass 4 KiB", one_byte_chunks(2000), many_x.c_str()},
      {"trailer fields", "5\r\nhello\r\n0\r\nX-Sum: 1\r\nX-Other: 2\r\n\r\n", "hello"},
      {"a size line without a size", ";name=value\r\nhello\r\n0\r\n\r\n", nullptr, ERROR_WINHTTP_CONNECTION_ERROR},
      {"a size line past 4 KiB", "5;" + std::string(5000, 'e') + "\r\nhello\r\n0\r\n\r\n", nullptr,
       ERROR_WINHTTP_CONNECTION_ERROR},
      {"a size in C hex", "0x5\r\nhello\r\n0\r\n\r\n", nullptr, ERROR_WINHTTP_CONNECTION_ERROR},
      {"letters after the size", "5zz\r\nhello\r\n0\r\n\r\n", nullptr, ERROR_WINHTTP_CONNECTION_ERROR},
      {"a signed size", "+5\r\nhello\r\n0\r\n\r\n", nullptr, ERROR_WINHTTP_CONNECTION_ERROR},
      {"a blank inside the size", "1 0\r\nhello world 123\r\n0\r\n\r\n", nullptr, ERROR_WINHTTP_CONNECTION_ERROR},
      {"letters after the last size", "5\r\nhello\r\n0 then more\r\n\r\n", nullptr, ERROR_WINHTTP_CONNECTION_ERROR},
      {"a size past 64 bits", "10000000000000000\r\nhello\r\n0\r\n\r\n", nullptr, ERROR_WINHTTP_CONNECTION_ERROR},
      {"data past its size", "3\r\nhello\r\n0\r\n\r\n", nullptr, ERROR_WINHTTP_CONNECTION_ERROR},
      {"a trailer field without a colon", "5\r\nhello\r\n0\r\nno colon here\r\n\r\n", nullptr, ERROR_WINHTTP_INVALID_SERVER_RESPONSE},
      {"a trailer field without a name", "5\r\nhello\r\n0\r\n: value\r\n\r\n", nullptr, ERROR_WINHTTP_INVALID_SERVER_RESPONSE},
      {"a line without a colon after a field", "5\r\nhello\r\n0\r\nX-Sum: 1\r\nno colon\r\n\r\n", nullptr,
       ERROR_WINHTTP_INVALID_SERVER_RESPONSE},
  };
  testing::ModuleControls::get().take_misuse();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Taken taken = take_reply("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + c.chunks);
    if (c.body) {
      EXPECT_EQ(taken.error, std::nullopt);
      EXPECT_EQ(taken.body, c.body);
    } else {
      EXPECT_EQ(taken.error, c.error) << "taken as the body \"" << taken.body << "\"";
    }
  }
  EXPECT_EQ(testing::ModuleControls::get().take_misuse(), "");
}

// A reply that carries no body frames none, whatever coding it names.
TEST(ChunkedReplyTest, AReplyWithoutABodyReadsNoChunks) {
  testing::ModuleControls::get().take_misuse();
  for (const char* head : {"HTTP/1.1 204 No Content\r\nTransfer-Encoding: chunked\r\n\r\n",
                           "HTTP/1.1 304 Not Modified\r\nTransfer-Encoding: chunked\r\n\r\n"}) {
    SCOPED_TRACE(head);
    const Taken taken = take_reply(head);
    EXPECT_EQ(taken.error, std::nullopt);
    EXPECT_EQ(taken.body, "");
  }
  EXPECT_EQ(testing::ModuleControls::get().take_misuse(), "");
}

}  // namespace
}  // namespace orv_winhttp
