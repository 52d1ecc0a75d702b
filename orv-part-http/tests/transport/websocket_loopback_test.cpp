// WebSockets of the platform transport against a loopback server.

#include <fmt/format.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <ctime>
#include <thread>

#include "client/concurrent_sends.hpp"
#include "loopback_fixture.hpp"
#include "orv/base/panic.hpp"
#include "orv/testing/eventually.hpp"
#include "orv/testing/log_capture.hpp"
#include "orv/testing/loopback_acceptor.hpp"
#include "orv/testing/loopback_socket.hpp"
#include "transport/winhttp_websocket.hpp"
#include "websocket_upgrade.hpp"

namespace orv_part_http::transport::testing {
namespace {

using client::WebSocketEvent;
using orv_winhttp::testing::answer_upgrade;
using orv_winhttp::testing::ServerProcess;

bool is_final_websocket_event(const WebSocketEvent& e) {
  return std::holds_alternative<client::WsClosed>(e) || std::holds_alternative<client::WsError>(e);
}

class RecordingWebSocketSink final : public client::WebSocketEventSink,
                                     public EventLog<WebSocketEvent, is_final_websocket_event> {
 public:
  void on_event(WebSocketEvent event) override { record(std::move(event)); }
  bool wait_end(std::chrono::seconds limit = std::chrono::seconds(20)) { return wait_final(limit); }
  // Returns as soon as either happens, so a connection that should fail
  // does not hold the test for the whole wait when it opens.
  bool wait_open_or_end() {
    return wait([](const std::vector<WebSocketEvent>& events) {
      return std::ranges::any_of(events, [](const WebSocketEvent& e) {
        return std::holds_alternative<client::WsOpen>(e) || is_final_websocket_event(e);
      });
    });
  }
  bool wait_messages(std::size_t n) { return wait_count<client::WsMessageEvent>(n) || wait_final(); }
  std::vector<client::WsMessage> messages() {
    std::vector<client::WsMessage> out;
    for (const auto& e : events()) {
      if (const auto* m = std::get_if<client::WsMessageEvent>(&e)) out.push_back(m->message);
    }
    return out;
  }
  bool extra_after_end() { return extra_after_final(); }
};

// Collects send completions: "" for success, else the error's message.
struct Completions {
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<std::string> results;
  client::SendCompletion next() {
    return [this](std::expected<void, HttpError> result) {
      std::lock_guard lock(mutex);
      results.push_back(result ? "" : result.error().message());
      arrived.notify_all();
    };
  }
  std::vector<std::string> get() {
    std::lock_guard lock(mutex);
    return results;
  }
  // The first `count` results: a connection's end reaches the sink before
  // the sends it fails hear of it.
  std::vector<std::string> wait_for(std::size_t count) {
    std::unique_lock lock(mutex);
    arrived.wait_for(lock, std::chrono::seconds(10), [&] { return results.size() >= count; });
    return results;
  }
};

std::string text_of(const client::WsMessage& message) {
  if (const auto* text = std::get_if<client::WsText>(&message)) return "text:" + text->text;
  if (const auto* binary = std::get_if<client::WsBinary>(&message)) {
    std::string out = "binary:";
    for (auto b : binary->bytes) out += fmt::format("{:02x}", b);
    return out;
  }
  return "close";
}

// A peer of our own for what the loopback server cannot do: it upgrades
// one connection, then sends `pings` pings of 125 bytes and a text "done"
// without reading, and only then reads what came back until the client
// closes, counting the pongs. Unless `answers_close` is false it answers
// the client's close.
class PingingPeer {
 public:
  // A small window, so that our pongs back up in the client.
  explicit PingingPeer(std::size_t pings, bool answers_close = true)
      : answers_close_(answers_close), acceptor_(4096) {
    acceptor_.start([this, pings](int fd, int) { serve(fd, pings); });
  }
  std::string url() const { return fmt::format("ws://127.0.0.1:{}/", acceptor_.port()); }
  // Once the client has closed.
  std::size_t pongs() {
    acceptor_.wait_closed(1);
    return pongs_;
  }
  // Whether the client closed the connection, rather than the peer giving
  // up on a client that kept it open.
  bool client_closed() {
    acceptor_.wait_closed(1);
    return client_closed_;
  }

 private:
  void serve(int fd, std::size_t pings) {
    if (!answer_upgrade(fd)) return;
    std::string frames;
    for (std::size_t i = 0; i < pings; ++i) frames += "\x89\x7d" + std::string(125, 'p');
    frames += "\x81\x04" "done";
    std::string_view rest = frames;
    while (!rest.empty()) {
      const ssize_t n = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
    // Client frames are masked: two header bytes, the mask, the payload.
    std::string in;
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      client_closed_ = n == 0;
      if (n <= 0) break;
      in.append(buffer, static_cast<std::size_t>(n));
      std::size_t length;
      while (in.size() >= 2 && in.size() >= 6 + (length = static_cast<unsigned char>(in[1]) & 0x7F)) {
        if ((in[0] & 0x0F) == 0x0A) ++pongs_;
        if ((in[0] & 0x0F) == 0x08 && answers_close_) ::send(fd, "\x88\x00", 2, MSG_NOSIGNAL);
        in.erase(0, 6 + length);
      }
    }
  }

  const bool answers_close_;
  // Read by the test once the connection is served, or when it never is.
  std::atomic<std::size_t> pongs_ = 0;
  std::atomic<bool> client_closed_ = false;
  orv::testing::LoopbackAcceptor acceptor_;  // last: its thread uses everything above
};

// A peer that answers the upgrade with `fields` (see answer_upgrade), then
// only the client's close.
class AnsweringPeer {
 public:
  explicit AnsweringPeer(std::string_view fields) {
    acceptor_.start([fields](int fd, int) {
      if (!answer_upgrade(fd, fields)) return;
      char buffer[4096];
      ssize_t n;
      while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
        if ((buffer[0] & 0x0F) == 0x08) ::send(fd, "\x88\x00", 2, MSG_NOSIGNAL);
      }
    });
  }
  std::string url() const { return fmt::format("ws://127.0.0.1:{}/", acceptor_.port()); }

 private:
  orv::testing::LoopbackAcceptor acceptor_;
};

// A peer that never answers: the kernel takes the connection and the upgrade
// request into its backlog, and nothing is ever read or sent back, so the
// upgrade stays unfinished for as long as the peer lives.
class SilentPeer {
 public:
  SilentPeer() {
    listener_ = orv::testing::listen_on_loopback(port_);
  }
  ~SilentPeer() { ::close(listener_); }
  std::string url() const { return fmt::format("ws://127.0.0.1:{}/", port_); }

