#pragma once
// The platform transport against loopback servers: a sink that records
// events, waits that time out instead of hanging, certificates made for the
// run, and a check after every test that the transport never misused the
// platform's interface.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "loopback.hpp"
#include "module_controls.hpp"
#include "test_pki.hpp"
#include "transport/winhttp_transport.hpp"

namespace orv_part_http::transport::testing {

using client::TransportEvent;

class RecordingSink final : public client::TransportEventSink {
 public:
  void on_event(TransportEvent event) override {
    std::lock_guard lock(mutex_);
    if (final_seen_) extra_after_final_ = true;
    if (std::holds_alternative<client::EndEvent>(event) || std::holds_alternative<client::FailedEvent>(event)) {
      final_seen_ = true;
    }
    events_.push_back(std::move(event));
    changed_.notify_all();
  }

  // Waits for End or Failed; false after 20 seconds.
  bool wait_final() { return wait([&] { return final_seen_; }); }
  bool wait_head() {
    return wait([&] {
      for (const auto& e : events_) {
        if (std::holds_alternative<client::HeadEvent>(e) || std::holds_alternative<client::FailedEvent>(e)) {
          return true;
        }
      }
      return false;
    });
  }
  bool wait_chunks(std::size_t count) { return wait([&] { return count_locked<client::ChunkEvent>() >= count; }); }

  template <typename Event>
  std::size_t count() {
    std::lock_guard lock(mutex_);
    return count_locked<Event>();
  }
  template <typename Event>
  std::optional<Event> first() {
    std::lock_guard lock(mutex_);
    for (const auto& e : events_) {
      if (const auto* found = std::get_if<Event>(&e)) return *found;
    }
    return std::nullopt;
  }
  std::vector<TransportEvent> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::string body() {
    std::lock_guard lock(mutex_);
    std::string out;
    for (const auto& e : events_) {
      if (const auto* chunk = std::get_if<client::ChunkEvent>(&e)) out.append(chunk->bytes.begin(), chunk->bytes.end());
    }
    return out;
  }
  // The error's message, or "" when the request ended.
  std::string failure() {
    auto failed = first<client::FailedEvent>();
    return failed ? failed->error.message() : "";
  }
  bool extra_after_final() {
    std::lock_guard lock(mutex_);
    return extra_after_final_;
  }

 private:
  template <typename Predicate>
  bool wait(Predicate done) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), done);
  }
  template <typename Event>
  std::size_t count_locked() const {
    std::size_t n = 0;
    for (const auto& e : events_) n += std::holds_alternative<Event>(e);
    return n;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<TransportEvent> events_;
  bool final_seen_ = false;
  bool extra_after_final_ = false;
};

// The bytes the loopback server sends for /bytes/N.
inline std::string pattern(std::size_t n) {
  std::string out(n, '\0');
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<char>(i % 251);
  return out;
}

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
