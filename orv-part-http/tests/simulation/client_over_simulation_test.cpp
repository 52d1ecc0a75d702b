// Whole exchanges on a simulated network installed in a client's slot:
// the client's cookie jar stores what one answer sets and sends it with the
// next request; challenged requests come back with credentials a server
// can check.

#include "client/fake_transport.hpp"
#include "client/scripted_provider.hpp"
#include "orv/http/client/authentication.hpp"
#include "orv/http/client/client.hpp"
#include "simulation_fixture.hpp"

namespace orv_part_http::simulation::testing {
namespace {

using client::HttpClient;
using client::HttpRequest;

// Runs whole requests through a client whose slot holds the fixture's simulated network, with no
// real connection. A test adds its routes and switches to the network, builds a client with
// make_client, sends, and then runs the simulated clock so that delayed answers arrive before the
// result is read. The slot and the cookie jar belong to the fixture and are shared with the
// client, so a test can also change the slot directly. The last test plays the server too,
// recomputing the credentials it expects.
class ClientOverSimulation : public SimulationTest {
 protected:
  HttpClient make_client(std::shared_ptr<client::CredentialProvider> provider = nullptr) {
    // Installing on every call lets a test replace the network first; the new one takes effect
    // only once make_client runs.
    slot->install(network);
    client::ClientConfig config;
    config.simulation_slot = slot;
    config.cookie_jar = jar;
    config.credential_provider = std::move(provider);
    return HttpClient::from_config(std::move(config));
  }

  client::ResponseResult fetch(const HttpClient& http, std::string url) {
    auto future = http.send(HttpRequest::get(std::move(url)));
    // The waker does nothing because the result is collected by wait_for, not by a wake-up.
    orv_async::Waker ignored([] {});
    (void)future.poll(ignored);
    // No thread in this fixture advances the clock, so it has to run before the wait for a delayed
    // answer, such as one with 30ms latency, to fall due.
    clock->run_all();
    return client::testing::wait_for(future);
  }