 private:
  int listener_ = -1;
  std::uint16_t port_ = 0;
};

// A peer that takes the upgrade and then reads nothing more, through a
// small window, until it is dropped.
class DeafPeer {
 public:
  DeafPeer() : acceptor_(4096) {
    acceptor_.start([this](int fd, int) {
      answer_upgrade(fd);
      std::unique_lock lock(mutex_);
      dropped_.wait(lock, [this] { return dropping_; });
    });
  }
  ~DeafPeer() {
    {
      std::lock_guard lock(mutex_);
      dropping_ = true;
    }
    dropped_.notify_all();
    acceptor_.stop();
  }
  std::string url() const { return fmt::format("ws://127.0.0.1:{}/", acceptor_.port()); }

 private:
  std::mutex mutex_;
  std::condition_variable dropped_;
  bool dropping_ = false;
  orv::testing::LoopbackAcceptor acceptor_;  // last: its thread uses everything above
};

// A peer that takes the upgrade, then goes away when told: with a reset
// (no lingering), or by closing its end, and without reading what follows.
// It accepts on its own: the test closes the connection, and the shutdown
// an acceptor makes first would turn the reset into an orderly end.
class VanishingPeer {
 public:
  enum class Leaving { Reset, Close };
  VanishingPeer() {
    listener_ = orv::testing::listen_on_loopback(port_);
    thread_ = std::thread([this] {
      int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0 && !answer_upgrade(fd)) fd = (::close(fd), -1);
      connection_ = fd;
    });
  }
  ~VanishingPeer() {
    ::shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    if (connection_ >= 0) ::close(connection_);
    ::close(listener_);
  }
  std::string url() const { return fmt::format("ws://127.0.0.1:{}/", port_); }
  // Once the upgrade has been answered.
  void leave(Leaving how) {
    thread_.join();
    if (connection_ < 0) return;
    if (how == Leaving::Reset) {
      const linger at_once{1, 0};
      ::setsockopt(connection_, SOL_SOCKET, SO_LINGER, &at_once, sizeof at_once);
    }
    ::close(connection_);
    connection_ = -1;
  }

 private:
  int listener_ = -1;
  int connection_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

// A peer that takes the upgrade and sends `frames` in one write, then, when
// told, ends its stream without a word more.
class PartingPeer {
 public:
  explicit PartingPeer(std::string frames) {
    acceptor_.start([this, frames = std::move(frames)](int fd, int) {
      if (!answer_upgrade(fd)) return;
      ::send(fd, frames.data(), frames.size(), MSG_NOSIGNAL);
      {
        std::unique_lock lock(mutex_);
        told_.wait(lock, [this] { return leaving_; });
      }
      ::shutdown(fd, SHUT_WR);
      // Until the client lets go, so that its bytes draw no reset.
      char buffer[4096];
      while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
      }
    });
  }
  ~PartingPeer() {
    leave();
    acceptor_.stop();
  }
  std::string url() const { return fmt::format("ws://127.0.0.1:{}/", acceptor_.port()); }
  void leave() {
    std::lock_guard lock(mutex_);
    leaving_ = true;
    told_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable told_;
  bool leaving_ = false;
  orv::testing::LoopbackAcceptor acceptor_;  // last: its thread uses everything above
};

class WebSocketLoopbackTest : public LoopbackTest {
 protected:
  void start_websocket_server(ServerProcess& server, bool tls, bool require_client_certificate = false) {
    std::vector<std::string> argv = {orv_winhttp::testing::kPython,
                                     (orv_winhttp::testing::server_scripts() / "websocket_server.py").string()};
    if (tls) argv.insert(argv.end(), {"--cert", pki_->path("server.pem"), "--key", pki_->path("server.key")});
    if (require_client_certificate) argv.insert(argv.end(), {"--client-ca", pki_->path("ca.pem")});
    ASSERT_TRUE(server.start(argv)) << "the loopback WebSocket server did not start";
  }

  std::shared_ptr<client::WebSocketHandle> open(const std::string& url, std::shared_ptr<RecordingWebSocketSink> sink,
                                                std::vector<std::string> protocols = {}) {
    client::TransportRequest request = get(url);
    request.protocols = std::move(protocols);
    auto handle = transport_->start_websocket(std::move(request), std::move(sink));
    handle->grant(100);
    return handle;
  }

  // Sends "hello" over an open connection, expects the echo, then closes.
  void expect_echo_and_close(client::WebSocketHandle& handle, const std::shared_ptr<RecordingWebSocketSink>& sink) {
    Completions done;
    handle.send(client::WsText{"hello"}, done.next());
    ASSERT_TRUE(sink->wait_messages(1));
    ASSERT_FALSE(sink->first<client::WsError>()) << sink->first<client::WsError>()->error.message();
    EXPECT_EQ(text_of(sink->messages().at(0)), "text:hello");
    handle.close(1000, "");
    ASSERT_TRUE(sink->wait_end());
  }

  // The close status the server saw from the client of the connection
  // opened at `path`, or "text:open" while that connection has not ended.
  std::string close_seen(const ServerProcess& server, const std::string& path) {
    auto sink = std::make_shared<RecordingWebSocketSink>();
    auto handle = open(server.origin("ws") + "/", sink);
    Completions done;
    handle->send(client::WsText{"close-of:" + path}, done.next());
    EXPECT_TRUE(sink->wait_messages(1));
    handle->close(1000, "");
    sink->wait_end();
    const auto messages = sink->messages();
    return messages.empty() ? "" : text_of(messages.front());
  }

  // The server notes our close when its closing handshake ends, which may be
  // a while after our own Closed or Error event: ask about the connection
  // opened at `path` until the server says `expected` or ten seconds pass,
  // and give what it said last. Asking about that connection alone, not the
  // last one to end, keeps an earlier connection that ends late from
  // answering for it.
  std::string answered_close(const ServerProcess& server, const std::string& path, const std::string& expected) {
    std::string answered;
    orv::testing::eventually([&] { return (answered = close_seen(server, path)) == expected; });
    return answered;
  }

