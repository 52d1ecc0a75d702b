// One simulated WebSocket sent on from several threads at once while the
// clock delivers on its own thread and the owner closes it: every send is
// answered exactly once, and the final event is the last and only one.

#include <thread>

#include "client/concurrent_sends.hpp"
#include "simulation_fixture.hpp"

namespace orv_part_http::simulation::testing {
namespace {

TEST(WebSocketThreadsStress, SendsFromManyThreadsWhileTheOwnerClosesAreEachAnsweredOnce) {
  constexpr int kThreads = 4;
  constexpr int kSends = 50;
  for (int round = 0; round < 4; ++round) {
    auto clock = std::make_shared<ManualClock>();
    auto network = SimulatedNetwork::create(clock);
    network->set_latency(1ms);
    network->add_websocket_route(match_any(), [](const client::WsMessage& message)
                                                  -> std::expected<client::WsMessage, HttpError> { return message; });
    auto sink = std::make_shared<SocketRecorder>(*clock);
    auto socket = network->start_websocket(transport_request("wss://s.example/ws", "GET", std::chrono::hours(1)), sink);
    socket->grant(kThreads * kSends);
    std::jthread ticking([&](std::stop_token stop) {
      while (!stop.stop_requested()) {
        clock->advance(1ms);
        std::this_thread::yield();
      }
    });

    client::testing::ConcurrentSends sends(kThreads, kSends);
    sends.run(*socket, sends.total() / (round + 2));
    socket->close(1000, "bye");
    sends.wait_all_answered();
    ticking.request_stop();
    ticking.join();
    clock->run_all();
    for (int index = 0; index < kThreads * kSends; ++index)
      ASSERT_EQ(sends.answered(index), 1) << "send " << index << " of round " << round;
    const auto lines = sink->lines();
    int finals = 0;
    for (const std::string& line : lines)
      if (line.starts_with("Closed") || line.starts_with("Error")) ++finals;
    EXPECT_EQ(finals, 1);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().starts_with("Closed") || lines.back().starts_with("Error")) << lines.back();
  }
}

}  // namespace
}  // namespace orv_part_http::simulation::testing
