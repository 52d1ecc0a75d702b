// Whole exchanges on a simulated network installed in a client's slot:
// the client's cookie jar stores what one answer sets and sends it with the
// next request.

#include "client/fake_transport.hpp"
#include "orv/http/client/client.hpp"
#include "simulation_fixture.hpp"

namespace orv_part_http::simulation::testing {
namespace {

using client::HttpClient;
using client::HttpRequest;

class ClientOverSimulation : public SimulationTest {
 protected:
  HttpClient make_client() {
    slot->install(network);
    client::ClientConfig config;
    config.simulation_slot = slot;
    config.cookie_jar = jar;
    return HttpClient::from_config(std::move(config));
  }

  client::ResponseResult fetch(const HttpClient& http, std::string url) {
    auto future = http.send(HttpRequest::get(std::move(url)));
    orv_async::Waker ignored([] {});
    (void)future.poll(ignored);
    clock->run_all();
    return client::testing::wait_for(future);
  }

  std::shared_ptr<client::SimulationSlot> slot = std::make_shared<client::SimulationSlot>();
  std::shared_ptr<client::CookieJar> jar = std::make_shared<client::CookieJar>();
};

TEST_F(ClientOverSimulation, CookiesSetByOneAnswerGoWithTheNextRequest) {
  network->set_latency(30ms);
  SimResponse login;
  login.headers = {{"Set-Cookie", "sid=abc; Path=/"}, {"Set-Cookie", "wide=1; Domain=co.uk"}};
  login.body = {bytes("welcome")};
  respond("https://shop.example.co.uk/login", login);
  network->add_route(match_url("https://shop.example.co.uk/me"), [](const TransportRequest& request) {
    SimResponse echo;
    echo.body = {bytes(std::string(client::find_header(request.headers, "cookie").value_or("none")))};
    return echo;
  });

  auto http = make_client();
  auto first = fetch(http, "https://shop.example.co.uk/login");
  ASSERT_TRUE(first) << first.error().message();
  EXPECT_EQ(first->status, 200);
  EXPECT_EQ(client::testing::body_text(*first), "welcome");

  auto second = fetch(http, "https://shop.example.co.uk/me");
  ASSERT_TRUE(second) << second.error().message();
  EXPECT_EQ(client::testing::body_text(*second), "sid=abc");
}

TEST_F(ClientOverSimulation, SimulatedFailuresReachTheCaller) {
  network->set_failure_rate(1.0);
  network->add_route(match_any(), [](const TransportRequest&) { return SimResponse{}; });
  auto http = make_client();
  auto result = fetch(http, "https://s.example/");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "simulated connection failure");
}

}  // namespace
}  // namespace orv_part_http::simulation::testing
