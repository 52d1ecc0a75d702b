#pragma once
// The platform transport against loopback servers: a sink that records
// events, waits that time out instead of hanging, certificates made for the
// run, and checks after every test that the transport never misused the
// platform's interface and that the test left no session or connection
// behind.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "loopback.hpp"
#include "module_controls.hpp"
#include "orv/http/client/client.hpp"
#include "orv/http/client/simulation_slot.hpp"
#include "orv/testing/eventually.hpp"
#include "simulation/thread_gate.hpp"
#include "test_pki.hpp"
#include "transport/winhttp_transport.hpp"

namespace orv_part_http::transport::testing {

using client::TransportEvent;

// Events in arrival order, with bounded waits (20 s) for a condition on them.
template <typename Event, bool (*IsFinal)(const Event&)>
class EventLog {
 public:
  void record(Event event) {
    std::lock_guard lock(mutex_);
    if (final_seen_) extra_after_final_ = true;
    final_seen_ = final_seen_ || IsFinal(event);
    events_.push_back(std::move(event));
    changed_.notify_all();
  }

  // False when `done(events)` did not hold within `limit`.
  template <typename Predicate>
  bool wait(Predicate done, std::chrono::seconds limit = std::chrono::seconds(20)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return done(events_); });
  }
  bool wait_final(std::chrono::seconds limit = std::chrono::seconds(20)) {
    return wait([](const std::vector<Event>& events) { return !events.empty() && std::ranges::any_of(events, IsFinal); },
                limit);
  }
  template <typename Kind>
  bool wait_count(std::size_t n) {
    return wait([&](const std::vector<Event>& events) { return count_in<Kind>(events) >= n; });
  }

  std::vector<Event> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  template <typename Kind>
  std::size_t count() {
    std::lock_guard lock(mutex_);
    return count_in<Kind>(events_);
  }
  template <typename Kind>
  std::optional<Kind> first() {
    std::lock_guard lock(mutex_);
    for (const auto& e : events_) {
      if (const auto* found = std::get_if<Kind>(&e)) return *found;
    }
    return std::nullopt;
  }
  bool extra_after_final() {
    std::lock_guard lock(mutex_);
    return extra_after_final_;
  }

 private:
  template <typename Kind>
  static std::size_t count_in(const std::vector<Event>& events) {
    return static_cast<std::size_t>(std::ranges::count_if(events, [](const Event& e) { return std::holds_alternative<Kind>(e); }));
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Event> events_;
  bool final_seen_ = false;
  bool extra_after_final_ = false;
};

// Waits (bounded, 10 s) until `capture` holds `line` under `target`: a fault
// in the caller's code is logged on the worker thread just after the event
// that the test waits for was recorded.
template <typename Capture>
std::vector<std::string> wait_for_log(const Capture& capture, std::string_view target, const std::string& line) {
  std::vector<std::string> messages;
  orv::testing::eventually([&] {
    messages = capture.messages(target);
    return std::ranges::find(messages, line) != messages.end();
  });
  return messages;
}

inline bool is_final_event(const TransportEvent& e) {
  return std::holds_alternative<client::EndEvent>(e) || std::holds_alternative<client::FailedEvent>(e);
}

// A sink of `Sink`'s events that holds the first one a platform thread hands
// over until the test lets it go, then records it as every event.
template <typename Sink, typename Event, bool (*IsFinal)(const Event&)>
class FirstEventGate final : public Sink, public EventLog<Event, IsFinal>, public simulation::testing::ThreadGate {
 public:
  void on_event(Event event) override {
    if (!passed_.exchange(true)) pass();
    this->record(std::move(event));
  }

 private:
  std::atomic<bool> passed_{false};
};

class RecordingSink final : public client::TransportEventSink, public EventLog<TransportEvent, is_final_event> {
 public:
  void on_event(TransportEvent event) override { record(std::move(event)); }

  bool wait_head() { return wait_count<client::HeadEvent>(1) || wait_final(); }
  bool wait_chunks(std::size_t count) { return wait_count<client::ChunkEvent>(count); }

  std::string body() {
    std::string out;
    for (const auto& e : events()) {
      if (const auto* chunk = std::get_if<client::ChunkEvent>(&e)) out.append(chunk->bytes.begin(), chunk->bytes.end());
    }
    return out;
  }
  // The error's message, or "" when the request ended.
  std::string failure() {
    auto failed = first<client::FailedEvent>();
    return failed ? failed->error.message() : "";
  }
};

// The bytes the loopback server sends for /bytes/N.
inline std::string pattern(std::size_t n) {
  std::string out(n, '\0');
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<char>(i % 251);
  return out;
}

