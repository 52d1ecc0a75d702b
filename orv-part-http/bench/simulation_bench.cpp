// Simulated requests on a manual clock: the in-process test suites lean on
// thousands of them, so one should cost microseconds.

#include <benchmark/benchmark.h>

#include "orv/http/simulation/network.hpp"
#include "orv/http/simulation/manual_clock.hpp"

namespace {

using namespace orv_part_http;

class CountingSink final : public client::TransportEventSink {
 public:
  void on_event(client::TransportEvent) override { ++events; }
  std::uint64_t events = 0;
};

void BM_SimulatedRequests(benchmark::State& state) {
  auto clock = std::make_shared<simulation::ManualClock>();
  auto network = simulation::SimulatedNetwork::create(clock);
  network->set_failure_rate(0.1);
  simulation::SimResponse response;
  response.body = {client::Bytes(1024, 'x'), client::Bytes(1024, 'y')};
  network->add_route(simulation::match_any(), [response](const client::TransportRequest&) { return response; });
  auto sink = std::make_shared<CountingSink>();
  client::TransportRequest request;
  request.method = "GET";
  request.timeout = std::chrono::seconds(30);
  std::uint64_t n = 0;
  for (auto _ : state) {
    request.url = "https://tiles.example/" + std::to_string(n++ % 512);
    auto handle = network->start_request(request, sink);
    handle->grant(4);
    clock->run_all();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SimulatedRequests);

}  // namespace
