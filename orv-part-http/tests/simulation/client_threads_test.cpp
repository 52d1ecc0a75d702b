// One client used from several threads at once over a simulated network
// whose clock runs on a thread of its own: requests that are kept all get
// their one result, requests dropped at any point are cancelled, and the
// switches flipped meanwhile only decide which result that is.

#include <atomic>
#include <thread>
#include <vector>

#include "client/fake_transport.hpp"
#include "orv/http/client/client.hpp"
#include "simulation_fixture.hpp"

namespace orv_part_http::simulation::testing {
namespace {

using client::HttpClient;
using client::HttpRequest;

class ClientThreads : public SimulationTest {
 protected:
  HttpClient make_client() {
    slot->install(network);
    client::ClientConfig config;
    config.simulation_slot = slot;
    return HttpClient::from_config(std::move(config));
  }

  // Advances the clock until stopped, as a transport's own thread would
  // deliver events.
  std::jthread clock_thread() {
    return std::jthread([this](std::stop_token stop) {
      while (!stop.stop_requested()) {
        clock->advance(1ms);
        std::this_thread::yield();
      }
    });
  }

  std::shared_ptr<client::SimulationSlot> slot = std::make_shared<client::SimulationSlot>();
};

TEST_F(ClientThreads, KeptRequestsAllEndAndDroppedOnesAreCancelledWhileTheNetworkChanges) {
  network->set_latency(2ms);
  SimResponse answer;
  answer.body = {bytes("tile-"), bytes("data")};
  respond("https://tiles.example/t", answer);
  const HttpClient http = make_client();
  auto ticking = clock_thread();

  constexpr int kThreads = 4;
  constexpr int kRequests = 40;
  std::atomic<int> kept{0};
  std::atomic<int> ended{0};
  std::atomic<int> wrong{0};
  std::atomic<bool> sending{true};
  std::jthread switches([&] {
    for (int flip = 0; sending; ++flip) {
      network->set_stalled(flip % 2 == 0);
      network->set_offline(flip % 8 == 1);
      std::this_thread::sleep_for(1ms);
    }
    network->set_stalled(false);
    network->set_offline(false);
  });
  std::vector<std::jthread> senders;
  for (int t = 0; t < kThreads; ++t) {
    senders.emplace_back([&, t] {
      const HttpClient mine = http;  // clones share everything, from any thread
      for (int i = 0; i < kRequests; ++i) {
        auto future = mine.send(HttpRequest::get("https://tiles.example/t"));
        orv_async::Waker ignored([] {});
        auto first = future.poll(ignored);
        if ((i + t) % 3 == 0) continue;  // dropped at once: cancelled
        ++kept;
        if ((i + t) % 3 == 1) std::this_thread::sleep_for(std::chrono::microseconds(300));
        auto result = first.is_ready() ? std::move(first.value()) : client::testing::wait_for(future);
        ++ended;
        if (result ? client::testing::body_text(*result) != "tile-data"
                   : result.error().message() != "simulated connection failure")
          ++wrong;
      }
    });
  }
  for (auto& sender : senders) sender.join();
  sending = false;
  EXPECT_EQ(ended, kept);
  EXPECT_EQ(wrong, 0) << "a kept request ends with its body or the network's failure";
}

TEST_F(ClientThreads, TheSimulationIsSwappedWhileThreadsSend) {
  respond("https://a.example/", SimResponse{.status = 204});
  auto second = SimulatedNetwork::create(clock);
  second->add_route(match_url("https://a.example/"), [](const TransportRequest&) {
    return SimResponse{.status = 202};
  });
  const HttpClient http = make_client();
  auto ticking = clock_thread();
  std::atomic<bool> sending{true};
  std::jthread swapper([&] {
    for (int i = 0; sending; ++i) {
      slot->install(i % 2 ? network : second);
      std::this_thread::yield();
    }
  });
  std::atomic<int> wrong{0};
  std::vector<std::jthread> senders;
  for (int t = 0; t < 3; ++t) {
    senders.emplace_back([&] {
      for (int i = 0; i < 30; ++i) {
        auto future = http.send(HttpRequest::get("https://a.example/"));
        auto result = client::testing::wait_for(future);
        if (!result || (result->status != 204 && result->status != 202)) ++wrong;
      }
    });
  }
  for (auto& sender : senders) sender.join();
  sending = false;
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace orv_part_http::simulation::testing
