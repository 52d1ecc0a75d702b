#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "client/deferred_transport.hpp"
#include "fake_transport.hpp"
#include "orv/http/client/client.hpp"
#include "transport/winhttp_transport.hpp"

namespace orv_part_http::client {
namespace {

using testing::FakeCall;
using testing::FakeTransport;
using testing::respond_with;
using testing::wait_for;

// A simulation that takes the requests whose URL contains its marker.
class FakeSimulation final : public Simulation {
 public:
  class ManualClock final : public Clock {
   public:
    Duration now() override { return {}; }
    void schedule(Duration, std::move_only_function<void()> callback) override {
      scheduled.push_back(std::move(callback));
    }
    std::vector<std::move_only_function<void()>> scheduled;
  };

  explicit FakeSimulation(std::string marker) : marker_(std::move(marker)) {
    inner->responder = respond_with(200, {}, "simulated");
    inner->caps = {1, 2, 3, 4, 12, 13, 14};
  }
  bool intercepts(std::string_view, std::string_view url) override {
    return url.find(marker_) != std::string_view::npos;
  }
  std::shared_ptr<Clock> clock() override { return clock_; }
  NetworkStatus network_status() override { return inner->network_status(); }
  TransportCapabilities capabilities() override { return inner->capabilities(); }
  std::shared_ptr<RequestHandle> start_request(TransportRequest request,
                                               std::shared_ptr<TransportEventSink> sink) override {
    return inner->start_request(std::move(request), std::move(sink));
  }

  std::shared_ptr<FakeTransport> inner = std::make_shared<FakeTransport>();
  std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();

 private:
  std::string marker_;
};

// A slot whose real transports come from a counting factory.
struct CountingSlot {
  std::shared_ptr<SimulationSlot> slot = std::make_shared<SimulationSlot>();
  std::shared_ptr<std::atomic<int>> made = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::vector<std::shared_ptr<FakeTransport>>> transports =
      std::make_shared<std::vector<std::shared_ptr<FakeTransport>>>();

  CountingSlot() {
    slot->set_transport_factory(std::make_shared<const TransportFactory>(
        [made = made, transports = transports](const TransportSettings&) {
          ++*made;
          auto transport = std::make_shared<FakeTransport>();
          transport->responder = respond_with(200, {}, "real");
          transports->push_back(transport);
          return transport;
        }));
  }

  HttpClient client() const {
    ClientConfig config;
    config.simulation_slot = slot;
    return HttpClient::from_config(std::move(config));
  }
};

TEST(HttpClientTest, DefaultsFollowTheDocumentedSettings) {
  const HttpClient client;
  const ClientInner& inner = client.inner();
  ASSERT_TRUE(std::holds_alternative<RedirectFollow>(inner.redirect_policy));
  EXPECT_EQ(std::get<RedirectFollow>(inner.redirect_policy).max, 10u);
  EXPECT_EQ(inner.operation_timeout, std::chrono::seconds(30));
  EXPECT_EQ(inner.decision_timeout, std::chrono::seconds(120));
  EXPECT_FALSE(inner.total_timeout);
  EXPECT_TRUE(inner.cookie_jar);
  EXPECT_FALSE(inner.redirect_hook || inner.credential_provider || inner.trust_check);
  EXPECT_TRUE(inner.pinned_keys.empty());
  EXPECT_FALSE(inner.transport_settings.client_identity);
  EXPECT_EQ(inner.transport_settings.byte_limit_small, 8'388'608u);
  EXPECT_EQ(inner.transport_settings.byte_limit_large, 67'108'864u);
  EXPECT_TRUE(inner.transport_settings.flag_a_inverted);
  EXPECT_EQ(inner.simulation_slot, default_simulation_slot());
}

TEST(HttpClientTest, AClientWithoutAJarStillGetsOne) {
  ClientConfig config;
  config.cookie_jar = nullptr;
  EXPECT_TRUE(HttpClient::from_config(std::move(config)).inner().cookie_jar);

  // Only a transport that keeps cookies itself leaves the client without one.
  auto keeps_cookies = std::make_shared<FakeTransport>();
  keeps_cookies->caps.set(TransportCapabilities::kKeepsCookies);
  ClientConfig own;
  own.cookie_jar = nullptr;
  own.transport = keeps_cookies;
  auto client = HttpClient::from_config(std::move(own));
  EXPECT_FALSE(client.inner().cookie_jar);
  EXPECT_TRUE(client.inner().transport_settings.no_cookie_jar);
  EXPECT_FALSE(client.inner().for_request("GET", "https://a.example/")->cookie_jar);
}

TEST(HttpClientTest, ClonesShareTheirJarAndSeparateClientsDoNot) {
  const HttpClient a;
  const HttpClient a_clone = a;
  const HttpClient b;
  EXPECT_EQ(a.inner().cookie_jar, a_clone.inner().cookie_jar);
  EXPECT_EQ(a.inner().for_request("GET", "https://x.example/")->cookie_jar, a.inner().cookie_jar);
  EXPECT_NE(a.inner().cookie_jar, b.inner().cookie_jar);
}

TEST(HttpClientTest, ThePlatformTransportWithoutItsLibraryRefusesEveryRequest) {
  orv_winhttp::Loader loader;
  loader.hide("winhttp.dll");
  loader.hide("crypt32.dll");
  std::shared_ptr<Transport> platform = transport::WinHttpTransport::create(
      TransportSettings{}, transport::load_winhttp_functions(loader), transport::load_cert_functions(loader));
  EXPECT_EQ(platform->capabilities(), TransportCapabilities{});

  auto slot = std::make_shared<SimulationSlot>();
  slot->set_transport_factory(
      std::make_shared<const TransportFactory>([platform](const TransportSettings&) { return platform; }));
  ClientConfig config;
  config.simulation_slot = slot;
  auto client = HttpClient::from_config(std::move(config));
  auto future = client.send(HttpRequest::get("https://a.example/"));
  auto result = wait_for(future);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message(), "not supported on this platform");
}

// Whether this process has mapped the platform's HTTP module.
bool platform_module_loaded() {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find("liborv_winhttp") != std::string::npos) return true;
  return false;
}