  std::shared_ptr<WinHttpTransport> transport_ = WinHttpTransport::create(client::TransportSettings{});
};

using GatedWebSocketSink = FirstEventGate<client::WebSocketEventSink, WebSocketEvent, is_final_websocket_event>;

TEST_F(WebSocketLoopbackTest, ACloseThatCompletesWhileOpenIsOnItsWayEndsAfterOpen) {
  ServerProcess server;
  start_websocket_server(server, false);
  auto sink = std::make_shared<GatedWebSocketSink>();
  auto handle = transport_->start_websocket(get(server.origin("ws") + "/"), sink);
  ASSERT_TRUE(sink->wait_until_stopped()) << "a platform thread hands Open over";
  handle->close(1000, "bye");
  // Time for the closing handshake to complete on another platform thread.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  sink->release();
  ASSERT_TRUE(sink->wait_final());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto events = sink->events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<client::WsOpen>(events[0]));
  EXPECT_TRUE(std::holds_alternative<client::WsClosed>(events[1]));
  EXPECT_FALSE(sink->extra_after_final()) << "nothing follows the final event";
}

TEST_F(WebSocketLoopbackTest, SendsFromManyThreadsWhileTheOwnerClosesAreEachAnsweredOnce) {
  ServerProcess server;
  start_websocket_server(server, false);
  constexpr int kThreads = 3;
  constexpr int kSends = 20;
  auto sink = std::make_shared<RecordingWebSocketSink>();
  auto handle = open(server.origin("ws") + "/", sink);
  ASSERT_TRUE(sink->wait_open_or_end());
  client::testing::ConcurrentSends sends(kThreads, kSends);
  sends.run(*handle, sends.total() / 2);
  ASSERT_TRUE(sink->wait_end());
  sends.wait_all_answered();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  for (int index = 0; index < sends.total(); ++index) EXPECT_EQ(sends.answered(index), 1) << "send " << index;
  EXPECT_FALSE(sink->extra_after_end()) << "nothing follows the final event";
}

TEST_F(WebSocketLoopbackTest, EchoesMessagesAndAssemblesFragmentsOverPlainAndTls) {
  for (bool tls : {false, true}) {
    SCOPED_TRACE(tls ? "wss" : "ws");
    ServerProcess server;
    start_websocket_server(server, tls);
    auto sink = std::make_shared<RecordingWebSocketSink>();
    auto handle = open(server.origin(tls ? "wss" : "ws") + "/echo", sink, {"a", "b"});
    Completions done;
    // Sent before the upgrade completes: they wait in the queue, in order.
    handle->send(client::WsText{"hello"}, done.next());
    handle->send(client::WsBinary{{0, 1, 2, 255}}, done.next());
    handle->send(client::WsText{"fragments"}, done.next());
    ASSERT_TRUE(sink->wait_messages(3));
    ASSERT_FALSE(sink->first<client::WsError>()) << sink->first<client::WsError>()->error.message();
    EXPECT_EQ(sink->first<client::WsOpen>()->protocol, "b");
    const auto messages = sink->messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(text_of(messages[0]), "text:hello");
    EXPECT_EQ(text_of(messages[1]), "binary:000102ff");
    EXPECT_EQ(text_of(messages[2]), "text:Grüße 🌍");

    handle->close(1000, "bye");
    ASSERT_TRUE(sink->wait_end());
    const auto closed = sink->first<client::WsClosed>();
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->code, 1000);
    EXPECT_EQ(closed->reason, "bye");
    EXPECT_EQ(done.get(), (std::vector<std::string>{"", "", ""}));

    handle->send(client::WsText{"late"}, done.next());
    handle->ping(done.next());
    EXPECT_EQ(done.get().at(3), "the WebSocket is closed");
    EXPECT_EQ(done.get().at(4), "not supported on this platform");
    EXPECT_FALSE(sink->extra_after_end());
  }
}

// Either side of where a frame's length takes two bytes, and eight.
TEST_F(WebSocketLoopbackTest, MessagesAtTheBoundsOfEachLengthFormEchoWhole) {
  ServerProcess server;
  start_websocket_server(server, false);
  auto sink = std::make_shared<RecordingWebSocketSink>();
  auto handle = open(server.origin("ws") + "/echo", sink);
  Completions done;
  const std::size_t sizes[] = {125, 126, 65535, 65536};
  for (std::size_t size : sizes) handle->send(client::WsText{std::string(size, 'm')}, done.next());
  ASSERT_TRUE(sink->wait_messages(std::size(sizes)));
  ASSERT_FALSE(sink->first<client::WsError>()) << sink->first<client::WsError>()->error.message();
  const auto messages = sink->messages();
  ASSERT_EQ(messages.size(), std::size(sizes));
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    EXPECT_EQ(text_of(messages[i]), "text:" + std::string(sizes[i], 'm')) << sizes[i];
  }
  handle->close(1000, "");
  ASSERT_TRUE(sink->wait_end());
}

TEST_F(WebSocketLoopbackTest, CallerCodeThatPanicsIsContainedAndTheConnectionGoesOn) {
  // Each case faults once in the caller's code, which WinHTTP's worker
  // threads run; the connection must go on as if nothing had happened.
  enum class Panics { OnOpen, OnFirstMessage, InFirstCompletion };
  struct Case {
    const char* name;
    Panics panics;
    const char* contained;
  };
  const Case cases[] = {
      {"the sink panics on the open", Panics::OnOpen, "a WebSocket event sink panicked and was contained: boom"},
      {"the sink panics on a message", Panics::OnFirstMessage,
       "a WebSocket event sink panicked and was contained: boom"},
      {"a send completion panics", Panics::InFirstCompletion,
       "a WebSocket send completion panicked and was contained: boom"},
  };
  class PanickingSink final : public client::WebSocketEventSink,
                              public EventLog<WebSocketEvent, is_final_websocket_event> {
   public:
    explicit PanickingSink(std::size_t panic_on) : panic_on_(panic_on) {}
    void on_event(WebSocketEvent event) override {
      const bool panic = event.index() == panic_on_ && !panicked_.exchange(true);
      record(std::move(event));
      if (panic) orv::panic("boom");
    }

   private:
    std::size_t panic_on_;
    std::atomic<bool> panicked_ = false;
  };
  ServerProcess server;
  start_websocket_server(server, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orv::testing::LogCapture capture;
    const std::size_t panic_on = c.panics == Panics::OnOpen           ? WebSocketEvent(client::WsOpen{}).index()
                                 : c.panics == Panics::OnFirstMessage ? WebSocketEvent(client::WsMessageEvent{}).index()
                                                                      : std::variant_npos;
    auto sink = std::make_shared<PanickingSink>(panic_on);
    client::TransportRequest request = get(server.origin("ws") + "/echo");
    auto handle = transport_->start_websocket(std::move(request), sink);
    handle->grant(100);
    Completions done;
    client::SendCompletion first = done.next();
    if (c.panics == Panics::InFirstCompletion) {
      first = [record = std::move(first)](std::expected<void, HttpError> result) mutable {
        record(std::move(result));
        orv::panic("boom");
      };
    }
    handle->send(client::WsText{"hello"}, std::move(first));
    handle->send(client::WsText{"again"}, done.next());
    ASSERT_TRUE(sink->wait_count<client::WsMessageEvent>(2)) << "the echoes did not arrive";
    EXPECT_FALSE(sink->first<client::WsError>());
    EXPECT_EQ(done.wait_for(2), (std::vector<std::string>{"", ""}));
    handle->close(1000, "");
    ASSERT_TRUE(sink->wait_final());
    EXPECT_TRUE(sink->first<client::WsClosed>());
    EXPECT_THAT(wait_for_log(capture, "orv_part_http::transport", c.contained), ::testing::Contains(std::string(c.contained)));
  }
}

