#pragma once
// A network in process: scripted routes answer HTTP requests and WebSocket
// messages, delayed by a latency and a bandwidth limit on the simulation's
// own clock, with connection failures decided deterministically from the
// operation, its attempt number, a seed and a failure rate. Installed in a
// SimulationSlot, it takes the exchanges its routes match.
//
//   auto network = SimulatedNetwork::create(clock);
//   network->set_latency(50ms);
//   network->add_route(match_url("https://tiles.example/0/0/0"),
//                      [](const TransportRequest&) { return SimResponse{.status = 200}; });
//   slot->install(network);

#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orv/http/client/clock.hpp"
#include "orv/http/client/config.hpp"
#include "orv/http/client/simulation_slot.hpp"
#include "orv/http/client/transport.hpp"

namespace orv_part_http::simulation {

using client::Bytes;
using client::Duration;
using client::HttpError;
using client::TransportRequest;
using client::WsMessage;

struct SimResponse {
  std::uint16_t status = 200;
  client::HeaderList headers;
  std::vector<Bytes> body;  // each chunk reaches the consumer as one Chunk event
  Duration extra_delay{};
  // When set, the connection drops once that many chunks were delivered.
  std::optional<std::uint64_t> disconnect_after;
};

// Takes the method name (upper case) and the URL text.
using SimMatcher = std::function<bool(std::string_view method, std::string_view url)>;
using SimResponder = std::function<std::expected<SimResponse, HttpError>(const TransportRequest&)>;
// Answers one message the client sent; a Close reply closes the socket.
using WsResponder = std::function<std::expected<WsMessage, HttpError>(const WsMessage&)>;

SimMatcher match_any();
SimMatcher match_url(std::string url);
SimMatcher match_request(std::string method, std::string url);

struct FaultRecord {
  std::string operation;  // the method, or "WS-SEND"
  std::string target;     // the URL
  std::uint64_t attempt = 0;  // from 1, per operation and target
  bool failed = false;
  friend bool operator==(const FaultRecord&, const FaultRecord&) = default;
};

inline constexpr std::size_t kFaultRecordSize = 256;
inline constexpr std::size_t kWebSocketQueueSize = 64;
// While stalled, deliveries look again after this long.
inline constexpr Duration kStallStep = std::chrono::milliseconds(10);

// The draw in [0, 1) of a fault decision: FNV-1a of "operation target",
// mixed with the attempt number and the seed through SplitMix64.
double fault_draw(std::string_view key, std::uint64_t attempt, std::uint64_t seed);

// The time `bytes` take at `bytes_per_second` (none: no limit; 0 counts as 1).
Duration transfer_time(std::uint64_t bytes, std::optional<std::uint64_t> bytes_per_second);

class SimulatedNetwork final : public client::Simulation,
                               public std::enable_shared_from_this<SimulatedNetwork> {
 public:
  static std::shared_ptr<SimulatedNetwork> create(std::shared_ptr<client::Clock> clock);

  // Settings take effect from the next moment they are read.
  void set_latency(Duration latency);
  void set_bandwidth(std::optional<std::uint64_t> bytes_per_second);
  void set_failure_rate(double rate);
  void set_seed(std::uint64_t seed);
  // NetworkStatus bytes: 0 no, 1 yes, 2 unknown.
  void set_network_status(std::uint8_t expensive, std::uint8_t constrained);
  void set_stalled(bool stalled);
  void set_offline(bool offline);
  void set_intercept_all(bool intercept_all);
  // The largest WebSocket message either side may send; a larger one is
  // refused instead of being held in memory.
  void set_max_message_bytes(std::uint64_t bytes);

  void add_route(SimMatcher matcher, SimResponder responder);
  void add_websocket_route(SimMatcher matcher, WsResponder responder);

  // The last 256 fault decisions, oldest first.
  std::vector<FaultRecord> fault_record() const;

  // One fault decision for the operation on the target: true when it fails.
  bool decide(std::string_view operation, std::string_view target);

  bool intercepts(std::string_view method, std::string_view url) override;
  std::shared_ptr<client::Clock> clock() override { return clock_; }

  client::NetworkStatus network_status() override;
  client::TransportCapabilities capabilities() override;
  std::shared_ptr<client::RequestHandle> start_request(
      TransportRequest request, std::shared_ptr<client::TransportEventSink> sink) override;
  std::shared_ptr<client::WebSocketHandle> start_websocket(
      TransportRequest request, std::shared_ptr<client::WebSocketEventSink> sink) override;

  // What the simulated operations read under the lock.
  struct Conditions {
    bool offline = false;
    bool stalled = false;
  };
  Conditions conditions() const;
  std::optional<std::uint64_t> bandwidth() const;
  Duration latency() const;
  std::uint64_t max_message_bytes() const;

  explicit SimulatedNetwork(std::shared_ptr<client::Clock> clock) : clock_(std::move(clock)) {}

 private:
  // Taken under the lock; matchers and responders then run outside it, so
  // they may call back into the network.
  template <class T>
  T locked_copy(const T& value) const {
    std::lock_guard lock(mutex_);
    return value;
  }

  struct HttpRoute {
    SimMatcher matcher;
    SimResponder responder;
  };
  struct WsRoute {
    SimMatcher matcher;
    WsResponder responder;
  };

  const std::shared_ptr<client::Clock> clock_;
  mutable std::mutex mutex_;
  std::optional<std::uint64_t> bandwidth_;
  Duration latency_{};
  double failure_rate_ = 0;
  std::uint64_t seed_ = 0;
  std::uint8_t expensive_ = 2;
  std::uint8_t constrained_ = 2;
  bool stalled_ = false;
  bool offline_ = false;
  bool intercept_all_ = false;
  std::uint64_t max_message_bytes_ = client::kDefaultByteLimitLarge;
  std::vector<HttpRoute> http_routes_;
  std::vector<WsRoute> ws_routes_;
  std::deque<FaultRecord> fault_record_;
  std::map<std::string, std::uint64_t, std::less<>> attempts_;
};

}  // namespace orv_part_http::simulation