  std::shared_ptr<client::SimulationSlot> slot = std::make_shared<client::SimulationSlot>();
  std::shared_ptr<client::CookieJar> jar = std::make_shared<client::CookieJar>();
};

TEST_F(ClientOverSimulation, CookiesSetByOneAnswerGoWithTheNextRequest) {
  network->set_latency(30ms);
  SimResponse login;
  // Path=/ lets the cookie set at /login match /me. The second cookie claims co.uk, a public
  // suffix shared by unrelated sites, so the jar must refuse it although the host ends in it.
  login.headers = {{"Set-Cookie", "sid=abc; Path=/"}, {"Set-Cookie", "wide=1; Domain=co.uk"}};
  login.body = {bytes("welcome")};
  respond("https://shop.example.co.uk/login", login);
  // Echoes the Cookie header as the body, so the test reads what was really sent; "none" marks a
  // request without one.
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
  // The exact match also proves that wide=1 was not sent.
  EXPECT_EQ(client::testing::body_text(*second), "sid=abc");
}

TEST_F(ClientOverSimulation, SimulatedFailuresReachTheCaller) {
  network->set_failure_rate(1.0);
  // The catch-all route puts the request in the simulation's hands, so the error comes from the
  // failure rate and not from a missing route.
  network->add_route(match_any(), [](const TransportRequest&) { return SimResponse{}; });
  auto http = make_client();
  auto result = fetch(http, "https://s.example/");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "simulated connection failure");
}

TEST_F(ClientOverSimulation, RoutesSeeTheUrlTheSimulationWasChosenFor) {
  // Whatever a request's URL looks like, the simulation is asked about the
  // URL its routes will be matched against: the one the attempt is sent to.
  auto real = std::make_shared<client::testing::FakeTransport>();
  real->responder = client::testing::respond_with(200, {}, "real network");
  // The factory returns the same transport each time, so its call count covers every request that
  // leaves the simulation.
  slot->set_transport_factory(std::make_shared<const client::TransportFactory>(
      [real](const client::TransportSettings&) -> std::shared_ptr<client::Transport> { return real; }));
  SimResponse answer;
  answer.body = {bytes("simulated")};
  respond("https://shop.example/tile", answer);
  auto http = make_client();
  // An error is turned into its message, so a failed request shows up as a mismatch in the
  // comparison.
  const auto body_of = [&](std::string url) {
    auto future = http.send(HttpRequest::get(std::move(url)));
    clock->run_all();
    auto result = client::testing::wait_for(future);
    return result ? client::testing::body_text(*result) : result.error().message();
  };
  for (const char* url : {"https://shop.example/tile", "https://SHOP.example/tile", "HTTPS://shop.example:443/tile",
                          "https://shop.example/a/../tile"}) {
    EXPECT_EQ(body_of(url), "simulated") << url;
  }
  // This must come before the last request, which is meant to reach the fake transport.
  EXPECT_EQ(real->call_count(), 0u);
  // A route written in a form no attempt is sent to takes nothing.
  network->add_route(match_url("https://Other.example/x"), [](const TransportRequest&) { return SimResponse{}; });
  // The attempt goes to other.example in lower case, so the route with the capital O does not
  // match and the real transport answers.
  EXPECT_EQ(body_of("https://Other.example/x"), "real network");
}

// What a server checks of an Authorization header answering its challenge:
// Basic compares the pair, Digest recomputes the response from the
// password and the parameters the client sent back.
bool server_accepts(std::string_view authorization, std::string_view challenge_text) {
  if (challenge_text.starts_with("Basic")) return authorization == "Basic YW5uOnB3";  // ann:pw
  std::vector<client::Challenge> parsed;
  // An Authorization header has the same shape as a challenge, a scheme followed by parameters, so
  // the challenge parser can read it.
  client::parse_challenges(authorization, parsed);
  if (parsed.size() != 1 || parsed[0].scheme != client::ChallengeScheme::Digest) return false;
  const client::Challenge& answer = parsed[0];
  // A missing parameter reads as empty and so fails the fixed comparisons below.
  auto p = [&](std::string_view key) { return std::string(answer.param(key).value_or("")); };
  auto H = [&](const std::string& text) { return client::digest_hash(p("algorithm"), text).value_or("?"); };
  const std::string ha1 = H(p("username") + ":" + p("realm") + ":pw");
  const std::string ha2 = H("GET:" + p("uri"));
  // The literal "auth" means a client offered "auth,auth-int" must pick auth. Without qop the
  // shorter form applies, leaving out nc and cnonce.
  const std::string expected =
      answer.param("qop") ? H(ha1 + ":" + p("nonce") + ":" + p("nc") + ":" + p("cnonce") + ":auth:" + ha2)
                          : H(ha1 + ":" + p("nonce") + ":" + ha2);
  // The raw challenge holds two backslashes, an escaped pair inside a quoted string, so the value
  // is op\aq with one. The client must unescape it and escape it again when sending it back.
  const bool opaque_echoed = challenge_text.find("opaque") == std::string_view::npos || p("opaque") == "op\\aq";
  return p("username") == "ann" && p("realm") == "shop" && p("nonce") == "n0nce" &&
         p("uri") == "/account?x=1" && opaque_echoed && p("response") == expected;
}

TEST_F(ClientOverSimulation, ChallengedRequestsAreRetriedWithCredentialsTheServerAccepts) {
  const char* kChallenges[] = {
      R"(Basic realm="shop")",
      R"(Digest realm="shop", nonce="n0nce", qop="auth,auth-int", opaque="op\\aq")",
      R"(Digest realm="shop", nonce="n0nce", algorithm=SHA-256, qop="auth")",
      R"(Digest realm="shop", nonce="n0nce", algorithm=md5)",
  };
  for (const char* challenge : kChallenges) {
    SCOPED_TRACE(challenge);
    // A fresh network each turn drops the previous route, which refers to a vector that no longer
    // exists.
    network = SimulatedNetwork::create(clock);
    std::vector<std::string> received;
    network->add_route(match_url("https://shop.example/account?x=1"),
                       [&received, challenge](const TransportRequest& request) {
                         SimResponse response;
                         const auto authorization = client::find_header(request.headers, "authorization");
                         received.emplace_back(authorization.value_or("-"));
                         if (authorization && server_accepts(*authorization, challenge)) {
                           response.body = {bytes("hello ann")};
                         } else {
                           // 401 asks for credentials and 403 reports rejected ones, so a failing
                           // status tells the two apart.
                           response.status = authorization ? 403 : 401;
                           response.headers = {{"WWW-Authenticate", challenge}};
                         }
                         return response;
                       });
    auto provider = std::make_shared<client::testing::ScriptedProvider>(
        client::testing::always(client::PasswordCredentials{"ann", "pw"}));
    auto result = fetch(make_client(provider), "https://shop.example/account?x=1");
    ASSERT_TRUE(result) << result.error().message();
    EXPECT_EQ(result->status, 200) << received.back();
    EXPECT_EQ(client::testing::body_text(*result), "hello ann");
    // Exactly two requests: one without credentials, then one accepted retry. The indexing below
    // relies on this count.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], "-");
    // The scheme the server asked for, and an algorithm echoed as written.
    EXPECT_TRUE(received[1].starts_with(std::string_view(challenge).substr(0, 6))) << received[1];
    // The search is case-sensitive and matches only the last challenge, so an answer that changed
    // md5 to MD5 would fail.
    if (std::string_view(challenge).find("md5") != std::string_view::npos) {
      EXPECT_NE(received[1].find("algorithm=md5"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace orv_part_http::simulation::testing
