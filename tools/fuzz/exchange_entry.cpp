// Fuzz entry for whole exchanges: one GET sent through a client whose
// network is simulated, answered by a script of responses read from the
// input, one per request the client makes. Responses are separated by an
// empty line; each is a status line (its number read from its first three
// digits) and header lines, so the script chooses the redirects, challenges
// and cookies the client sees. Besides "never crash": the exchange always
// ends with one outcome, after a bounded number of requests, and every
// request it makes is one that could go on the wire.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "entry_support.hpp"
#include "orv/async/waker.hpp"
#include "orv/http/client/client.hpp"
#include "orv/http/simulation/manual_clock.hpp"
#include "orv/http/simulation/network.hpp"

using namespace orv_part_http;

namespace {

using orv_fuzz::bytes_of;
using orv_fuzz::fail;

// The first request, ten redirects and three authenticated retries after
// each hop: an exchange that asks more never ends on its own.
constexpr std::size_t kMaxRequests = 1 + (1 + 10) * 4;

simulation::SimResponse scripted(std::string_view text) {
  simulation::SimResponse response;
  const std::size_t end = text.find('\n');
  const std::string_view status = text.substr(0, std::min<std::size_t>(3, text.find_first_not_of("0123456789")));
  std::uint16_t code = 200;
  std::from_chars(status.data(), status.data() + status.size(), code);
  response.status = code;
  std::string_view rest = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  while (!rest.empty()) {
    const std::size_t line_end = rest.find('\n');
    const std::string_view line = rest.substr(0, line_end);
    if (const std::size_t colon = line.find(':'); colon != std::string_view::npos)
      response.headers.push_back({std::string(line.substr(0, colon)), std::string(line.substr(colon + 1))});
    rest = line_end == std::string_view::npos ? std::string_view{} : rest.substr(line_end + 1);
  }
  response.body = {client::Bytes{'o', 'k'}};
  return response;
}

std::vector<std::string_view> responses_of(std::string_view text) {
  std::vector<std::string_view> responses;
  while (true) {
    const std::size_t end = text.find("\n\n");
    responses.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return responses;
    text.remove_prefix(end + 2);
  }
}

class Provider final : public client::CredentialProvider {
 public:
  void request_credentials(const client::CredentialRequest&, client::CredentialAnswer answer) override {
    answer(client::PasswordCredentials{"user", "secret"});
  }
};

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  return {
      bytes_of("302\nLocation: /next\nSet-Cookie: sid=1; Path=/\n\n"
               "401\nWWW-Authenticate: Digest realm=\"r\", nonce=\"n\", qop=\"auth\"\n\n200\nContent-Type: text/plain"),
      bytes_of("301\nLocation: https://other.example/a?b\n\n303\nLocation: http://shop.example/\n\n200"),
      bytes_of("401\nWWW-Authenticate: Basic realm=\"a\"\n\n401\nWWW-Authenticate: Basic realm=\"a\"\n\n"
               "401\nWWW-Authenticate: Bearer\n\n401\nWWW-Authenticate: Basic realm=\"a\""),
      bytes_of("307\nLocation: /loop\n\n307\nLocation: /loop\n\n307\nLocation: /loop\n\n307\nLocation: /loop"),
      bytes_of("200\nSet-Cookie: a=b; Domain=shop.example; Max-Age=60\nSet-Cookie: c=d; Secure"),
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string_view> script = responses_of({reinterpret_cast<const char*>(data), size});
  auto clock = std::make_shared<simulation::ManualClock>();
  auto network = simulation::SimulatedNetwork::create(clock);
  std::mutex mutex;
  std::size_t requests = 0;
  network->add_route(simulation::match_any(), [&](const client::TransportRequest& request) {
    for (const client::Header& header : request.headers)
      if (!client::is_sendable_header(header)) fail("an unsendable header was sent", header.value);
    std::lock_guard lock(mutex);
    const std::size_t index = requests++;
    if (requests > kMaxRequests) fail("the exchange goes on without end", request.url);
    return index < script.size() ? scripted(script[index]) : simulation::SimResponse{};
  });
  auto slot = std::make_shared<client::SimulationSlot>();
  slot->install(network);
  client::ClientConfig config;
  config.simulation_slot = slot;
  config.cookie_jar = std::make_shared<client::CookieJar>();
  config.credential_provider = std::make_shared<Provider>();
  const client::HttpClient http = client::HttpClient::from_config(std::move(config));

  auto future = http.send(client::HttpRequest::get("https://www.shop.example/start?x=1"));
  orv_async::Waker ignored([] {});
  (void)future.poll(ignored);
  clock->run_all();
  if (!client::wait_for_result(future, std::chrono::seconds(5))) fail("the exchange never ended");
  return 0;
}
