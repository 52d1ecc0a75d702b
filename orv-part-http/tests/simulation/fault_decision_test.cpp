// The fault decision: a pure function of key, attempt, seed, rate and the
// offline switch, so the same run fails at the same places every time.

#include <cmath>
#include <limits>

#include "simulation_fixture.hpp"

namespace orv_part_http::simulation::testing {
namespace {

TEST(FaultDraw, KnownValues) {
  EXPECT_DOUBLE_EQ(fault_draw("GET /a", 1, 0), 0.35312398369828313);
  EXPECT_DOUBLE_EQ(fault_draw("GET /a", 2, 0), 0.5823743614026445);
  EXPECT_DOUBLE_EQ(fault_draw("GET /a", 1, 42), 0.648905510257441);
}

TEST_F(SimulationTest, DecisionsFollowRateAndAttemptNumber) {
  network->set_failure_rate(0.5);
  EXPECT_TRUE(network->decide("GET", "/a"));
  EXPECT_FALSE(network->decide("GET", "/a"));
  EXPECT_EQ(network->fault_record(),
            (std::vector<FaultRecord>{{"GET", "/a", 1, true}, {"GET", "/a", 2, false}}));

  struct Case {
    double rate;
    bool fails;
  };
  const Case kCases[] = {{0.35312398369828313, false},  // equal to the draw: not greater
                         {std::nextafter(0.35312398369828313, 1.0), true},
                         {1.0, true},
                         {0.0, false},
                         {-1.0, false},
                         {std::numeric_limits<double>::quiet_NaN(), false}};
  for (const Case& c : kCases) {
    auto fresh = SimulatedNetwork::create(clock);
    fresh->set_failure_rate(c.rate);
    EXPECT_EQ(fresh->decide("GET", "/a"), c.fails) << c.rate;
  }
}

TEST_F(SimulationTest, OfflineFailsEveryDecisionAndTheRecordKeepsTheLast256) {
  network->set_offline(true);
  for (int i = 0; i < 300; ++i) EXPECT_TRUE(network->decide("GET", "/x" + std::to_string(i % 3)));
  const auto record = network->fault_record();
  ASSERT_EQ(record.size(), kFaultRecordSize);
  EXPECT_EQ(record.front(), (FaultRecord{"GET", "/x2", 15, true}));  // decision 45 of 300
  EXPECT_EQ(record.back(), (FaultRecord{"GET", "/x2", 100, true}));
}

std::vector<FaultRecord> run_schedule(std::uint64_t seed) {
  auto clock = std::make_shared<ManualClock>();
  auto network = SimulatedNetwork::create(clock);
  network->set_seed(seed);
  network->set_failure_rate(0.3);
  network->add_route(match_any(), [](const TransportRequest&) { return SimResponse{}; });
  network->add_websocket_route(match_any(), [](const WsMessage& m) { return m; });
  std::vector<std::shared_ptr<client::RequestHandle>> handles;
  for (int i = 0; i < 40; ++i) {
    TransportRequest request;
    request.method = i % 2 ? "GET" : "POST";
    request.url = "https://s.example/" + std::to_string(i % 5);
    request.timeout = std::chrono::seconds(1);
    handles.push_back(network->start_request(request, std::make_shared<RequestRecorder>(*clock)));
  }
  clock->run_all();
  return network->fault_record();
}

TEST(FaultSchedule, SameSeedSameFaultsInTheSameOrder) {
  const auto first = run_schedule(7);
  EXPECT_EQ(first, run_schedule(7));
  EXPECT_NE(first, run_schedule(8));
  const auto failures = std::count_if(first.begin(), first.end(), [](const FaultRecord& r) { return r.failed; });
  EXPECT_GT(failures, 0);
  EXPECT_LT(failures, 40);
}

}  // namespace
}  // namespace orv_part_http::simulation::testing
