// Simulated HTTP operations: answers, delays, credit, drops and time-outs,
// and the final event staying the last when the clock runs on another thread.

#include <functional>
#include <limits>
#include <thread>

#include "simulation_fixture.hpp"
#include "thread_gate.hpp"

namespace orv_part_http::simulation::testing {
namespace {

using Lines = std::vector<std::string>;

SimResponse three_chunks(std::optional<std::uint64_t> disconnect_after = std::nullopt) {
  SimResponse response;
  response.body = {bytes("a"), bytes("bc"), bytes("def")};
  response.disconnect_after = disconnect_after;
  return response;
}

TEST_F(SimulationTest, AnswerArrivesAfterTheLatencyAndChunksFollowCredit) {
  network->set_latency(100ms);
  respond("https://s.example/a", three_chunks());
  auto sink = recorder();
  auto handle = network->start_request(request("https://s.example/a"), sink);

  clock->advance(99ms);
  EXPECT_TRUE(sink->lines().empty());
  clock->advance(1ms);
  EXPECT_EQ(sink->lines(), (Lines{"Head 200 6"}));
  handle->grant(2);
  clock->advance(0ms);
  EXPECT_EQ(sink->lines(), (Lines{"Head 200 6", "Chunk a", "Chunk bc"}));
  handle->grant(5);
  clock->run_all();
  EXPECT_EQ(sink->lines(), (Lines{"Head 200 6", "Chunk a", "Chunk bc", "Chunk def", "End"}));

  // Nothing changes after the end.
  handle->cancel();
  clock->run_all();
  EXPECT_EQ(sink->lines().size(), 5u);
}

TEST_F(SimulationTest, CreditSaturatesInsteadOfWrapping) {
  respond("https://s.example/a", three_chunks());
  auto sink = recorder();
  auto handle = network->start_request(request("https://s.example/a"), sink);
  handle->grant(std::numeric_limits<std::uint32_t>::max());
  handle->grant(1);
  clock->run_all();
  EXPECT_EQ(sink->lines(), (Lines{"Head 200 6", "Chunk a", "Chunk bc", "Chunk def", "End"}));
}

TEST_F(SimulationTest, HeadAndBodilessStatusesDropTheScriptedChunks) {
  struct Case {
    std::string method;
    std::uint16_t status;
  };
  const Case kCases[] = {{"HEAD", 200}, {"GET", 204}, {"GET", 304}};
  for (const Case& c : kCases) {
    auto fresh = SimulatedNetwork::create(clock);
    auto response = three_chunks();
    response.status = c.status;
    fresh->add_route(match_any(), [response](const TransportRequest&) { return response; });
    auto sink = recorder();
    auto handle = fresh->start_request(request("https://s.example/", c.method), sink);
    clock->run_all();
    EXPECT_EQ(sink->lines(), (Lines{fmt::format("Head {} 0", c.status), "End"})) << c.method << c.status;
  }
}

TEST_F(SimulationTest, ScriptedDisconnects) {
  struct Case {
    std::uint64_t after;
    Lines lines;
  };
  const Case kCases[] = {
      {0, {"Failed simulated connection failure"}},
      {2, {"Head 200 6", "Chunk a", "Chunk bc", "Failed simulated connection failure"}},
      {3, {"Head 200 6", "Chunk a", "Chunk bc", "Chunk def", "Failed simulated connection failure"}},
      {4, {"Head 200 6", "Chunk a", "Chunk bc", "Chunk def", "End"}},
  };
  for (const Case& c : kCases) {
    auto fresh = SimulatedNetwork::create(clock);
    fresh->add_route(match_any(), [&](const TransportRequest&) { return three_chunks(c.after); });
    auto sink = recorder();
    auto handle = fresh->start_request(request("https://s.example/"), sink);
    handle->grant(10);
    clock->run_all();
    EXPECT_EQ(sink->lines(), c.lines) << c.after;
  }
}

TEST_F(SimulationTest, FailuresAndUnmatchedRequestsComeAfterTheDelay) {
  network->set_latency(50ms);
  network->set_intercept_all(true);
  EXPECT_TRUE(network->intercepts("GET", "https://anything.example/"));
  auto sink = recorder();
  auto handle = network->start_request(request("https://s.example/none"), sink);
  clock->run_all();
  EXPECT_EQ(sink->lines(), (Lines{"Failed unexpected HTTP request: https://s.example/none"}));
  EXPECT_EQ(sink->times(), (std::vector<client::Duration>{50ms}));

  network->add_route(match_any(), [](const TransportRequest&) -> std::expected<SimResponse, HttpError> {
    return std::unexpected(HttpError::resolve_failed());
  });
  auto refused = recorder();
  auto second = network->start_request(request("https://s.example/x"), refused);
  clock->run_all();
  EXPECT_EQ(refused->lines(), (Lines{"Failed host name resolution failed"}));

  network->set_failure_rate(1.0);
  auto failed = recorder();
  auto third = network->start_request(request("https://s.example/x"), failed);
  clock->run_all();
  EXPECT_EQ(failed->lines(), (Lines{"Failed simulated connection failure"}));
}

TEST_F(SimulationTest, AnUnmatchedRequestIsReportedWithoutItsSecrets) {
  network->set_intercept_all(true);
  auto sink = recorder();
  auto handle = network->start_request(request("https://user:Pw5ecret@s.example/tiles?key=K3ysecret&n"), sink);
  clock->run_all();
  EXPECT_EQ(sink->lines(), (Lines{"Failed unexpected HTTP request: https://s.example/tiles?key=***&n"}));
}

TEST_F(SimulationTest, InterceptsWhatAnyRouteMatches) {
  network->add_route(match_request("GET", "https://s.example/h"), [](const TransportRequest&) { return SimResponse{}; });
  network->add_websocket_route(match_url("wss://s.example/ws"), [](const WsMessage& m) { return m; });
  EXPECT_TRUE(network->intercepts("GET", "https://s.example/h"));
  EXPECT_FALSE(network->intercepts("POST", "https://s.example/h"));
  EXPECT_TRUE(network->intercepts("GET", "wss://s.example/ws"));
  EXPECT_FALSE(network->intercepts("GET", "https://s.example/other"));
}

TEST_F(SimulationTest, BandwidthDelaysTheUploadAndEachChunk) {
  network->set_bandwidth(1000);
  SimResponse response;
  response.body = {Bytes(2000, 'x')};
  respond("https://s.example/up", response);
  auto upload = request("https://s.example/up", "POST");
  upload.body = client::BytesSource{std::make_shared<const Bytes>(Bytes(500, 'u'))};
  auto sink = recorder();
  auto handle = network->start_request(upload, sink);
  handle->grant(1);  // before Head: it waits for Head, then admits the chunk
  clock->run_all();
  ASSERT_EQ(sink->lines().size(), 4u);
  EXPECT_EQ(sink->lines()[0], "Progress 500/500");
  EXPECT_EQ(sink->lines()[1], "Head 200 2000");
  EXPECT_EQ(sink->lines()[3], "End");
  EXPECT_EQ(sink->times(), (std::vector<client::Duration>{500ms, 500ms, 2500ms, 2500ms}));
}

TEST_F(SimulationTest, SilenceForTheOperationTimeoutEndsInTimedOut) {
  respond("https://s.example/a", three_chunks());
  auto sink = recorder();
  auto handle = network->start_request(request("https://s.example/a", "GET", 5s), sink);
  clock->advance(4999ms);
  EXPECT_EQ(sink->lines(), (Lines{"Head 200 6"}));
  clock->advance(1ms);
  EXPECT_EQ(sink->lines(), (Lines{"Head 200 6", "Failed request timed out"}));

  network->set_stalled(true);
  auto stalled = recorder();
  auto second = network->start_request(request("https://s.example/a", "GET", 1s), stalled);
  clock->advance(2s);
  EXPECT_EQ(stalled->lines(), (Lines{"Failed request timed out"}));
}

TEST_F(SimulationTest, ATimeOutTooLongToAddToTheClockNeverFallsDue) {
  respond("https://s.example/a", three_chunks());
  clock->advance(1s);
  auto sink = recorder();
  auto handle = network->start_request(request("https://s.example/a", "GET", client::Duration::max()), sink);
  // Nor is it left waiting on the clock: on a real clock it would wait
  // there, with what it holds, as long as the process runs.
  clock->advance(1s);
  EXPECT_EQ(clock->pending(), 0u);
  clock->advance(client::Duration::max());
  EXPECT_EQ(sink->lines(), (Lines{"Head 200 6"}));
  clock->run_all();
  EXPECT_EQ(sink->lines(), (Lines{"Head 200 6"}));
  EXPECT_EQ(clock->pending(), 0u);
}

TEST_F(SimulationTest, GoingOfflineFailsTheNextDelivery) {
  respond("https://s.example/a", three_chunks());
  auto sink = recorder();
  auto handle = network->start_request(request("https://s.example/a"), sink);
  clock->advance(0ms);
  network->set_offline(true);
  handle->grant(4);
  clock->run_all();
  EXPECT_EQ(sink->lines(), (Lines{"Head 200 6", "Failed simulated connection failure"}));
}

TEST_F(SimulationTest, CancelEndsOnceAndADroppedHandleGoesQuiet) {
  respond("https://s.example/a", three_chunks());
  auto sink = recorder();
  auto handle = network->start_request(request("https://s.example/a"), sink);
  handle->cancel();
  handle->cancel();
  clock->run_all();
  EXPECT_EQ(sink->lines(), (Lines{"Failed request cancelled"}));

  auto quiet = recorder();
  network->start_request(request("https://s.example/a"), quiet).reset();
  clock->run_all();
  EXPECT_TRUE(quiet->lines().empty());
}

// Passes events on to a recorder. The upload's Progress, which comes just
// before Head, stops the step that sends it on any thread but the test's
// until the test lets it go.
class ProgressGate final : public client::TransportEventSink, public ThreadGate {
 public:
  explicit ProgressGate(std::shared_ptr<RequestRecorder> recorder) : recorder_(std::move(recorder)) {}

