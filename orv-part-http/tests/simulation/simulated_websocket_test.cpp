// Simulated WebSockets: opening, echoing through the responder, the queue
// limit, closes from either side, failures, message size limits, and the
// order of events when the clock's steps run on another thread.

#include <functional>
#include <thread>

#include "simulation_fixture.hpp"
#include "thread_gate.hpp"

namespace orv_part_http::simulation::testing {
namespace {

using Lines = std::vector<std::string>;
using client::WsBinary;
using client::WsClose;
using client::WsText;

// Completion results as lines: "ok" or the error's message.
struct Completions {
  std::vector<std::string> results;
  client::SendCompletion next() {
    return [this](std::expected<void, HttpError> result) {
      results.push_back(result ? "ok" : result.error().message());
    };
  }
};

class WebSocketTest : public SimulationTest {
 protected:
  void SetUp() override {
    network->set_latency(20ms);
    // Echoes text and binary; "bye" closes with 1000.
    network->add_websocket_route(match_url("wss://s.example/ws"),
                                 [](const WsMessage& message) -> std::expected<WsMessage, HttpError> {
                                   if (auto* text = std::get_if<WsText>(&message); text && text->text == "bye") {
                                     return WsClose{1000, "done"};
                                   }
                                   if (auto* text = std::get_if<WsText>(&message); text && text->text == "boom") {
                                     return std::unexpected(HttpError::transport("responder failed"));
                                   }
                                   return message;
                                 });
  }

  std::shared_ptr<client::WebSocketHandle> connect(std::shared_ptr<client::WebSocketEventSink> sink,
                                                   std::vector<std::string> protocols = {},
                                                   client::Duration timeout = 30s,
                                                   std::string url = "wss://s.example/ws") {
    auto connection = request(std::move(url), "GET", timeout);
    connection.protocols = std::move(protocols);
    return network->start_websocket(connection, std::move(sink));
  }

