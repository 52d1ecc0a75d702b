// Requests over the platform transport as time passes on them: a server
// that answers slowly but steadily, a total time-out over a whole exchange,
// and requests that queue behind the session's connection limit.

#include <fmt/format.h>

#include <set>

#include "client/fake_transport.hpp"
#include "loopback_fixture.hpp"
#include "orv/http/client/client.hpp"
#include "scripted_server.hpp"

namespace orv_part_http::transport::testing {
namespace {

using After = ScriptedConnections::After;
using namespace std::chrono_literals;

class RequestTimingTest : public LoopbackTest {
 protected:
  // A client whose requests all go to a platform transport made with
  // `settings`, each network operation given 600 ms: the pauses below stay
  // well within it on a loaded machine.
  static client::HttpClient client_with(client::TransportSettings settings,
                                        std::optional<client::Duration> total = std::nullopt) {
    auto transport = WinHttpTransport::create(settings);
    auto slot = std::make_shared<client::SimulationSlot>();
    slot->set_transport_factory(std::make_shared<const client::TransportFactory>(
        [transport](const client::TransportSettings&) { return transport; }));
    client::ClientConfig config;
    config.simulation_slot = slot;
    config.operation_timeout = 600ms;
    config.total_timeout = total;
    return client::HttpClient::from_config(std::move(config));
  }

  static std::string outcome(client::ResponseFuture& future) {
    auto result = client::testing::wait_for(future);
    if (!result) return "error " + result.error().message();
    return fmt::format("{} {}", result->status, client::testing::body_text(*result));
  }
};

// A read waits 600 ms at most for the next bytes, however long the body
// takes in all; only a total time-out bounds the whole. The head is one
// receive: sent a field line or an interim answer at a time, it still has
// to come whole within the operation time-out.
TEST_F(RequestTimingTest, ASteadyTrickleOfTheBodyOutlastsTheOperationTimeOutButNotOfTheHead) {
  const struct {
    const char* name;
    std::string first, repeated, last;
    std::string without_total;  // the outcome with no total time-out
  } cases[] = {
      {"the body", "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n", "x", "", "200 xxxxxxxx"},
      {"field lines", "HTTP/1.1 200 OK\r\n", "X-Slow: a\r\n", "Content-Length: 8\r\n\r\nxxxxxxxx",
       "error request timed out"},
      {"interim answers", "", "HTTP/1.1 100 Continue\r\n\r\n", "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\nxxxxxxxx",
       "error request timed out"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first piece and eight more, 200 ms apart: 1.8 s in all, no pause of 600 ms.
    ScriptedConnections server([&c](const ScriptedConnections::Seen&) {
      std::vector<ScriptedConnections::Piece> pieces{{c.first, 200ms}};
      for (int i = 0; i < 8; ++i) pieces.push_back({c.repeated, 200ms});
      pieces.push_back({c.last});
      return ScriptedConnections::Answer{pieces, After::KeepOpen};
    });
    const std::string url = server.origin() + "/trickle";
    auto steady = client_with({}).send(client::HttpRequest::get(url));
    EXPECT_EQ(outcome(steady), c.without_total);
    auto bounded = client_with({}, 1s).send(client::HttpRequest::get(url));
    EXPECT_EQ(outcome(bounded), "error request timed out");
  }
}

TEST_F(RequestTimingTest, RequestsQueuedBehindTheConnectionLimitWaitWithoutTimingOut) {
  // Each answer takes 250 ms; the fifth of five waits a second for the one
  // connection, well past its 600 ms, and still gets its answer.
  ScriptedConnections server([](const ScriptedConnections::Seen& seen) {
    const std::string body = seen.target.substr(1);
    return ScriptedConnections::Answer{
        {{"", 250ms}, {fmt::format("HTTP/1.1 200 OK\r\nContent-Length: {}\r\n\r\n{}", body.size(), body)}},
        After::KeepOpen};
  });
  client::TransportSettings settings;
  settings.max_connections_per_host = 1;
  const auto http = client_with(settings);
  std::vector<client::ResponseFuture> futures;
  for (int i = 0; i < 5; ++i) futures.push_back(http.send(client::HttpRequest::get(fmt::format("{}/{}", server.origin(), i))));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(outcome(futures[i]), fmt::format("200 {}", i));
  std::set<int> connections;
  for (const auto& seen : server.seen()) connections.insert(seen.connection);
  EXPECT_EQ(connections.size(), 1u) << "the limit holds";
}

}  // namespace
}  // namespace orv_part_http::transport::testing