TEST_F(WebSocketLoopbackTest, TheUpgradeCarriesTheClientsAgentUnlessItNamesItsOwn) {
  ServerProcess server;
  start_websocket_server(server, false);
  const struct {
    client::HeaderList headers;
    const char* seen;
  } cases[] = {{{}, "text:orv-part-http"}, {{{"user-AGENT", "mine"}}, "text:mine"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seen);
    auto sink = std::make_shared<RecordingWebSocketSink>();
    client::TransportRequest request = get(server.origin("ws") + "/");
    request.headers = c.headers;
    auto handle = transport_->start_websocket(std::move(request), sink);
    handle->grant(1);
    Completions done;
    handle->send(client::WsText{"user-agent"}, done.next());
    ASSERT_TRUE(sink->wait_messages(1));
    ASSERT_EQ(sink->messages().size(), 1u);
    EXPECT_EQ(text_of(sink->messages()[0]), c.seen);
    handle->close(1000, "");
    EXPECT_TRUE(sink->wait_end());
  }
}

TEST_F(WebSocketLoopbackTest, AnUpgradeHeaderThatWouldAddHeadersIsRefusedBeforeSending) {
  const struct {
    client::HeaderList headers;
    std::vector<std::string> protocols;
    const char* error;
  } cases[] = {
      {{{"X-Note", "a\r\nInjected: 1"}}, {}, "invalid header field \"X-Note\""},
      {{{"X-Note\r\nInjected", "1"}}, {}, "invalid header field"},
      {{}, {"chat\r\nInjected: 1"}, "invalid header field \"Sec-WebSocket-Protocol\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    auto sink = std::make_shared<RecordingWebSocketSink>();
    client::TransportRequest request = get("ws://127.0.0.1:1/");
    request.headers = c.headers;
    request.protocols = c.protocols;
    transport_->start_websocket(std::move(request), sink);
    const auto failed = sink->first<client::WsError>();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->error, HttpError::transport(c.error));
    EXPECT_EQ(controls().take_sent(), "");
  }
}