  Completions done;
};

TEST_F(WebSocketTest, ExchangesTextAndBinaryAndClosesWithTheGivenCode) {
  auto sink = socket_recorder();
  auto socket = connect(sink, {"a", "b"});
  clock->advance(20ms);
  EXPECT_EQ(sink->lines(), (Lines{"Open a"}));

  socket->send(WsText{"hello"}, done.next());
  socket->send(WsBinary{bytes("\x01\x02")}, done.next());
  EXPECT_EQ(done.results, (std::vector<std::string>{"ok", "ok"}));
  clock->run_all();
  EXPECT_EQ(sink->lines().size(), 1u);  // no credit yet
  socket->grant(5);
  clock->run_all();
  EXPECT_EQ(sink->lines(), (Lines{"Open a", "Text hello", "Binary \x01\x02"}));

  socket->close(4001, "going away");
  socket->close(1000, "again");
  EXPECT_EQ(sink->lines().back(), "Closed 4001 going away");
  EXPECT_EQ(sink->lines().size(), 4u);

  socket->send(WsText{"late"}, done.next());
  socket->ping(done.next());
  EXPECT_EQ(done.results.back(), "request cancelled");
  EXPECT_EQ(done.results[2], "request cancelled");
}

// The responder answers a send made while the socket connects at once; its
// reply still comes after Open.
TEST_F(WebSocketTest, OpenWithoutSubprotocolAndSendsBeforeOpenReachTheResponder) {
  auto sink = socket_recorder();
  auto socket = connect(sink);
  socket->grant(1);
  socket->send(WsText{"early"}, done.next());
  EXPECT_EQ(done.results, (std::vector<std::string>{"ok"}));
  clock->run_all();
  EXPECT_EQ(sink->lines(), (Lines{"Open -", "Text early"}));
}

TEST_F(WebSocketTest, ResponderCloseDropsUndeliveredMessages) {
  auto sink = socket_recorder();
  auto socket = connect(sink);
  clock->run_all();
  socket->send(WsText{"queued"}, done.next());
  socket->send(WsText{"bye"}, done.next());
  EXPECT_EQ(done.results, (std::vector<std::string>{"ok", "ok"}));
  socket->grant(5);
  clock->run_all();
  EXPECT_EQ(sink->lines(), (Lines{"Open -", "Closed 1000 done"}));
}

TEST_F(WebSocketTest, OpeningFailuresAndTimeOuts) {
  struct Case {
    std::string url;
    client::Duration timeout;
    bool stalled;
    std::string line;
  };
  const Case kCases[] = {
      {"wss://s.example/none", 30s, false, "Error simulated connection failure"},
      {"wss://s.example/ws", 10ms, false, "Error request timed out"},
      {"wss://s.example/ws", 1s, true, "Error request timed out"},
      // Too long to add to the clock's time, which has moved on by now.
      {"wss://s.example/ws", client::Duration::max(), false, "Open -"},
  };
  for (const Case& c : kCases) {
    network->set_stalled(c.stalled);
    auto sink = socket_recorder();
    auto socket = connect(sink, {}, c.timeout, c.url);
    clock->advance(2s);
    EXPECT_EQ(sink->lines(), (Lines{c.line})) << c.url << " " << c.timeout.count();
  }
}

// Whatever the responder answers, the close the client sent ends the
// socket; a close in reply sets the code and reason, as a peer's would.
TEST_F(WebSocketTest, SendingACloseClosesTheSocket) {
  struct Case {
    std::string name;
    std::expected<WsMessage, HttpError> reply;
    std::string line;
  };
  const Case kCases[] = {
      {"text", WsText{"ack"}, "Closed 4000 leaving"},
      {"binary", WsBinary{bytes("ack")}, "Closed 4000 leaving"},
      {"close", WsClose{1001, "other"}, "Closed 1001 other"},
      {"error", std::unexpected(HttpError::transport("responder failed")), "Error responder failed"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto fresh = SimulatedNetwork::create(clock);
    fresh->add_websocket_route(match_any(), [reply = c.reply](const WsMessage&) { return reply; });
    auto sink = socket_recorder();
    auto socket = fresh->start_websocket(request("wss://s.example/ws"), sink);
    clock->run_all();
    Completions sent;
    socket->send(WsClose{4000, "leaving"}, sent.next());
    socket->grant(5);
    clock->run_all();
    EXPECT_EQ(sink->lines(), (Lines{"Open -", c.line}));
    EXPECT_EQ(sent.results, (std::vector<std::string>{c.reply ? "ok" : "responder failed"}));
    socket->send(WsText{"late"}, sent.next());
    EXPECT_EQ(sent.results.back(), "request cancelled");
  }
}

// The client closes the socket while the responder is answering one of
// its sends: the reply has nowhere to go.
TEST_F(WebSocketTest, ASendWhoseSocketClosesBeforeTheReplyIsQueuedIsCancelled) {
  std::shared_ptr<client::WebSocketHandle> socket;
  network->add_websocket_route(match_url("wss://s.example/closing"),
                               [&socket](const WsMessage&) -> std::expected<WsMessage, HttpError> {
                                 socket->close(1000, "meanwhile");
                                 return WsText{"reply"};
                               });
  auto sink = socket_recorder();
  socket = connect(sink, {}, 30s, "wss://s.example/closing");
  clock->run_all();
  socket->send(WsText{"a"}, done.next());
  socket->grant(1);
  clock->run_all();
  EXPECT_EQ(done.results, (std::vector<std::string>{"request cancelled"}));
  EXPECT_EQ(sink->lines(), (Lines{"Open -", "Closed 1000 meanwhile"}));
}

TEST_F(WebSocketTest, TheQueueHoldsSixtyFourReplies) {
  auto sink = socket_recorder();
  auto socket = connect(sink);
  clock->run_all();
  for (std::size_t i = 0; i < kWebSocketQueueSize; ++i) socket->send(WsText{"m"}, done.next());
  socket->send(WsText{"m"}, done.next());
  EXPECT_EQ(done.results.back(), "simulated WebSocket queue full");
  socket->grant(1);
  clock->run_all();
  socket->send(WsText{"m"}, done.next());
  EXPECT_EQ(done.results.back(), "ok");
  EXPECT_EQ(sink->lines(), (Lines{"Open -", "Text m"}));
}

TEST_F(WebSocketTest, SendFailuresCloseTheSocket) {
  auto sink = socket_recorder();
  auto socket = connect(sink);
  clock->run_all();
  socket->send(WsText{"boom"}, done.next());
  EXPECT_EQ(done.results, (std::vector<std::string>{"responder failed"}));
  EXPECT_EQ(sink->lines(), (Lines{"Open -", "Error responder failed"}));

  auto unrouted_sink = socket_recorder();
  network->set_intercept_all(true);
  auto unrouted = connect(unrouted_sink, {}, 30s, "wss://s.example/none");
  unrouted->send(WsText{"x"}, done.next());
  EXPECT_EQ(done.results.back(), "not supported on this platform");
  clock->run_all();
  EXPECT_EQ(unrouted_sink->lines(), (Lines{"Error not supported on this platform"}));

  auto offline_sink = socket_recorder();
  auto offline = connect(offline_sink);
  clock->run_all();
  offline->send(WsText{"x"}, done.next());
  network->set_offline(true);
  offline->grant(1);
  clock->run_all();
  EXPECT_EQ(offline_sink->lines(), (Lines{"Open -", "Error simulated connection failure"}));
}

TEST_F(WebSocketTest, MessagesBeyondTheSizeLimitAreRefused) {
  network->set_max_message_bytes(4);
  network->add_websocket_route(match_url("wss://s.example/big"), [](const WsMessage&) -> std::expected<WsMessage, HttpError> {
    return WsBinary{Bytes(5, 'x')};
  });
  auto sink = socket_recorder();
  auto socket = connect(sink);
  clock->run_all();
  socket->send(WsText{"12345"}, done.next());
  EXPECT_EQ(done.results.back(), "the message is too large to send");
  socket->send(WsText{"1234"}, done.next());
  EXPECT_EQ(done.results.back(), "ok");

  auto big_sink = socket_recorder();
  auto big = connect(big_sink, {}, 30s, "wss://s.example/big");
  clock->run_all();
  big->send(WsText{"x"}, done.next());
  EXPECT_EQ(done.results.back(), "response exceeds 4 bytes");
  EXPECT_EQ(big_sink->lines(), (Lines{"Open -", "Error response exceeds 4 bytes"}));
}

TEST_F(WebSocketTest, SendsAndConnectsAreCountedUnderTheirOwnKeys) {
  auto sink = socket_recorder();
  network->start_request(request("wss://s.example/ws"), recorder());
  auto socket = connect(sink);
  clock->run_all();
  socket->send(WsText{"a"}, done.next());
  socket->close(1000, "");
  socket->send(WsText{"b"}, done.next());  // closed: no decision
  EXPECT_EQ(network->fault_record(), (std::vector<FaultRecord>{{"GET", "wss://s.example/ws", 1, false},
                                                               {"GET", "wss://s.example/ws", 2, false},
                                                               {"WS-SEND", "wss://s.example/ws", 1, false}}));
}

TEST_F(WebSocketTest, AFailedSendDecisionClosesWithConnectionFailure) {
  auto sink = socket_recorder();
  auto socket = connect(sink);
  clock->run_all();
  network->set_failure_rate(1.0);
  socket->send(WsText{"a"}, done.next());
  EXPECT_EQ(done.results.back(), "simulated connection failure");
  EXPECT_EQ(sink->lines(), (Lines{"Open -", "Error simulated connection failure"}));
}

// A clock whose steps the test runs on a thread of its own. A step that
// reads the time on that thread stops there until the test lets it go.
class GatedClock final : public client::Clock, public ThreadGate {
 public:
  client::Duration now() override {
    pass();
    return {};
  }
  void schedule(client::Duration, std::move_only_function<void()> callback) override {
    std::lock_guard lock(mutex_);
    steps_.push_back(std::move(callback));
  }
  std::move_only_function<void()> take_step() {
    std::lock_guard lock(mutex_);
    auto step = std::move(steps_.front());
    steps_.erase(steps_.begin());
    return step;
  }

 private:
  std::mutex mutex_;
  std::vector<std::move_only_function<void()>> steps_;
};

TEST(WebSocketThreads, AClosePastTheOpenStepsCheckIsTheLastEvent) {
  // The open step, on the clock's thread, has found the socket open and
  // reads the time when the caller closes it.
  auto clock = std::make_shared<GatedClock>();
  auto network = SimulatedNetwork::create(clock);
  network->add_websocket_route(match_any(), [](const WsMessage& message) -> std::expected<WsMessage, HttpError> {
    return message;
  });
  ManualClock stamps;  // only stamps the recorded lines
  auto sink = std::make_shared<SocketRecorder>(stamps);
  auto socket = network->start_websocket(transport_request("wss://s.example/ws"), sink);
  std::thread step(clock->take_step());
  ASSERT_TRUE(clock->wait_until_stopped());
  socket->close(1000, "bye");
  clock->release();
  step.join();
  EXPECT_EQ(sink->lines(), (Lines{"Closed 1000 bye"}));
}

// Passes events on to a recorder. The first event that a step on any
// thread but the test's hands over stops there, before it is passed on,
// until the test lets it go.
class HandoverGate final : public client::WebSocketEventSink, public ThreadGate {
 public:
  explicit HandoverGate(std::shared_ptr<SocketRecorder> recorder) : recorder_(std::move(recorder)) {}

  void on_event(client::WebSocketEvent event) override {
    pass();
    recorder_->on_event(std::move(event));
  }

 private:
  const std::shared_ptr<SocketRecorder> recorder_;
};

TEST_F(WebSocketTest, NoMessageOvertakesOneOnItsWay) {
  // A step on a thread of its own is handing Open, or the first message
  // after an Open the test's thread has seen, over when the test's thread
  // sends or grants and runs the steps due: what that lets through comes
  // after the event on its way.
  using Action = std::function<void(client::WebSocketHandle&, Completions&)>;
  struct Case {
    std::string name;
    bool open_first;
    Action before;  // on the test's thread, before the step
    Action meanwhile;
    Lines lines;
  };
  const auto send = [](std::string text) {
    return [text](client::WebSocketHandle& socket, Completions& done) { socket.send(WsText{text}, done.next()); };
  };
  const auto grant = [](std::uint32_t credits) {
    return [credits](client::WebSocketHandle& socket, Completions&) { socket.grant(credits); };
  };
  const auto both = [](Action first, Action second) {
    return [first, second](client::WebSocketHandle& socket, Completions& done) {
      first(socket, done);
      second(socket, done);
    };
  };
  const Case kCases[] = {
      {"a send and a grant while Open is on its way", false, [](auto&, auto&) {}, both(send("a"), grant(1)),
       {"Open -", "Text a"}},
      {"a grant while a message is on its way", true, both(both(send("a"), send("b")), grant(1)), grant(1),
       {"Open -", "Text a", "Text b"}},
      {"a send while a message is on its way", true, both(send("a"), grant(2)), send("b"),
       {"Open -", "Text a", "Text b"}},
  };
  for (const Case& c : kCases) {
    auto lines = socket_recorder();
    auto gate = std::make_shared<HandoverGate>(lines);
    auto socket = connect(gate);
    if (c.open_first) clock->advance(20ms);
    c.before(*socket, done);
    std::thread step([&] { clock->advance(c.open_first ? 0ms : 20ms); });
    const bool stopped = gate->wait_until_stopped();
    EXPECT_TRUE(stopped) << c.name;
    if (stopped) {
      c.meanwhile(*socket, done);
      clock->advance(0ms);
    }
    gate->release();
    step.join();
    clock->run_all();
    EXPECT_EQ(lines->lines(), c.lines) << c.name;
  }
}

}  // namespace
}  // namespace orv_part_http::simulation::testing
