// An answer that refuses an upgrade is an answer like any other: its status
// and head are read, and then its body, framed by its length, its chunks or
// the end of the connection, read to the end or to an error, never left
// hanging and never passed off whole when it was cut short.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "module_controls.hpp"
#include "orv/testing/loopback_acceptor.hpp"
#include "recorder.hpp"
#include "test_pki.hpp"
#include "websocket_upgrade.hpp"

namespace orv_winhttp {
namespace {

using testing::Api;
using testing::Dispatch;
using testing::ModuleControls;
using testing::Recorder;

// How a peer's connection ends after its answer: it closes it, resets it,
// or holds it open until the client ends it (only the answer's own framing
// can then end its body).
enum class End { Close, Reset, HoldOpen };

// Reads one upgrade request and answers it with `pieces`, one at a time,
// then ends the connection as `end` says.
class RefusingPeer {
 public:
  RefusingPeer(std::vector<std::string> pieces, End end) : pieces_(std::move(pieces)), end_(end) {
    acceptor_.start([this](int fd, int) { serve(fd); });
  }
  WORD port() const { return acceptor_.port(); }

 private:
  void serve(int fd) {
    if (!testing::read_upgrade_request(fd)) return;
    for (const std::string& piece : pieces_) {
      if (::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(piece.size())) return;
      // Each piece arrives on its own.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (end_ == End::Reset) {
      // Closed at once without lingering, the socket is reset. The number
      // then names an empty file until the acceptor closes it, so that its
      // close takes no other thread's descriptor.
      const linger abort{1, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
      const int spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      ::dup2(spare, fd);
      ::close(spare);
      return;
    }
    char buffer[4096];
    while (end_ == End::HoldOpen && ::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
  }

  const std::vector<std::string> pieces_;
  const End end_;
  orv::testing::LoopbackAcceptor acceptor_;  // last: its threads use everything above
};

constexpr const char* kForbidden = "HTTP/1.1 403 Forbidden\r\n";

TEST(RefusedUpgradeTest, TheRefusalsBodyIsReadToItsEndOrToAnError) {
  using enum End;
  const auto refusal = [](const std::string& rest) { return std::string(kForbidden) + rest; };
  const std::string chunked = "Transfer-Encoding: chunked\r\n\r\n";
  const std::string large(200000, 'r');
  const struct {
    const char* name;
    std::vector<std::string> pieces;
    End end;
    DWORD status;      // 0: no head reaches the caller
    std::string body;  // what the reads take before the end or the error
    DWORD error = 0;
    int receive_timeout_ms = 5000;  // it bounds the wait for the head too: ample on a loaded machine
  } cases[] = {
      {"a length", {refusal("Content-Length: 9\r\n\r\nforbidden")}, HoldOpen, 403, "forbidden"},
      {"a length, the body apart from the head", {refusal("Content-Length: 9\r\n\r\n"), "forb", "idden"}, HoldOpen,
       403, "forbidden"},
      {"a length, bytes past it", {refusal("Content-Length: 3\r\n\r\nabcdef")}, HoldOpen, 403, "abc"},
      {"a length listed twice alike", {refusal("Content-Length: 3, 3\r\n\r\nabc")}, HoldOpen, 403, "abc"},
      {"a length of 0", {refusal("Content-Length: 0\r\n\r\n")}, HoldOpen, 403, ""},
      {"no content", {"HTTP/1.1 204 No Content\r\n\r\n"}, HoldOpen, 204, ""},
      {"a body larger than many reads", {refusal("Content-Length: 200000\r\n\r\n" + large)}, HoldOpen, 403, large},
      {"chunks", {refusal(chunked + "4\r\nforb\r\n"), "5\r\nidden\r\n", "0\r\nX-Sum: 1\r\n\r\n"}, HoldOpen, 403,
       "forbidden"},
      {"chunks beside a length", {refusal("Content-Length: 2\r\n" + chunked + "3\r\nabc\r\n0\r\n\r\n")}, HoldOpen, 403,
       "abc"},
      {"the connection's end", {refusal("\r\nforb"), "idden"}, Close, 403, "forbidden"},
      {"an interim answer before it", {"HTTP/1.1 100 Continue\r\nX-Note: wait\r\n\r\n" +
                                           refusal("Content-Length: 2\r\n\r\nno")}, HoldOpen, 403, "no"},
      {"interim answers past the bound on heads",
       {"HTTP/1.1 102 Processing\r\nX-Long: " + std::string(40 << 10, 'a') + "\r\n\r\n",
        "HTTP/1.1 102 Processing\r\nX-Long: " + std::string(40 << 10, 'a') + "\r\n\r\n", refusal("\r\n")},
       HoldOpen, 0, "", ERROR_WINHTTP_INVALID_SERVER_RESPONSE},
      {"two blanks before the code", {"HTTP/1.1  403 Forbidden\r\nContent-Length: 2\r\n\r\nno"}, HoldOpen, 403, "no"},
      {"a length cut short", {refusal("Content-Length: 9\r\n\r\nforb")}, Close, 403, "forb",
       ERROR_WINHTTP_CONNECTION_ERROR},
      {"a connection reset before its end", {refusal("\r\nforb")}, Reset, 403, "forb", ERROR_WINHTTP_CONNECTION_ERROR},
      {"chunks cut short", {refusal(chunked + "4\r\nforb\r\n")}, Close, 403, "forb", ERROR_WINHTTP_CONNECTION_ERROR},
      {"a broken chunk", {refusal(chunked + "0x4\r\nforb\r\n0\r\n\r\n")}, HoldOpen, 403, "",
       ERROR_WINHTTP_CONNECTION_ERROR},
      {"a trailer field without a colon", {refusal(chunked + "4\r\nforb\r\n0\r\nno colon\r\n\r\n")}, HoldOpen, 403,
       "forb", ERROR_WINHTTP_INVALID_SERVER_RESPONSE},
      {"trailer fields past the bound on heads",
       {refusal(chunked + "4\r\nforb\r\n0\r\nX-Long: " + std::string(300 << 10, 'a') + "\r\n\r\n")}, HoldOpen, 403,
       "forb", ERROR_WINHTTP_INVALID_SERVER_RESPONSE},
      {"lengths that differ", {refusal("Content-Length: 3\r\nContent-Length: 4\r\n\r\nabcd")}, HoldOpen, 0, "",
       ERROR_WINHTTP_INVALID_SERVER_RESPONSE},
      {"a length that is none", {refusal("Content-Length: 4abc\r\n\r\nabcd")}, HoldOpen, 0, "",
       ERROR_WINHTTP_INVALID_SERVER_RESPONSE},
      {"a body that stops coming", {refusal("Content-Length: 9\r\n\r\nforb")}, HoldOpen, 403, "forb",
       ERROR_WINHTTP_TIMEOUT, 1000},
  };
  ModuleControls& controls = ModuleControls::get();
  controls.take_misuse();
  for (Dispatch mode : {Dispatch::Async, Dispatch::Inline, Dispatch::Chaos}) {
    controls.set_dispatch(mode);
    for (const auto& c : cases) {
      SCOPED_TRACE(fmt::format("{}, dispatch {}", c.name, static_cast<int>(mode)));
      RefusingPeer peer(c.pieces, c.end);
      Recorder recorder;
      Recorder::current = &recorder;
      recorder.upgrade_to_websocket = true;
      recorder.receive_timeout_ms = c.receive_timeout_ms;
      HINTERNET session = testing::open_recorded_session();
      HINTERNET request = recorder.start(session, peer.port(), u"/");
      // The recorder closes the request and its connection at the body's end or the error.
      ASSERT_TRUE(recorder.wait_for_closings(2));
      {
        std::lock_guard lock(recorder.mutex);
        EXPECT_EQ(recorder.statuses[request], c.status);
        EXPECT_EQ(recorder.bodies[request].size(), c.body.size());
        EXPECT_TRUE(recorder.bodies[request] == c.body);
        EXPECT_EQ(recorder.errors[request], c.error);
      }
      Api::get().close(session);
      ASSERT_TRUE(recorder.wait_for_closings(3));
      ASSERT_EQ(controls.wait_connection_threads(0, std::chrono::seconds(20)), 0);
      Recorder::current = nullptr;
    }
  }
  controls.set_dispatch(Dispatch::Async);
  EXPECT_EQ(controls.take_misuse(), "");
}

// The same peer over TLS, where the end of the stream may come with the
// closing alert or without it.
class SecureRefusingPeer {
 public:
  SecureRefusingPeer(const testing::TestPki& pki, std::string answer, bool alert)
      : answer_(std::move(answer)), alert_(alert), context_(SSL_CTX_new(TLS_server_method())) {
    // The client may be gone by the time the closing alert goes out: the
    // write then fails instead of ending the test run.
    std::signal(SIGPIPE, SIG_IGN);
    SSL_CTX_use_certificate_chain_file(context_, pki.path("server.pem").c_str());
    SSL_CTX_use_PrivateKey_file(context_, pki.path("server.key").c_str(), SSL_FILETYPE_PEM);
    acceptor_.start([this](int fd, int) { serve(fd); });
  }
  ~SecureRefusingPeer() {
    acceptor_.stop();
    SSL_CTX_free(context_);
  }
  WORD port() const { return acceptor_.port(); }

 private:
  void serve(int fd) {
    const timeval patience{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    SSL* ssl = SSL_new(context_);
    SSL_set_fd(ssl, fd);
    std::string request;
    char buffer[4096];
    if (SSL_accept(ssl) == 1) {
      int n = 0;
      while (request.find("\r\n\r\n") == std::string::npos && (n = SSL_read(ssl, buffer, sizeof buffer)) > 0) {
        request.append(buffer, static_cast<std::size_t>(n));
      }
      if (n > 0 && SSL_write(ssl, answer_.data(), static_cast<int>(answer_.size())) > 0 && alert_) {
        SSL_shutdown(ssl);
      }
    }
    SSL_free(ssl);
  }

  const std::string answer_;
  const bool alert_;
  SSL_CTX* const context_;
  orv::testing::LoopbackAcceptor acceptor_;  // last: its threads use everything above
};

// A peer that ends its stream without the closing alert has ended it all
// the same, as one over a plain socket does; a length still cut short fails.
TEST(RefusedUpgradeTest, OverTlsTheBodyEndsWithTheStreamWithOrWithoutTheClosingAlert) {
  // One authority for the run: another of the same name beside it may be
  // taken for it, failing its certificates.
  static const testing::TestPki pki;
  ModuleControls& controls = ModuleControls::get();
  controls.trust_authority(pki.authority_pem());
  controls.take_misuse();
  const struct {
    const char* name;
    std::string answer;
    bool alert;
    std::string body;
    DWORD error = 0;
  } cases[] = {
      {"a length", std::string(kForbidden) + "Content-Length: 9\r\n\r\nforbidden", true, "forbidden"},
      {"the end with the alert", std::string(kForbidden) + "\r\nforbidden", true, "forbidden"},
      {"the end without the alert", std::string(kForbidden) + "\r\nforbidden", false, "forbidden"},
      {"a length cut short", std::string(kForbidden) + "Content-Length: 9\r\n\r\nforb", true, "forb",
       ERROR_WINHTTP_CONNECTION_ERROR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SecureRefusingPeer peer(pki, c.answer, c.alert);
    Recorder recorder;
    Recorder::current = &recorder;
    recorder.upgrade_to_websocket = true;
    recorder.secure = true;
    recorder.receive_timeout_ms = 5000;
    HINTERNET session = testing::open_recorded_session();
    HINTERNET request = recorder.start(session, peer.port(), u"/");
    ASSERT_TRUE(recorder.wait_for_closings(2));
    {
      std::lock_guard lock(recorder.mutex);
      EXPECT_EQ(recorder.statuses[request], 403u);
      EXPECT_EQ(recorder.bodies[request], c.body);
      EXPECT_EQ(recorder.errors[request], c.error);
    }
    Api::get().close(session);
    ASSERT_TRUE(recorder.wait_for_closings(3));
    ASSERT_EQ(controls.wait_connection_threads(0, std::chrono::seconds(20)), 0);
    Recorder::current = nullptr;
  }
  EXPECT_EQ(controls.take_misuse(), "");
}

// Closing the handles while a read of the refusal's body waits gives every
// handle its closing notice and ends the connection's thread.
TEST(RefusedUpgradeTest, ClosingWhileABodyReadWaitsEndsTheConnection) {
  ModuleControls& controls = ModuleControls::get();
  controls.take_misuse();
  for (const char* sent : {"", "forb"}) {
    SCOPED_TRACE(sent);
    RefusingPeer peer({std::string(kForbidden) + "Content-Length: 9\r\n\r\n" + sent}, End::HoldOpen);
    Recorder recorder;
    Recorder::current = &recorder;
    recorder.upgrade_to_websocket = true;
    HINTERNET session = testing::open_recorded_session();
    HINTERNET request = recorder.start(session, peer.port(), u"/");
    ASSERT_TRUE(recorder.wait_for_notice(request, WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE));
    if (*sent) {
      ASSERT_TRUE(recorder.wait_for_notice(request, WINHTTP_CALLBACK_STATUS_READ_COMPLETE));
    }
    // The next read now waits for bytes the peer never sends.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    {
      std::lock_guard lock(recorder.mutex);
      EXPECT_FALSE(recorder.errors.contains(request));
    }
    recorder.finish(request);
    Api::get().close(session);
    ASSERT_TRUE(recorder.wait_for_closings(3));
    EXPECT_EQ(controls.wait_connection_threads(0, std::chrono::seconds(20)), 0);
    Recorder::current = nullptr;
  }
  EXPECT_EQ(controls.take_misuse(), "");
}

}  // namespace
}  // namespace orv_winhttp