TEST_F(WebSocketLoopbackTest, AControlCharacterInAnUpgradeHeaderIsRefusedBeforeConnecting) {
  ServerProcess server;
  start_websocket_server(server, false);
  const struct {
    client::HeaderList headers;
    std::vector<std::string> protocols;
  } cases[] = {
      {{{"X-Note", "a\x01" "b"}}, {}},
      {{{"X-Note", "a\x7f"}}, {}},
      {{}, {"chat\x1b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.headers.empty() ? c.protocols[0] : c.headers[0].value));
    auto sink = std::make_shared<RecordingWebSocketSink>();
    client::TransportRequest request = get(server.origin("ws") + "/echo");
    request.headers = c.headers;
    request.protocols = c.protocols;
    auto handle = transport_->start_websocket(std::move(request), sink);
    ASSERT_TRUE(sink->wait_open_or_end());
    const auto failed = sink->first<client::WsError>();
    EXPECT_EQ(failed ? failed->error.message() : "", "winhttp error 87");
    EXPECT_EQ(controls().take_sent(), "");
    handle->close(1000, "");
  }
  // A tab is white space a header value may hold.
  auto sink = std::make_shared<RecordingWebSocketSink>();
  client::TransportRequest request = get(server.origin("ws") + "/echo");
  request.headers = {{"X-Note", "a\tb"}};
  auto handle = transport_->start_websocket(std::move(request), sink);
  handle->grant(100);
  expect_echo_and_close(*handle, sink);
}

TEST_F(WebSocketLoopbackTest, ClosesFromThePeerAreAnswered) {
  ServerProcess server;
  start_websocket_server(server, false);
  const struct {
    const char* ask;
    std::uint16_t code;
    const char* reason;
    const char* answered;
  } cases[] = {
      {"close-empty", 1005, "", "text:1000"},
      {"close-4000", 4000, "done", "text:4000"},
      // The close ends what the peer sends: a malformed frame behind it, even
      // in the same packet, must not keep us from answering the close.
      {"close-junk", 4000, "done", "text:4000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ask);
    auto sink = std::make_shared<RecordingWebSocketSink>();
    const std::string path = std::string("/") + c.ask;
    auto handle = open(server.origin("ws") + path, sink);
    Completions done;
    handle->send(client::WsText{c.ask}, done.next());
    ASSERT_TRUE(sink->wait_end());
    const auto opened = sink->first<client::WsOpen>();
    ASSERT_TRUE(opened) << "no Open event";
    EXPECT_EQ(opened->protocol, std::nullopt) << "none offered, none chosen";
    EXPECT_FALSE(sink->first<client::WsError>());
    const auto closed = sink->first<client::WsClosed>();
    ASSERT_TRUE(closed) << "no Closed event";
    EXPECT_EQ(closed->code, c.code);
    EXPECT_EQ(closed->reason, c.reason);
    EXPECT_EQ(answered_close(server, path, c.answered), c.answered);
  }
}

TEST_F(WebSocketLoopbackTest, AMessageBeyond64MiBIsRefusedWhileAssembled) {
  ServerProcess server;
  start_websocket_server(server, false);
  auto sink = std::make_shared<RecordingWebSocketSink>();
  auto handle = open(server.origin("ws") + "/", sink);
  Completions done;
  handle->send(client::WsText{"huge"}, done.next());
  // 64 MiB through TLS takes a second or so in a sanitizer build alone, and
  // many times that beside a parallel build.
  ASSERT_TRUE(sink->wait_end(std::chrono::seconds(120)));
  const auto failed = sink->first<client::WsError>();
  ASSERT_TRUE(failed) << "no Error event";
  EXPECT_EQ(failed->error, HttpError::too_large(kMaxAssembledMessage));
  EXPECT_TRUE(sink->messages().empty());
  // The refusal closes the connection, whose thread then frees the rest of
  // the message: the fixture waits for it before the program ends.
}

TEST_F(WebSocketLoopbackTest, AMessageBufferedWithoutCreditsWaitsWithoutSpinning) {
  ServerProcess server;
  start_websocket_server(server, false);
  auto sink = std::make_shared<RecordingWebSocketSink>();
  auto handle = transport_->start_websocket(get(server.origin("ws") + "/"), sink);
  Completions done;
  // No receive is outstanding until the grant, so both answers are read in
  // one go and the second is left buffered once the only credit is spent.
  handle->send(client::WsText{"fragments"}, done.next());
  handle->send(client::WsText{"fragments"}, done.next());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  handle->grant(1);
  ASSERT_TRUE(sink->wait_messages(1));

  const auto cpu_seconds = [] {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
  };
  const double before = cpu_seconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_LT(cpu_seconds() - before, 0.25) << "the connection's thread spun while waiting for credits";

  handle->grant(1);
  ASSERT_TRUE(sink->wait_messages(2));
  const auto messages = sink->messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(text_of(messages[1]), "text:Grüße 🌍");
  // Letting go of the handle would leave the connection open.
  handle->close(1000, "");
  EXPECT_TRUE(sink->wait_end());
}

TEST_F(WebSocketLoopbackTest, AnOpenConnectionWithNothingToDoSleepsUntilGivenWork) {
  ServerProcess server;
  start_websocket_server(server, false);
  auto sink = std::make_shared<RecordingWebSocketSink>();
  auto handle = open(server.origin("ws") + "/echo", sink, {});
  Completions done;
  handle->send(client::WsText{"hello"}, done.next());
  ASSERT_TRUE(sink->wait_messages(1));
  // Waiting for the peer's next message, with no send or close under way.
  EXPECT_TRUE(orv::testing::eventually([&] { return controls().socket_wait() == -1; }, std::chrono::seconds(5)))
      << "an idle connection wakes on a timer";

  // Asleep without a deadline, it still takes up a send and the close.
  handle->send(client::WsText{"again"}, done.next());
  ASSERT_TRUE(sink->wait_messages(2));
  EXPECT_EQ(text_of(sink->messages()[1]), "text:again");
  handle->close(1000, "bye");
  ASSERT_TRUE(sink->wait_end());
  const auto closed = sink->first<client::WsClosed>();
  ASSERT_TRUE(closed) << "no Closed event";
  EXPECT_EQ(closed->code, 1000);
}

// With no receive or send outstanding nothing reads the socket, so a peer
// that goes away must neither keep the connection's thread turning nor be
// lost: the next receive or send hears of the end, and a send after it is
// never reported as delivered.
TEST_F(WebSocketLoopbackTest, APeerThatGoesAwayWhileNothingIsReadIsHeardOfByTheNextCall) {
  using Leaving = VanishingPeer::Leaving;
  const struct {
    const char* name;
    Leaving leaving;
    bool sends;  // else receives
  } cases[] = {
      {"reset, then a receive", Leaving::Reset, false},
      {"reset, then a send", Leaving::Reset, true},
      {"closed, then a receive", Leaving::Close, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VanishingPeer peer;
    auto sink = std::make_shared<RecordingWebSocketSink>();
    // No credits: no receive is outstanding.
    auto handle = transport_->start_websocket(get(peer.url()), sink);
    ASSERT_TRUE(sink->wait_open_or_end());
    ASSERT_TRUE(sink->first<client::WsOpen>());
    peer.leave(c.leaving);
    // Give the hang-up time to arrive, then count what the thread does with it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const long before = controls().socket_turns();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LT(controls().socket_turns() - before, 10) << "the connection's thread turns on a peer that is gone";

    Completions done;
    if (c.sends) handle->send(client::WsText{"into the void"}, done.next());
    else handle->grant(1);
    ASSERT_TRUE(sink->wait_end()) << "the end was never heard of";
    EXPECT_TRUE(sink->first<client::WsError>());
    EXPECT_TRUE(sink->messages().empty());
    if (c.sends) {
      EXPECT_EQ(done.wait_for(1), std::vector<std::string>{"the WebSocket is closed"});
    }
  }
}

// What the peer sent before it went away is taken before its end: with
// notices handed over on the connection's thread, each message is asked for
// again at once, while the rest of what the peer sent is still buffered.
TEST_F(WebSocketLoopbackTest, MessagesAPeerSentBeforeGoingAwayAllArrive) {
  const std::string messages = std::string("\x81\x03one\x81\x03two") + "\x82\x05three";
  const struct {
    const char* name;
    std::string frames;
    std::optional<std::uint16_t> closed;  // else the connection fails
  } cases[] = {
      {"with its close", messages + std::string("\x88\x06\x0f\xa0" "done", 8), 4000},
      {"without a close", messages, std::nullopt},
  };
  controls().set_dispatch(orv_winhttp::testing::Dispatch::Inline);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PartingPeer peer(c.frames);
    peer.leave();
    auto sink = std::make_shared<RecordingWebSocketSink>();
    auto handle = transport_->start_websocket(get(peer.url()), sink);
    handle->grant(10);
    ASSERT_TRUE(sink->wait_end());
    std::vector<std::string> got;
    for (const auto& m : sink->messages()) got.push_back(text_of(m));
    EXPECT_EQ(got, (std::vector<std::string>{"text:one", "text:two", "binary:7468726565"}));
    if (c.closed) {
      ASSERT_TRUE(sink->first<client::WsClosed>()) << "no Closed event";
      EXPECT_EQ(sink->first<client::WsClosed>()->code, *c.closed);
      EXPECT_EQ(sink->first<client::WsClosed>()->reason, "done");
    } else {
      ASSERT_TRUE(sink->first<client::WsError>()) << "no Error event";
      EXPECT_EQ(sink->first<client::WsError>()->error, HttpError::connect_failed());
    }
  }
}

// A piece of a frame waits for the rest from the peer: the receive it holds
// up sleeps until more comes rather than keeping the thread turning.
TEST_F(WebSocketLoopbackTest, APieceOfAFrameWaitsForTheRestWithoutSpinning) {
  const struct {
    const char* name;
    std::string piece;  // after a whole message
  } cases[] = {
      {"a header's first byte", "\x81"},
      {"a header without its length", std::string("\x82\x7F\x00\x00", 4)},
      {"a ping without all its payload", "\x89\x05" "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PartingPeer peer("\x81\x03one" + c.piece);
    auto sink = std::make_shared<RecordingWebSocketSink>();
    auto handle = transport_->start_websocket(get(peer.url()), sink);
    handle->grant(10);
    ASSERT_TRUE(sink->wait_messages(1));
    EXPECT_EQ(text_of(sink->messages()[0]), "text:one");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const long before = controls().socket_turns();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LT(controls().socket_turns() - before, 10) << "the connection's thread turns on a piece of a frame";
    peer.leave();
    ASSERT_TRUE(sink->wait_end()) << "the end was never heard of";
    EXPECT_EQ(sink->messages().size(), 1u);
  }
}

TEST_F(WebSocketLoopbackTest, PingsFromAPeerThatDoesNotReadAreAnsweredByTheNewestPong) {
  constexpr std::size_t kPings = 100'000;
  PingingPeer peer(kPings);
  auto sink = std::make_shared<RecordingWebSocketSink>();
  auto handle = open(peer.url(), sink);
  ASSERT_TRUE(sink->wait_messages(1));
  ASSERT_EQ(sink->messages().size(), 1u);
  EXPECT_EQ(text_of(sink->messages()[0]), "text:done");
  handle->close(1000, "");
  ASSERT_TRUE(sink->wait_end());
  // Without the replacement every ping would have waited for its own pong.
  const std::size_t pongs = peer.pongs();
  EXPECT_GE(pongs, 1u);
  EXPECT_LT(pongs, kPings / 2);
  EXPECT_TRUE(peer.client_closed()) << "the ended connection kept its socket";
}

TEST_F(WebSocketLoopbackTest, AClosingHandshakeThePeerNeverAnswersEndsAfterTheOperationTimeOut) {
  PingingPeer peer(0, /*answers_close=*/false);
  auto sink = std::make_shared<RecordingWebSocketSink>();
  client::TransportRequest request = get(peer.url());
  request.timeout = std::chrono::seconds(1);
  auto handle = transport_->start_websocket(std::move(request), sink);
  handle->grant(1);
  ASSERT_TRUE(sink->wait_messages(1));
  handle->close(1000, "");
  ASSERT_TRUE(sink->wait_end()) << "the close never ended";
  const auto events = sink->events();  // a copy: keep it while the error is read
  const auto* error = std::get_if<client::WsError>(&events.back());
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->error.message(), "request timed out");
  EXPECT_FALSE(sink->extra_after_end());
  // With our handle still held: the ended connection lets go of its socket.
  EXPECT_TRUE(peer.client_closed()) << "the ended connection kept its socket";
}

TEST_F(WebSocketLoopbackTest, ASendThePeerNeverTakesEndsAfterTheOperationTimeOut) {
  DeafPeer peer;
  auto sink = std::make_shared<RecordingWebSocketSink>();
  client::TransportRequest request = get(peer.url());
  request.timeout = std::chrono::seconds(1);
  auto handle = transport_->start_websocket(std::move(request), sink);
  handle->grant(1);
  Completions done;
  // Far more than the socket buffers of both ends hold.
  handle->send(client::WsBinary{client::Bytes(32 << 20, 0x5A)}, done.next());
  handle->send(client::WsText{"behind it"}, done.next());
  ASSERT_TRUE(sink->wait_end()) << "the send never ended";
  const auto events = sink->events();
  const auto* error = std::get_if<client::WsError>(&events.back());
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->error.message(), "request timed out");
  EXPECT_EQ(done.wait_for(2), (std::vector<std::string>{"the WebSocket is closed", "the WebSocket is closed"}));
}

// The peer hears why: our close carries the status of its fault.
TEST_F(WebSocketLoopbackTest, AMalformedFrameFailsTheConnection) {
  ServerProcess server;
  start_websocket_server(server, false);
  const struct {
    const char* frames;
    const char* told;
  } cases[] = {
      {"reserved-bit", "text:1002"},       {"length-top-bit", "text:1002"}, {"masked", "text:1002"},
      {"long-ping", "text:1002"},          {"fragmented-ping", "text:1002"}, {"unknown-opcode", "text:1002"},
      {"stray-continuation", "text:1002"}, {"close-one-byte", "text:1002"},
      {"close-999", "text:1002"},          {"close-1004", "text:1002"},     {"close-1006", "text:1002"},
      {"close-1015", "text:1002"},         {"close-2000", "text:1002"},     {"close-5000", "text:1002"},
      {"text-invalid", "text:1007"},       {"text-overlong", "text:1007"},  {"text-surrogate", "text:1007"},
      {"text-beyond-unicode", "text:1007"}, {"text-cut-short", "text:1007"}, {"text-split-invalid", "text:1007"},
      {"close-reason-invalid", "text:1007"}, {"text-then-masked", "text:1002"},
      {"text-overlong-three", "text:1007"}, {"text-overlong-four", "text:1007"}, {"text-past-f4", "text:1007"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frames);
    auto sink = std::make_shared<RecordingWebSocketSink>();
    const std::string path = std::string("/") + c.frames;
    auto handle = open(server.origin("ws") + path, sink);
    Completions done;
    handle->send(client::WsText{std::string("raw:") + c.frames}, done.next());
    ASSERT_TRUE(sink->wait_end());
    const auto failed = sink->first<client::WsError>();
    ASSERT_TRUE(failed) << "no Error event";
    EXPECT_EQ(failed->error, HttpError::connect_failed());
    EXPECT_EQ(answered_close(server, path, c.told), c.told);
  }
}

TEST_F(WebSocketLoopbackTest, TextSplitInsideACharacterWithAPingBetweenItsFragmentsArrivesWhole) {
  ServerProcess server;
  start_websocket_server(server, false);
  auto sink = std::make_shared<RecordingWebSocketSink>();
  auto handle = open(server.origin("ws") + "/", sink);
  Completions done;
  handle->send(client::WsText{"raw:text-split"}, done.next());
  ASSERT_TRUE(sink->wait_messages(1));
  handle->close(1000, "");
  ASSERT_TRUE(sink->wait_end());
  EXPECT_FALSE(sink->first<client::WsError>());
  ASSERT_EQ(sink->messages().size(), 1u);
  EXPECT_EQ(text_of(sink->messages().front()), "text:\xF0\x9F\x8C\x8D!");
}

TEST_F(WebSocketLoopbackTest, ACloseStatusNoFrameMayCarryIsRefused) {
  ServerProcess server;
  start_websocket_server(server, false);
  for (std::uint16_t code : {0, 999, 1004, 1006, 1015, 2000, 5000}) {
    SCOPED_TRACE(code);
    auto sink = std::make_shared<RecordingWebSocketSink>();
    auto handle = open(server.origin("ws") + "/", sink);
    ASSERT_TRUE(sink->wait_count<client::WsOpen>(1));
    handle->close(code, "");
    ASSERT_TRUE(sink->wait_end());
    const auto failed = sink->first<client::WsError>();
    ASSERT_TRUE(failed) << "no Error event";
    EXPECT_EQ(failed->error, HttpError::transport("winhttp error 87"));
  }
}

TEST_F(WebSocketLoopbackTest, TheClientIdentityIsPresentedToo) {
  ServerProcess server;
  start_websocket_server(server, true, true);
  const auto& p12 = pki_->client_p12();
  client::TransportSettings settings;
  settings.client_identity = client::ClientIdentity{std::make_shared<const client::Bytes>(p12.begin(), p12.end()), "secret"};
  transport_ = WinHttpTransport::create(settings);
  auto sink = std::make_shared<RecordingWebSocketSink>();
  auto handle = open(server.origin("wss") + "/", sink);
  expect_echo_and_close(*handle, sink);

  transport_ = WinHttpTransport::create(client::TransportSettings{});
  auto refused = std::make_shared<RecordingWebSocketSink>();
  auto without = open(server.origin("wss") + "/", refused);
  ASSERT_TRUE(refused->wait_end());
  const auto failed = refused->first<client::WsError>();
  ASSERT_TRUE(failed) << "no Error event";
  EXPECT_EQ(failed->error, HttpError::tls("winhttp secure failure 12044"));
}

TEST_F(WebSocketLoopbackTest, TlsStateThatCannotBeMadeFailsTheConnection) {
  ServerProcess server;
  start_websocket_server(server, true);
  for (const char* call : {"SSL_CTX_new", "SSL_new"}) {
    SCOPED_TRACE(call);
    controls().arm_failure(call, ERROR_NOT_ENOUGH_MEMORY);
    auto sink = std::make_shared<RecordingWebSocketSink>();
    auto handle = open(server.origin("wss") + "/echo", sink);
    ASSERT_TRUE(sink->wait_open_or_end());
    const auto error = sink->first<client::WsError>();
    EXPECT_EQ(error ? error->error.message() : "", "winhttp error 8");
  }
  auto sink = std::make_shared<RecordingWebSocketSink>();
  auto handle = open(server.origin("wss") + "/echo", sink);
  expect_echo_and_close(*handle, sink);
}

// No thread for the connection, as when the system has none or no memory
// to give: the upgrade's send fails, the WebSocket ends with that error and
// no connection thread is left counted; the next connection is unharmed.
TEST_F(WebSocketLoopbackTest, AConnectionWhoseThreadCannotStartFails) {
  ServerProcess server;
  start_websocket_server(server, false);
  controls().arm_failure("pthread_create", ERROR_NOT_ENOUGH_MEMORY);
  auto sink = std::make_shared<RecordingWebSocketSink>();
  auto handle = open(server.origin("ws") + "/echo", sink);
  ASSERT_TRUE(sink->wait_end());
  const auto error = sink->first<client::WsError>();
  EXPECT_EQ(error ? error->error.message() : "", "winhttp error 8");
  EXPECT_FALSE(sink->first<client::WsOpen>());
  EXPECT_EQ(controls().wait_connection_threads(0, std::chrono::seconds(20)), 0);
  auto next = std::make_shared<RecordingWebSocketSink>();
  auto working = open(server.origin("ws") + "/echo", next);
  expect_echo_and_close(*working, next);
}

TEST_F(WebSocketLoopbackTest, AHostNameEndingInTheRootsDotMatchesItsCertificate) {
  ServerProcess server;
  ASSERT_TRUE(server.start({orv_winhttp::testing::kPython,
                            (orv_winhttp::testing::server_scripts() / "websocket_server.py").string(), "--cert",
                            pki_->path("wrong-name.pem"), "--key", pki_->path("wrong-name.key")}));
  controls().map_host("other.test.", "127.0.0.1");
  auto sink = std::make_shared<RecordingWebSocketSink>();
  auto handle = open(fmt::format("wss://other.test.:{}/echo", server.port()), sink);
  expect_echo_and_close(*handle, sink);
}

TEST_F(WebSocketLoopbackTest, TheServerIsCheckedAgainstItsCertificateAsRequestsCheckIt) {
  for (const auto& c : kPeerChecks) {
    SCOPED_TRACE(fmt::format("{} as {}", c.certificate, c.host));
    ServerProcess server;
    ASSERT_TRUE(server.start({orv_winhttp::testing::kPython,
                              (orv_winhttp::testing::server_scripts() / "websocket_server.py").string(), "--cert",
                              pki_->path(std::string(c.certificate) + ".pem"), "--key",
                              pki_->path(std::string(c.certificate) + ".key")}));
    controls().map_host(c.host, "127.0.0.1");
    auto sink = std::make_shared<RecordingWebSocketSink>();
    auto handle = open(fmt::format("wss://{}:{}/echo", c.host, server.port()), sink);
    ASSERT_TRUE(sink->wait_open_or_end());
    const auto error = sink->first<client::WsError>();
    EXPECT_EQ(error ? error->error.message() : "", c.failure);
    if (*c.failure) {
      EXPECT_FALSE(sink->first<client::WsOpen>());
      continue;
    }
    expect_echo_and_close(*handle, sink);
  }
}

TEST_F(WebSocketLoopbackTest, AnUpgradeAnsweredWithoutSwitchingFails) {
  ServerProcess server;
  start_server(server);
  auto sink = std::make_shared<RecordingWebSocketSink>();
  auto handle = open(server.origin("ws") + "/bytes/3", sink);
  ASSERT_TRUE(sink->wait_end());
  const auto error = sink->first<client::WsError>();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->error, HttpError::transport("the server answered 200 to the upgrade"));
}

TEST_F(WebSocketLoopbackTest, AnUpgradeIsTakenOnlyOnTheTermsAsked) {
  using namespace std::literals;
  const struct {
    std::string_view fields;
    std::vector<std::string> offered;
    std::optional<std::string> chosen;  // the subprotocol of an upgrade taken
    bool taken;
  } cases[] = {
      {"Upgrade: WebSocket\r\nConnection: keep-alive, upgrade\r\nSec-WebSocket-Accept: {}\r\n", {}, {}, true},
      {"Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: {}\r\nSec-WebSocket-Protocol: b\r\n",
       {"a", "b"}, "b", true},
      {"Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: x{}\r\n", {}, {}, false},
      {"Upgrade: websocket\r\nConnection: Upgrade\r\n", {}, {}, false},
      {"Connection: Upgrade\r\nSec-WebSocket-Accept: {}\r\n", {}, {}, false},
      {"Upgrade: h2c\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: {}\r\n", {}, {}, false},
      {"Upgrade: websocket\0h2c\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: {}\r\n"sv, {}, {}, false},
      {"Upgrade: websocket\r\nConnection: keep-alive\r\nSec-WebSocket-Accept: {}\r\n", {}, {}, false},
      {"Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: {}\r\n"
       "Sec-WebSocket-Extensions: permessage-deflate\r\n", {}, {}, false},
      {"Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: {}\r\nSec-WebSocket-Protocol: c\r\n",
       {"a", "b"}, {}, false},
      {"Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: {}\r\nSec-WebSocket-Protocol: b\r\n",
       {}, {}, false},
      // Heads whose fields read otherwise line by line at CRLF than as the
      // answer's fields are handed on: a subprotocol never offered hides
      // behind a bare line feed, a fold, blanks before the colon or a line
      // without one; a CR that ends no line is refused as in other answers.
      {"Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: {}\r\nX-Note: a\nSec-WebSocket-Protocol: c\r\n",
       {"a", "b"}, {}, false},
      {"Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: {}\r\nSec-WebSocket-Protocol: b\r\n c\r\n",
       {"a", "b"}, {}, false},
      {"Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: {}\r\nSec-WebSocket-Protocol : c\r\n",
       {"a", "b"}, {}, false},
      {"Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: {}\r\nno colon\r\n Sec-WebSocket-Protocol: c\r\n",
       {"a", "b"}, {}, false},
      {"Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: {}\r\nX-Note: a\rb\r\n", {}, {}, false},
      // The proof and the subprotocol come in one field each, and no field
      // of several names an extension: a reader taking another of the
      // fields than the first would see other terms.
      {"Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: {}\r\nSec-WebSocket-Accept: x\r\n",
       {}, {}, false},
      {"Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: {0}\r\nSec-WebSocket-Accept: {0}\r\n",
       {}, {}, false},
      {"Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: {}\r\nSec-WebSocket-Extensions:\r\n"
       "Sec-WebSocket-Extensions: permessage-deflate\r\n", {}, {}, false},
      {"Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: {}\r\nSec-WebSocket-Extensions:\r\n"
       "Sec-WebSocket-Extensions:\r\n", {}, {}, true},
      {"Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: {}\r\nSec-WebSocket-Protocol:\r\n"
       "Sec-WebSocket-Protocol: c\r\n", {"a", "b"}, {}, false},
      {"Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: {}\r\nSec-WebSocket-Protocol: a\r\n"
       "Sec-WebSocket-Protocol: b\r\n", {"a", "b"}, {}, false},
      // Connection fields make one list, in however many lines.
      {"Upgrade: websocket\r\nConnection: keep-alive\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: {}\r\n",
       {}, {}, true},
      // A fold continues a field the way the caller reads it.
      {"Upgrade: websocket\r\nConnection: keep-alive,\r\n upgrade\r\nSec-WebSocket-Accept: {}\r\n"
       "Sec-WebSocket-Protocol:\r\n b\r\n", {"a", "b"}, "b", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    AnsweringPeer peer(c.fields);
    auto sink = std::make_shared<RecordingWebSocketSink>();
    auto handle = open(peer.url(), sink, c.offered);
    if (c.taken) {
      ASSERT_TRUE(sink->wait_count<client::WsOpen>(1) || sink->wait_end());
      handle->close(1000, "");
    }
    ASSERT_TRUE(sink->wait_end());
    const auto opened = sink->first<client::WsOpen>();
    const auto failed = sink->first<client::WsError>();
    if (c.taken) {
      ASSERT_TRUE(opened) << (failed ? failed->error.message() : "no Open event");
      EXPECT_EQ(opened->protocol, c.chosen);
    } else {
      EXPECT_FALSE(opened);
      ASSERT_TRUE(failed) << "no Error event";
      EXPECT_EQ(failed->error, HttpError::transport("winhttp error 12152"));
    }
  }
}

TEST_F(WebSocketLoopbackTest, ClosingBeforeTheUpgradeEndsAtOnce) {
  // A peer that answered could finish the upgrade before the close; the
  // socket would then rightly open first.
  SilentPeer peer;
  auto sink = std::make_shared<RecordingWebSocketSink>();
  auto handle = open(peer.url(), sink);
  Completions done;
  handle->send(client::WsText{"queued"}, done.next());
  handle->close(4001, "early");
  ASSERT_TRUE(sink->wait_end());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto events = sink->events();
  ASSERT_EQ(events.size(), 1u);
  const auto* closed = std::get_if<client::WsClosed>(&events[0]);
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->code, 4001);
  EXPECT_EQ(closed->reason, "early");
  EXPECT_EQ(done.get(), (std::vector<std::string>{"the WebSocket is closed"}));
}

TEST_F(WebSocketLoopbackTest, WithoutTheWebSocketGroupConnectionsAreUnsupported) {
  orv_winhttp::Loader loader;
  loader.hide("WinHttpWebSocketClose");
  auto transport = WinHttpTransport::create(client::TransportSettings{}, load_winhttp_functions(loader),
                                            load_cert_functions(loader));
  auto sink = std::make_shared<RecordingWebSocketSink>();
  auto handle = transport->start_websocket(get("ws://127.0.0.1:1/"), sink);
  const auto failed = sink->first<client::WsError>();
  ASSERT_TRUE(failed) << "no Error event";
  EXPECT_EQ(failed->error, HttpError::unsupported());
  Completions done;
  handle->send(client::WsText{"x"}, done.next());
  EXPECT_EQ(done.get(), (std::vector<std::string>{"not supported on this platform"}));
}

TEST(CloseReasonTest, ReasonsAreCutToWholeCharactersWithin123Bytes) {
  EXPECT_EQ(cut_close_reason(std::string(200, 'r')), std::string(123, 'r'));
  EXPECT_EQ(cut_close_reason("short"), "short");
  // "é" takes bytes 123 and 124: the cut goes before it.
  EXPECT_EQ(cut_close_reason(std::string(122, 'a') + "é" + "z"), std::string(122, 'a'));
  EXPECT_EQ(cut_close_reason(std::string(121, 'a') + "é" + "z"), std::string(121, 'a') + "é");
}

}  // namespace
}  // namespace orv_part_http::transport::testing
