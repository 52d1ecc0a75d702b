// Several simulated WebSockets at once, driven by random sends, grants,
// pings, closes and switches of the network, checked after every turn
// against a plain model of the events each sink must have received and of
// what each send's completion got. Replies are delivered without a
// bandwidth limit, so each turn lets every step that is due run; the
// stalled and offline switches are held for longer than a stall step.

#include <cstdlib>
#include <random>

#include "fault_model.hpp"
#include "orv/testing/model_seeds.hpp"
#include "simulation_fixture.hpp"

namespace orv_part_http::simulation::testing {
namespace {

using client::HttpError;
using client::WsBinary;
using client::WsClose;
using client::WsMessage;
using client::WsText;
using Ms = std::chrono::milliseconds;

constexpr Ms kLatency{5};
constexpr std::uint64_t kMessageLimit = 48;
const char* const kUrls[] = {"wss://a.example/one", "wss://a.example/two", "wss://none.example/x"};

// What the server answers, read off the text the client sends: "echo:x"
// comes back as text x, "bin:x" as binary x, "bye:N" as a close with code
// N, "err" as an error; binary comes back as it went.
std::expected<WsMessage, HttpError> server_reply(const WsMessage& message) {
  if (const auto* binary = std::get_if<WsBinary>(&message)) return *binary;
  if (std::holds_alternative<WsClose>(message)) return WsText{"after close"};
  const std::string& text = std::get<WsText>(message).text;
  if (text.starts_with("echo:")) return WsText{text.substr(5)};
  if (text.starts_with("bin:")) return WsBinary{bytes(text.substr(4))};
  if (text.starts_with("bye:")) return WsClose{static_cast<std::uint16_t>(std::stoi(text.substr(4))), "bye"};
  return std::unexpected(HttpError::connect_failed());
}

struct ModelSocket {
  std::string url;
  bool routed = false;
  bool connect_failed = false;
  client::Duration open_step{};  // when the open step runs next
  client::Duration deadline{};
  bool open = false;
  bool closed = false;
  std::optional<std::string> protocol;
  std::deque<WsMessage> queue;
  std::uint64_t credit = 0;
  std::vector<std::string> events;
  std::vector<std::string> completions;

