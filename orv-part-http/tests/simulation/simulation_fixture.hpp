/*
 * Turns HTTP and WebSocket events into text that tests can compare with plain string lists. An
 * event reaches a recorder's on_event, goes through the matching describe overload, and is stored
 * with the clock's reading under one mutex. The fixture owns the clock and the network driven by
 * it, and hands out recorders that refer to that same clock. Tests add routes first, start
 * requests, then advance the clock and read the recorded lines.
 */
#pragma once
// A simulated network on a manual clock, and sinks that write down what
// they receive as short lines ("Head 200 3", "Chunk abc", "End", ...)
// together with the clock's time.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "orv/http/simulation/manual_clock.hpp"
#include "orv/http/simulation/network.hpp"

namespace orv_part_http::simulation::testing {

using namespace std::chrono_literals;

inline Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

inline std::string describe(const client::TransportEvent& event) {
  struct Visitor {
    std::string operator()(const client::HeadEvent& e) const {
      // A missing content length prints as 0, so "Head 200 0" can't tell an unknown length from an
      // empty body.
      return fmt::format("Head {} {}", e.status, e.content_length.value_or(0));
    }
    std::string operator()(const client::ChunkEvent& e) const {
      return "Chunk " + std::string(e.bytes.begin(), e.bytes.end());
    }
    std::string operator()(const client::ProgressEvent& e) const {
      return fmt::format("Progress {}/{}", e.sent, e.total.value_or(0));
    }
    std::string operator()(const client::Question&) const { return "Question"; }
    std::string operator()(const client::MetricsEvent&) const { return "Metrics"; }
    std::string operator()(const client::EndEvent&) const { return "End"; }
    std::string operator()(const client::FailedEvent& e) const { return "Failed " + e.error.message(); }
  };
  // std::visit needs an overload for every alternative, so a new event kind stops the build until
  // it gets a line here.
  return std::visit(Visitor{}, event);
}

inline std::string describe(const client::WsMessage& message) {
  if (auto* text = std::get_if<client::WsText>(&message)) return "Text " + text->text;
  if (auto* binary = std::get_if<client::WsBinary>(&message)) {
    return "Binary " + std::string(binary->bytes.begin(), binary->bytes.end());
  }
  // Neither text nor binary is left to be a close; std::get throws should the variant hold
  // anything else.
  const auto& close = std::get<client::WsClose>(message);
  return fmt::format("Close {} {}", close.code, close.reason);
}

inline std::string describe(const client::WebSocketEvent& event) {
  struct Visitor {
    std::string operator()(const client::WsOpen& e) const { return "Open " + e.protocol.value_or("-"); }
    std::string operator()(const client::WsMessageEvent& e) const { return describe(e.message); }
    // "Closed" marks the final event, while a received close message prints "Close 1000 x"; tests
    // that count finals by prefix rely on the difference.
    std::string operator()(const client::WsClosed& e) const { return fmt::format("Closed {} {}", e.code, e.reason); }
    std::string operator()(const client::WsError& e) const { return "Error " + e.error.message(); }
  };
  return std::visit(Visitor{}, event);
}

// Lines and times grow together under the mutex, so equal indexes belong to one event. The getters
// lock separately and return copies: an event arriving between two calls can leave times longer
// than lines.
template <typename Event, typename Base>
class Recorder : public Base {
 public:
  explicit Recorder(ManualClock& clock) : clock_(clock) {}
  void on_event(Event event) override {
    std::lock_guard lock(mutex_);
    lines_.push_back(describe(event));
    times_.push_back(clock_.now());
  }
  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  std::vector<client::Duration> times() {
    std::lock_guard lock(mutex_);
    return times_;
  }

 private:
  // Not owned: the clock must outlive the recorder's last event.
  ManualClock& clock_;
  std::mutex mutex_;
  std::vector<std::string> lines_;
  std::vector<client::Duration> times_;
};

using RequestRecorder = Recorder<client::TransportEvent, client::TransportEventSink>;
using SocketRecorder = Recorder<client::WebSocketEvent, client::WebSocketEventSink>;

inline TransportRequest transport_request(std::string url, std::string method = "GET",
                                          client::Duration timeout = std::chrono::seconds(30)) {
  TransportRequest request;
  request.method = std::move(method);
  request.url = std::move(url);
  request.timeout = timeout;
  return request;
}

class SimulationTest : public ::testing::Test {
 protected:
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  // Declared after the clock because members initialise in order and create needs it.
  std::shared_ptr<SimulatedNetwork> network = SimulatedNetwork::create(clock);

  static TransportRequest request(std::string url, std::string method = "GET",
                                  client::Duration timeout = std::chrono::seconds(30)) {
    return transport_request(std::move(url), std::move(method), timeout);
  }

  std::shared_ptr<RequestRecorder> recorder() { return std::make_shared<RequestRecorder>(*clock); }
  std::shared_ptr<SocketRecorder> socket_recorder() { return std::make_shared<SocketRecorder>(*clock); }

  void respond(std::string url, SimResponse response) {
    // The response is captured by value, so repeated requests to the URL get the same answer.
    network->add_route(match_url(std::move(url)), [response](const TransportRequest&) { return response; });
  }
};

}  // namespace orv_part_http::simulation::testing