TEST(HttpClientTest, APlatformClientLoadsNothingUntilARequestNeedsTheNetwork) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // re-runs this program for the one test
  EXPECT_EXIT(
      {
        const HttpClient client;
        const HttpClient second;
        const bool loaded_early = platform_module_loaded();
        if (loaded_early) std::fputs("building a client loaded the platform's module\n", stderr);
        // A real request makes the platform's transport, which loads it.
        auto future = client.send(HttpRequest::get("http://127.0.0.1:9/"));
        (void)wait_for(future);
        const bool loaded_late = platform_module_loaded();
        if (!loaded_late) std::fputs("a real request did not reach the platform's module\n", stderr);
        std::exit(!loaded_early && loaded_late ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(DeferredTransportTest, MakesItsTransportOnceOnFirstUseFromAnyThread) {
  std::atomic<int> made = 0;
  auto real = std::make_shared<FakeTransport>();
  real->caps = {1, 4, 12};
  real->responder = respond_with(200, {}, "made");
  DeferredTransport deferred([&] {
    ++made;
    return real;
  });
  EXPECT_EQ(made, 0);

  std::vector<std::jthread> askers;
  std::vector<TransportCapabilities> answers(8);
  for (std::size_t i = 0; i < answers.size(); ++i)
    askers.emplace_back([&, i] { answers[i] = deferred.capabilities(); });
  askers.clear();
  EXPECT_EQ(made, 1);
  for (const TransportCapabilities& caps : answers) EXPECT_EQ(caps, real->capabilities());

  ClientConfig config;
  config.transport = std::make_shared<DeferredTransport>([real] { return real; });
  auto future = HttpClient::from_config(std::move(config)).send(HttpRequest::get("https://a.example/"));
  auto result = wait_for(future);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->text(), "made");
}

TEST(TransportChoiceTest, RealTransportIsMadeOncePerGeneration) {
  CountingSlot counting;
  auto client = counting.client();
  for (int i = 0; i < 2; ++i) {
    auto future = client.send(HttpRequest::get("https://a.example/"));
    ASSERT_TRUE(wait_for(future).has_value());
  }
  EXPECT_EQ(*counting.made, 1);

  counting.slot->raise_generation();
  auto future = client.send(HttpRequest::get("https://a.example/"));
  ASSERT_TRUE(wait_for(future).has_value());
  EXPECT_EQ(*counting.made, 2);
  EXPECT_EQ(counting.transports->at(1)->call_count(), 1u);
}

TEST(TransportChoiceTest, ASimulationTakesOnlyTheRequestsItIntercepts) {
  CountingSlot counting;
  auto simulation = std::make_shared<FakeSimulation>("sim.example");
  counting.slot->install(simulation);
  auto client = counting.client();

  auto simulated = client.inner().for_request("GET", "https://sim.example/tile");
  EXPECT_EQ(simulated->clock, simulation->clock_);
  auto real = client.inner().for_request("GET", "https://a.example/tile");
  EXPECT_FALSE(real->clock);

  auto future = client.send(HttpRequest::get("https://sim.example/tile"));
  auto result = wait_for(future);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(testing::body_text(*result), "simulated");

  auto other = client.send(HttpRequest::get("https://a.example/tile"));
  auto real_result = wait_for(other);
  ASSERT_TRUE(real_result.has_value());
  EXPECT_EQ(testing::body_text(*real_result), "real");
}

TEST(TransportChoiceTest, TotalTimeOutOfASimulatedRequestRunsOnTheSimulationClock) {
  CountingSlot counting;
  auto simulation = std::make_shared<FakeSimulation>("sim.example");
  simulation->inner->responder = nullptr;  // stalls
  counting.slot->install(simulation);
  HttpRequest request = HttpRequest::get("https://sim.example/slow");
  request.total_timeout = std::chrono::hours(1);
  auto future = counting.client().send(std::move(request));
  ASSERT_EQ(simulation->clock_->scheduled.size(), 1u);
  simulation->clock_->scheduled[0]();
  auto result = wait_for(future);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), HttpError::timed_out());
}

TEST(TransportChoiceTest, AClientWithItsOwnTransportNeverAsksASimulation) {
  auto simulation = std::make_shared<FakeSimulation>("a.example");
  default_simulation_slot()->install(simulation);
  auto own = std::make_shared<FakeTransport>();
  own->responder = respond_with(200, {}, "own");
  ClientConfig config;
  config.transport = own;
  auto client = HttpClient::from_config(std::move(config));
  const auto before = default_simulation_slot()->activity()->snapshot().counters.started;
  auto future = client.send(HttpRequest::get("https://a.example/"));
  auto result = wait_for(future);
  default_simulation_slot()->remove_simulation();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(testing::body_text(*result), "own");
  EXPECT_EQ(simulation->inner->call_count(), 0u);
  // Recorded in the default slot's log all the same.
  EXPECT_EQ(default_simulation_slot()->activity()->snapshot().counters.started, before + 1);
}

}  // namespace
}  // namespace orv_part_http::client