// A server with the run's certificate `certificate`, reached as `host`,
// and how the connection ends: "" when it opens. Requests and WebSocket
// connections go through the same table.
struct PeerCheck {
  const char* certificate;
  const char* host;
  const char* failure;
};
inline constexpr PeerCheck kPeerChecks[] = {
    {"server", "127.0.0.1", ""},
    {"wildcard", "a.example.test", ""},
    {"wildcard", "A.Example.TEST", ""},
    {"wildcard", "a.b.example.test", "TLS failure: winhttp secure failure 12038"},
    {"wildcard", "example.test", "TLS failure: winhttp secure failure 12038"},
    {"partial-wildcard", "www.example.test", "TLS failure: winhttp secure failure 12038"},
    {"name-in-cn", "a.example.test", "TLS failure: winhttp secure failure 12038"},
    {"address-as-name", "127.0.0.1", "TLS failure: winhttp secure failure 12038"},
    {"wrong-name", "127.0.0.1", "TLS failure: winhttp secure failure 12038"},
    {"client-usage", "a.example.test", "TLS failure: winhttp secure failure 12175"},
    {"signing-usage", "a.example.test", "TLS failure: winhttp secure failure 12175"},
    {"self-signed", "127.0.0.1", "TLS failure: winhttp secure failure 12045"},
    {"expired", "127.0.0.1", "TLS failure: winhttp secure failure 12037"},
    {"not-yet-valid", "127.0.0.1", "TLS failure: winhttp secure failure 12037"},
    {"unknown-ca", "127.0.0.1", "TLS failure: winhttp secure failure 12045"},
};

class LoopbackTest : public ::testing::Test {
 protected:
  // One set of certificates per test program: the module trusts its
  // authority for the rest of the process.
  static void SetUpTestSuite() {
    static orv_winhttp::testing::TestPki pki;
    static const bool trusted = (controls().trust_authority(pki.authority_pem()), true);
    (void)trusted;
    pki_ = &pki;
  }

  void SetUp() override {
    if (!std::filesystem::exists(orv_winhttp::testing::kPython)) {
      GTEST_SKIP() << "no " << orv_winhttp::testing::kPython << " (scripts/setup installs it)";
    }
    controls().take_misuse();
    controls().take_sent();
  }
  void TearDown() override {
    controls().clear_failures();
    controls().set_dispatch(orv_winhttp::testing::Dispatch::Async);
    EXPECT_EQ(controls().take_misuse(), "") << "the transport misused the platform interface";
  }

  // After the test fixture's own members are gone (a transport among them):
  // every session the test opened has ended and every WebSocket connection's
  // thread with it, their TLS connections closed, so that nothing is still
  // being freed while the program ends and tears OpenSSL down.
  ~LoopbackTest() override {
    constexpr auto kLimit = std::chrono::seconds(20);
    EXPECT_EQ(controls().wait_engine_threads(0, kLimit), 0) << "a session outlived the test";
    EXPECT_EQ(controls().wait_connection_threads(0, kLimit), 0) << "a WebSocket connection outlived the test";
  }

  static orv_winhttp::testing::ModuleControls& controls() { return orv_winhttp::testing::ModuleControls::get(); }

  // Starts the HTTP server (TLS with the named certificate when given).
  void start_server(orv_winhttp::testing::ServerProcess& server, const std::string& certificate = "",
                    bool require_client_certificate = false) {
    std::vector<std::string> argv = {orv_winhttp::testing::kPython,
                                     (orv_winhttp::testing::server_scripts() / "http_server.py").string()};
    if (!certificate.empty()) {
      argv.insert(argv.end(), {"--cert", pki_->path(certificate + ".pem"), "--key", pki_->path(certificate + ".key")});
      if (require_client_certificate) argv.insert(argv.end(), {"--client-ca", pki_->path("ca.pem")});
    }
    ASSERT_TRUE(server.start(argv)) << "the loopback HTTP server did not start";
  }

  // Runs one request to its final event, with credit for every chunk.
  std::shared_ptr<RecordingSink> run(client::Transport& transport, client::TransportRequest request) {
    auto sink = std::make_shared<RecordingSink>();
    auto handle = transport.start_request(std::move(request), sink);
    handle->grant(std::numeric_limits<std::uint32_t>::max());
    EXPECT_TRUE(sink->wait_final()) << "no final event within 20 s";
    return sink;
  }

  // A client whose every request goes to `transport`: the client's own
  // exchange (redirects among it) runs over the platform transport.
  static client::HttpClient client_over(std::shared_ptr<client::Transport> transport) {
    auto slot = std::make_shared<client::SimulationSlot>();
    slot->set_transport_factory(std::make_shared<const client::TransportFactory>(
        [transport](const client::TransportSettings&) { return transport; }));
    client::ClientConfig config;
    config.simulation_slot = slot;
    return client::HttpClient::from_config(std::move(config));
  }

  static client::TransportRequest get(std::string url) {
    client::TransportRequest request;
    request.method = "GET";
    request.url = std::move(url);
    request.timeout = std::chrono::seconds(10);
    return request;
  }

  static inline orv_winhttp::testing::TestPki* pki_ = nullptr;
};

}  // namespace orv_part_http::transport::testing