  void end(std::string event) {
    if (closed) return;
    closed = true;
    queue.clear();
    events.push_back(std::move(event));
  }
};

std::string completion_text(const std::expected<void, HttpError>& result) {
  return result ? "ok" : result.error().message();
}

void run_socket_seed(std::uint64_t seed) {
  SCOPED_TRACE(fmt::format("seed {}", seed));
  std::mt19937_64 rng(seed);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  auto clock = std::make_shared<ManualClock>();
  auto network = SimulatedNetwork::create(clock);
  const double rate = pick(3) * 0.05;
  network->set_latency(kLatency);
  network->set_failure_rate(rate);
  network->set_seed(seed);
  network->set_max_message_bytes(kMessageLimit);
  network->add_websocket_route(match_url(kUrls[0]), server_reply);
  network->add_websocket_route(match_url(kUrls[1]), server_reply);

  std::map<std::string, std::uint64_t> attempts;
  bool stalled = false;
  bool offline = false;
  // Offline, every decision fails, and still counts as an attempt.
  const auto decide = [&](std::string key) { return model_fault(key, ++attempts[key], seed, rate) || offline; };
  std::vector<ModelSocket> model;
  std::vector<std::shared_ptr<SocketRecorder>> sinks;
  std::vector<std::shared_ptr<client::WebSocketHandle>> handles;
  std::vector<std::shared_ptr<std::vector<std::string>>> completions;

  // Every step due by now has run: the open step, and each delivery while
  // credit and replies last. Offline fails whatever is waiting; stalled,
  // nothing moves.
  const auto settle = [&] {
    const client::Duration now = clock->now();
    for (ModelSocket& s : model) {
      if (s.closed) continue;
      // The open step runs at its time and again every 10 ms while stalled.
      while (!s.open && !s.closed && s.open_step <= now) {
        if (s.open_step >= s.deadline) {
          s.end("Error request timed out");
        } else if (offline || s.connect_failed || !s.routed) {
          s.end("Error simulated connection failure");
        } else if (stalled) {
          s.open_step += Ms(10);
        } else {
          s.open = true;
          s.events.push_back("Open " + s.protocol.value_or("-"));
        }
      }
      if (!s.open || s.closed || s.credit == 0 || s.queue.empty()) continue;
      if (offline) {
        s.end("Error simulated connection failure");
        continue;
      }
      if (stalled) continue;
      while (s.open && s.credit > 0 && !s.queue.empty()) {
        --s.credit;
        s.events.push_back(describe(s.queue.front()));
        s.queue.pop_front();
      }
    }
  };

  for (int turn = 0; turn < 120; ++turn) {
    SCOPED_TRACE(fmt::format("turn {}", turn));
    Ms step{1};
    const std::size_t live = std::ranges::count_if(model, [](auto& s) { return !s.closed; });
    const std::size_t action = live < 2 ? 0 : pick(12);
    // Mostly a live socket, now and then one that has ended.
    std::size_t which = model.empty() ? 0 : pick(model.size());
    for (std::size_t tries = 0; tries < 3 && !model.empty() && model[which].closed; ++tries) which = pick(model.size());
    if (action == 0) {
      ModelSocket s;
      s.url = kUrls[pick(std::size(kUrls))];
      s.routed = s.url != std::string(kUrls[2]);
      s.connect_failed = decide("GET " + s.url);
      s.open_step = clock->now() + kLatency;
      // Shorter than the latency, outlasted by a stall, or long; never on a
      // step of the clock.
      const client::Duration timeouts[] = {std::chrono::seconds(30), Ms(3), Ms(40) + std::chrono::microseconds(500)};
      const client::Duration timeout = timeouts[pick(3)];
      s.deadline = clock->now() + timeout;
      auto request = transport_request(s.url, "GET", timeout);
      const char* const protocols[][2] = {{nullptr, nullptr}, {"chat", nullptr}, {"v2", "v1"}};
      for (const char* protocol : protocols[pick(3)]) {
        if (protocol) request.protocols.emplace_back(protocol);
      }
      if (!request.protocols.empty()) s.protocol = request.protocols.front();
      model.push_back(std::move(s));
      sinks.push_back(std::make_shared<SocketRecorder>(*clock));
      completions.push_back(std::make_shared<std::vector<std::string>>());
      handles.push_back(network->start_websocket(std::move(request), sinks.back()));
    } else if (action <= 5) {
      // A send of a random kind and size; now and then a burst of echoes
      // that outgrows the queue unless credit drains it.
      const int count = pick(10) == 0 ? 70 : 1;
      for (int n = 0; n < count; ++n) {
      const std::size_t size = pick(3) == 0 ? pick(60) : pick(8);
      const std::string payload(size, static_cast<char>('a' + pick(26)));
      WsMessage message;
      switch (count > 1 ? 9 : pick(16)) {
        case 0: message = WsBinary{bytes(payload)}; break;
        case 1: message = WsText{"bin:" + payload}; break;
        case 2: message = WsText{fmt::format("bye:{}", 1000 + pick(12))}; break;
        case 3: message = WsText{"err"}; break;
        case 4: message = WsClose{static_cast<std::uint16_t>(1000 + pick(12)), payload.substr(0, 4)}; break;
        default: message = WsText{"echo:" + payload}; break;
      }
      ModelSocket& s = model[which];
      std::string result = "ok";
      if (s.closed) {
        result = "request cancelled";
      } else if (client::payload_length(message) > kMessageLimit) {
        result = "the message is too large to send";
      } else if (decide("WS-SEND " + s.url)) {
        s.end("Error simulated connection failure");
        result = "simulated connection failure";
      } else if (!s.routed) {
        s.end("Error not supported on this platform");
        result = "not supported on this platform";
      } else {
        auto reply = server_reply(message);
        if (!reply) {
          s.end("Error " + reply.error().message());
          result = reply.error().message();
        } else if (auto* close = std::get_if<WsClose>(&*reply)) {
          s.end(fmt::format("Closed {} {}", close->code, close->reason));
        } else if (auto* sent = std::get_if<WsClose>(&message)) {
          s.end(fmt::format("Closed {} {}", sent->code, sent->reason));
        } else if (s.queue.size() >= kWebSocketQueueSize) {
          result = "simulated WebSocket queue full";
        } else {
          s.queue.push_back(*reply);
        }
      }
      s.completions.push_back(result);
      handles[which]->send(std::move(message), [out = completions[which]](std::expected<void, HttpError> r) {
        out->push_back(completion_text(r));
      });
      }
    } else if (action <= 7) {
      const std::uint32_t n = pick(4) == 0 ? 0xffffffffu : static_cast<std::uint32_t>(pick(4));
      model[which].credit = std::min<std::uint64_t>(model[which].credit + n, 0xffffffffu);
      handles[which]->grant(n);
    } else if (action == 8) {
      model[which].completions.push_back(model[which].closed ? "request cancelled" : "ok");
      handles[which]->ping([out = completions[which]](std::expected<void, HttpError> r) {
        out->push_back(completion_text(r));
      });
    } else if (action == 9) {
      const std::uint16_t code = static_cast<std::uint16_t>(1000 + pick(12));
      model[which].end(fmt::format("Closed {} mine", code));
      handles[which]->close(code, "mine");
    } else if (action == 10) {
      stalled = !stalled;
      network->set_stalled(stalled);
      step = Ms(12);
    } else {
      offline = pick(3) == 0;
      network->set_offline(offline);
      step = Ms(12);
    }
    clock->advance(step);
    settle();
    for (std::size_t i = 0; i < model.size(); ++i) {
      SCOPED_TRACE(fmt::format("socket {} {}", i, model[i].url));
      ASSERT_EQ(sinks[i]->lines(), model[i].events);
      ASSERT_EQ(*completions[i], model[i].completions);
    }
  }
  // A dropped socket leaves nothing behind on the clock that keeps it.
  handles.clear();
  clock->run_all();
  EXPECT_EQ(network.use_count(), 1);
}

TEST(WebSocketModel, SocketsUnderRandomTrafficAndSwitchesSendWhatTheModelSays) {
  const std::uint64_t seeds = orv::testing::model_seed_count(60);
  for (std::uint64_t seed = orv::testing::first_model_seed(), end = seed + seeds; seed < end; ++seed) {
    run_socket_seed(seed);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace orv_part_http::simulation::testing
