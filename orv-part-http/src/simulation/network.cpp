/*
 * Simulates a network for HTTP requests and WebSockets: routes supply the answers, while latency,
 * bandwidth, offline and stall settings and a failure rate shape the outcome. Starting an exchange
 * picks its route, draws its fault from operation, target, attempt number and seed, and hands the
 * outcome to a simulated request or socket. Settings, routes, attempt counts and the fault record
 * share one mutex.
 */
#include "orv/http/simulation/network.hpp"

#include <algorithm>
#include <cmath>

#include "operation_helpers.hpp"
#include "simulated_request.hpp"
#include "simulated_websocket.hpp"
#include "orv/url/redacted.hpp"

namespace orv_part_http::simulation {
namespace {

// The first route whose matcher takes the request, if any.
template <class Route>
const Route* first_match(const std::vector<Route>& routes, const TransportRequest& request) {
  // Routes are tried in the order they were added, so the earlier of two matches wins. The result
  // points into the vector, which must outlive it.
  const auto it =
      std::ranges::find_if(routes, [&](const Route& route) { return route.matcher(request.method, request.url); });
  return it == routes.end() ? nullptr : &*it;
}

}  // namespace

SimMatcher match_any() {
  return [](std::string_view, std::string_view) { return true; };
}

// Compares the exact text: a trailing slash or another letter case makes a different URL.
SimMatcher match_url(std::string url) {
  return [url = std::move(url)](std::string_view, std::string_view candidate) { return candidate == url; };
}

SimMatcher match_request(std::string method, std::string url) {
  return [method = std::move(method), url = std::move(url)](std::string_view m, std::string_view u) {
    return m == method && u == url;
  };
}

// A repeatable draw: the same key, attempt and seed give the same number, whatever the thread or
// time. The key is hashed byte by byte, then attempt and seed are mixed in and scrambled so that
// successive attempts differ widely.
double fault_draw(std::string_view key, std::uint64_t attempt, std::uint64_t seed) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (unsigned char byte : key) {
    hash ^= byte;
    hash *= 0x100000001b3ULL;
  }
  std::uint64_t x = hash ^ (attempt * 0x9e3779b97f4a7c15ULL) ^ seed;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  x ^= x >> 31;
  // The top 53 bits fit a double exactly, and the scaling puts them in [0, 1). As 1 is never
  // reached, a failure rate of 1 fails each attempt, and a rate of 0 fails none by chance.
  return static_cast<double>(x >> 11) * 0x1.0p-53;
}

// No rate means no transfer time, and a rate of 0 counts as 1 byte per second. 500 bytes at 1000
// bytes per second take 0.5 s, or 500,000,000 ns.
Duration transfer_time(std::uint64_t bytes, std::optional<std::uint64_t> bytes_per_second) {
  if (!bytes_per_second || bytes == 0) return Duration::zero();
  const double rate = static_cast<double>(*bytes_per_second == 0 ? 1 : *bytes_per_second);
  const double seconds = static_cast<double>(bytes) / rate;
  // Settings that would overflow a duration are not sensible; hold at the maximum.
  const double nanoseconds = std::min(seconds * 1e9, static_cast<double>(Duration::max().count() / 2));
  return Duration(static_cast<Duration::rep>(std::llround(nanoseconds)));
}

std::shared_ptr<SimulatedNetwork> SimulatedNetwork::create(std::shared_ptr<client::Clock> clock) {
  return std::make_shared<SimulatedNetwork>(std::move(clock));
}

void SimulatedNetwork::set_latency(Duration latency) {
  std::lock_guard lock(mutex_);
  latency_ = latency < Duration::zero() ? Duration::zero() : latency;
}

void SimulatedNetwork::set_bandwidth(std::optional<std::uint64_t> bytes_per_second) {
  std::lock_guard lock(mutex_);
  bandwidth_ = bytes_per_second;
}

void SimulatedNetwork::set_failure_rate(double rate) {
  std::lock_guard lock(mutex_);
  failure_rate_ = rate;
}

void SimulatedNetwork::set_seed(std::uint64_t seed) {
  std::lock_guard lock(mutex_);
  seed_ = seed;
}

void SimulatedNetwork::set_network_status(std::uint8_t expensive, std::uint8_t constrained) {
  std::lock_guard lock(mutex_);
  expensive_ = expensive;
  constrained_ = constrained;
}

void SimulatedNetwork::set_stalled(bool stalled) {
  std::lock_guard lock(mutex_);
  stalled_ = stalled;
}

void SimulatedNetwork::set_offline(bool offline) {
  std::lock_guard lock(mutex_);
  offline_ = offline;
}

void SimulatedNetwork::set_intercept_all(bool intercept_all) {
  std::lock_guard lock(mutex_);
  intercept_all_ = intercept_all;
}