  void on_event(client::TransportEvent event) override {
    const bool progress = std::holds_alternative<client::ProgressEvent>(event);
    recorder_->on_event(std::move(event));
    if (progress) pass();
  }

 private:
  const std::shared_ptr<RequestRecorder> recorder_;
};

TEST_F(SimulationTest, WhatComesWhileHeadIsOnItsWayFollowsIt) {
  // The first delivery step, on a thread of its own, has chosen Head and
  // sent the upload's Progress when the test's thread cancels, or grants
  // credit and runs the steps due: the final event stays the last, and no
  // later step overtakes Head.
  struct Case {
    std::string name;
    std::vector<Bytes> body;
    std::function<void(client::RequestHandle&, ManualClock&)> meanwhile;
    Lines lines;
  };
  const auto cancel = [](client::RequestHandle& handle, ManualClock&) { handle.cancel(); };
  const auto grant_and_step = [](client::RequestHandle& handle, ManualClock& clock) {
    handle.grant(1);
    clock.advance(0ms);
  };
  const Case kCases[] = {
      {"cancel", {}, cancel, {"Progress 3/3", "Head 200 0", "Failed request cancelled"}},
      {"the next step's End", {}, grant_and_step, {"Progress 3/3", "Head 200 0", "End"}},
      {"the next step's chunk", {bytes("a")}, grant_and_step, {"Progress 3/3", "Head 200 1", "Chunk a", "End"}},
  };
  for (const Case& c : kCases) {
    auto fresh = SimulatedNetwork::create(clock);
    SimResponse response;
    response.body = c.body;
    fresh->add_route(match_any(), [response](const TransportRequest&) { return response; });
    auto upload = request("https://s.example/up", "POST");
    upload.body = client::BytesSource{std::make_shared<const Bytes>(bytes("abc"))};
    auto lines = recorder();
    auto gate = std::make_shared<ProgressGate>(lines);
    auto handle = fresh->start_request(std::move(upload), gate);
    std::thread step([&] { clock->advance(0ms); });
    const bool stopped = gate->wait_until_stopped();
    EXPECT_TRUE(stopped) << c.name;
    if (stopped) c.meanwhile(*handle, *clock);
    gate->release();
    step.join();
    EXPECT_EQ(lines->lines(), c.lines) << c.name;
  }
}

// Runs what is due at once on a thread of its own as soon as it is
// scheduled, as a transport's own thread would, and keeps what is due later.
class EagerClock final : public client::Clock {
 public:
  ~EagerClock() override { join(); }
  client::Duration now() override { return {}; }
  void schedule(client::Duration delay, std::move_only_function<void()> callback) override {
    std::lock_guard lock(mutex_);
    if (delay > client::Duration::zero()) later_.push_back(std::move(callback));
    else steps_.emplace_back(std::move(callback));
  }
  // Waits for the steps started so far and for those they schedule.
  void join() {
    for (;;) {
      std::vector<std::thread> running;
      {
        std::lock_guard lock(mutex_);
        running.swap(steps_);
      }
      if (running.empty()) return;
      for (std::thread& step : running) step.join();
    }
  }

 private:
  std::mutex mutex_;
  std::vector<std::thread> steps_;
  std::vector<std::move_only_function<void()>> later_;
};

TEST(SimulatedRequestStart, TheFirstStepMayRunBeforeTheStartReturns) {
  // The first delivery, due at once, hands over Head on the clock's thread
  // while the request is still setting up its time-out.
  auto clock = std::make_shared<EagerClock>();
  auto network = SimulatedNetwork::create(clock);
  network->add_route(match_any(), [](const TransportRequest&) { return SimResponse{.status = 204}; });
  ManualClock unused;  // the recorder's times are not looked at
  for (int i = 0; i < 20; ++i) {
    auto lines = std::make_shared<RequestRecorder>(unused);
    auto handle = network->start_request(transport_request("https://s.example/"), lines);
    clock->join();
    EXPECT_EQ(lines->lines(), (Lines{"Head 204 0", "End"}));
  }
}

}  // namespace
}  // namespace orv_part_http::simulation::testing