void SimulatedNetwork::set_max_message_bytes(std::uint64_t bytes) {
  std::lock_guard lock(mutex_);
  max_message_bytes_ = bytes;
}

void SimulatedNetwork::add_route(SimMatcher matcher, SimResponder responder) {
  std::lock_guard lock(mutex_);
  http_routes_.push_back({std::move(matcher), std::move(responder)});
}

void SimulatedNetwork::add_websocket_route(SimMatcher matcher, WsResponder responder) {
  std::lock_guard lock(mutex_);
  ws_routes_.push_back({std::move(matcher), std::move(responder)});
}

std::vector<FaultRecord> SimulatedNetwork::fault_record() const {
  std::lock_guard lock(mutex_);
  return {fault_record_.begin(), fault_record_.end()};
}

bool SimulatedNetwork::decide(std::string_view operation, std::string_view target) {
  std::string key;
  key.reserve(operation.size() + 1 + target.size());
  key.append(operation).append(" ").append(target);

  std::lock_guard lock(mutex_);
  auto counter = attempts_.find(key);
  if (counter == attempts_.end()) counter = attempts_.emplace(key, 0).first;
  // Counted from 1 for each pair of operation and target, so requests to other targets do not
  // shift this one's draws. Attempts made offline count too.
  const std::uint64_t attempt = ++counter->second;
  // A rate that is not a number compares false and so never fails.
  const bool failed = offline_ || failure_rate_ > fault_draw(key, attempt, seed_);
  fault_record_.push_back({std::string(operation), std::string(target), attempt, failed});
  if (fault_record_.size() > kFaultRecordSize) fault_record_.pop_front();
  return failed;
}

// The matchers are copied under the lock and run after it is released, so one may call back into
// the network.
bool SimulatedNetwork::intercepts(std::string_view method, std::string_view url) {
  std::vector<SimMatcher> matchers;
  {
    std::lock_guard lock(mutex_);
    if (intercept_all_) return true;
    for (const auto& route : http_routes_) matchers.push_back(route.matcher);
    for (const auto& route : ws_routes_) matchers.push_back(route.matcher);
  }
  for (const auto& matcher : matchers) {
    if (matcher(method, url)) return true;
  }
  return false;
}

client::NetworkStatus SimulatedNetwork::network_status() {
  std::lock_guard lock(mutex_);
  return {expensive_, constrained_};
}

client::TransportCapabilities SimulatedNetwork::capabilities() {
  return client::TransportCapabilities({1, 2, 3, 4, 12, 13, 14});
}

SimulatedNetwork::Conditions SimulatedNetwork::conditions() const {
  std::lock_guard lock(mutex_);
  return {offline_, stalled_};
}

std::optional<std::uint64_t> SimulatedNetwork::bandwidth() const { return locked_copy(bandwidth_); }

Duration SimulatedNetwork::latency() const { return locked_copy(latency_); }

std::uint64_t SimulatedNetwork::max_message_bytes() const { return locked_copy(max_message_bytes_); }

std::shared_ptr<client::RequestHandle> SimulatedNetwork::start_request(
    TransportRequest request, std::shared_ptr<client::TransportEventSink> sink) {
  // Drawn before a route is looked for, so a request that no route takes still counts as an
  // attempt and enters the fault record.
  const bool failed = decide(request.method, request.url);
  const std::vector<HttpRoute> routes = locked_copy(http_routes_);
  // Stays in place when the draw fails; the responder is then not called.
  std::expected<SimResponse, HttpError> answer = std::unexpected(connection_failure());
  if (!failed) {
    if (const HttpRoute* route = first_match(routes, request)) {
      answer = route->responder(request);
    } else {
      // The text reaches logs and the map's status line: a key in the query
      // or a password in the user info stays out of it.
      answer = std::unexpected(HttpError::transport("unexpected HTTP request: " + orv_url::redacted(request.url)));
    }
  }
  // shared_from_this needs a network owned by a shared_ptr, as create makes it; otherwise it
  // throws.
  return start_simulated_request(shared_from_this(), std::move(request), std::move(answer),
                                 std::move(sink));
}

std::shared_ptr<client::WebSocketHandle> SimulatedNetwork::start_websocket(
    TransportRequest request, std::shared_ptr<client::WebSocketEventSink> sink) {
  const std::vector<WsRoute> routes = locked_copy(ws_routes_);
  const WsRoute* route = first_match(routes, request);
  // With no matching route an empty responder is passed on. Unlike the HTTP case, the responder is
  // not called here, and a failed draw travels beside it as a flag.
  WsResponder responder = route ? route->responder : WsResponder();
  const bool failed = decide(request.method, request.url);
  return start_simulated_websocket(shared_from_this(), std::move(request), std::move(responder), failed,
                                   std::move(sink));
}

}  // namespace orv_part_http::simulation
