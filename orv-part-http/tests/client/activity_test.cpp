/*
 * Checks how HTTP and WebSocket activity is counted and shown. A tracker, or a transport wrapped
 * around a fake one, writes into the fixture's log while the test plays the network by pushing
 * events through the fake's handle or saved sink. The outcome is then read from a snapshot, either
 * as the newest record or as the totals of the log. The process-wide log counts the same
 * operations and is shared between tests, so it is compared before and after instead of against
 * fixed totals.
 */
#include <gtest/gtest.h>

#include <memory>

#include "fake_transport.hpp"
#include "orv/http/client/activity.hpp"
#include "orv/http/client/simulation_slot.hpp"
#include "orv/testing/fresh_process.hpp"

namespace orv_part_http::client {
namespace {

using testing::FakeTransport;

// Drops each event: these tests read results from the log, so the receiving end needs no state.
class NullSink final : public TransportEventSink {
 public:
  void on_event(TransportEvent) override {}
};

class NullWebSocketSink final : public WebSocketEventSink {
 public:
  void on_event(WebSocketEvent) override {}
};

// A WebSocket transport whose sends always succeed.
class FakeSocketTransport final : public FakeTransport {
 public:
  // Completions run inside the call with an empty, successful result, so a test can check them on
  // the next line without waiting.
  class Handle final : public WebSocketHandle {
   public:
    void send(WsMessage, SendCompletion completion) override { completion({}); }
    void ping(SendCompletion completion) override { completion({}); }
    void close(std::uint16_t, std::string) override {}
    void grant(std::uint32_t) override {}
  };
  // The sink handed over by the wrapper, not the test's own, so events pushed here pass through
  // the counting first. Each new socket overwrites it, and only the newest one can be driven.
  std::shared_ptr<WebSocketEventSink> sink;
  std::shared_ptr<WebSocketHandle> start_websocket(TransportRequest,
                                                   std::shared_ptr<WebSocketEventSink> s) override {
    sink = std::move(s);
    return std::make_shared<Handle>();
  }
};

// The method is POST even when no body is given, in which case the request carries NoBodySource.
TransportRequest request_to(std::string url, BodySource body = NoBodySource{}) {
  TransportRequest request;
  request.method = "POST";
  request.url = std::move(url);
  request.body = std::move(body);
  return request;
}

// A body of exactly n bytes; only its length matters to the counters. The parentheses in Bytes(n,
// 'x') select n copies of one byte.
BodySource bytes_of(std::size_t n) { return BytesSource{std::make_shared<const Bytes>(n, 'x')}; }

class ActivityTest : public ::testing::Test {
 protected:
  std::shared_ptr<ActivityLog> log = std::make_shared<ActivityLog>();
  std::shared_ptr<FakeTransport> inner = std::make_shared<FakeTransport>();

  // Reads whichever log the fixture holds now, so a test that replaces log sees the counts of the
  // new one.
  ActivityCounters counters() const { return log->snapshot().counters; }
  // Records run from oldest to newest, so the last is the latest started. At least one operation
  // must have begun, since back() on an empty vector is undefined.
  ActivityRecordView last_record() const { return log->snapshot().records.back(); }
};

TEST_F(ActivityTest, TheRingKeepsTheNewest256AndCountsAll) {
  // The returned tracker is dropped at once, yet all 257 stay in flight below: letting go of a
  // tracker must not count as finishing.
  for (int i = 0; i < 257; ++i) ActivityTracker::begin(log, "GET", "https://a.example/", false);
  const auto snapshot = log->snapshot();
  // The 257th record pushes out the first, while the totals still include it, so they cannot be a
  // sum over the records kept.
  ASSERT_EQ(snapshot.records.size(), 256u);
  EXPECT_EQ(snapshot.counters.started, 257u);
  EXPECT_EQ(snapshot.counters.in_flight, 257u);
  for (std::size_t i = 1; i < snapshot.records.size(); ++i) {
    EXPECT_EQ(snapshot.records[i].id, snapshot.records[i - 1].id + 1);  // ids count up by one
  }
}

TEST_F(ActivityTest, TheFirstFinishWins) {
  auto tracker = ActivityTracker::begin(log, "GET", "https://a.example/", false);
  // A text marks a failure and std::nullopt a success. The second call must change neither the
  // outcome nor the totals, or one operation would be counted as both failed and succeeded.
  tracker->finish("request timed out");
  tracker->finish(std::nullopt);
  tracker->add_bytes(10, 10);  // late bytes are not counted
  const ActivityRecordView record = tracker->record()->view();
  EXPECT_TRUE(record.finished);
  EXPECT_EQ(record.outcome, "request timed out");
  EXPECT_EQ(record.counters.failed, 1u);
  EXPECT_EQ(record.counters.in_flight, 0u);
  EXPECT_EQ(record.counters.bytes_sent, 0u);
  EXPECT_EQ(counters().failed, 1u);
  EXPECT_EQ(counters().succeeded, 0u);
  EXPECT_EQ(counters().in_flight, 0u);
}

TEST_F(ActivityTest, CancelledRequestsCountAsFailedWithOutcomeCancelled) {
  auto transport = ActivityTransport::wrap(inner, log, false);
  // Other tests in this process add to the same log, so only the difference is meaningful. The
  // wrapped transport has to count here as well as in its own log.
  const auto process_before = process_activity_log()->snapshot().counters;
  auto handle = transport->start_request(request_to("https://a.example/"), std::make_shared<NullSink>());
  handle->cancel();  // the fake then reports Failed(Cancelled)
  EXPECT_EQ(last_record().outcome, "cancelled");
  EXPECT_EQ(counters().failed, 1u);
  const auto process_after = process_activity_log()->snapshot().counters;
  EXPECT_EQ(process_after.started, process_before.started + 1);
  EXPECT_EQ(process_after.failed, process_before.failed + 1);
}

// Progress events carry a running total, so 600 then 1000 means 1000 bytes sent, not 1600. A
// transport without progress shows 0 until the response head arrives, which is when the whole
// 1000-byte body is counted.
TEST_F(ActivityTest, UploadIsCountedByProgressOrAtTheHead) {
  struct Case {
    const char* name;
    bool reports_progress;
    std::vector<std::uint64_t> progress;
    std::uint64_t sent_after_progress;
  };
  const Case cases[] = {
      {"progress", true, {600, 1000}, 1000},
      {"no progress", false, {}, 0},
  };
  for (const Case& c : cases) {
    // A fresh log and fake for each row let the totals be compared with fixed numbers.
    log = std::make_shared<ActivityLog>();
    inner = std::make_shared<FakeTransport>();
    inner->caps.set(TransportCapabilities::kUploadProgress, c.reports_progress);
    auto transport = ActivityTransport::wrap(inner, log, false);
    transport->start_request(request_to("https://a.example/up", bytes_of(1000)),
                             std::make_shared<NullSink>());
    // The fake's own handle plays the server side; the handle returned to the caller is not needed
    // here.
    auto handle = inner->last_call()->handle;
    for (std::uint64_t sent : c.progress) handle->event(ProgressEvent{1000, sent});
    EXPECT_EQ(last_record().counters.bytes_sent, c.sent_after_progress) << c.name;
    handle->head(200);
    handle->grant(4);
    handle->chunk("12345");
    handle->end();
    const ActivityRecordView record = last_record();
    // In the progress row the head must not add the body a second time, which would give 2000.
    EXPECT_EQ(record.counters.bytes_sent, 1000u) << c.name;
    EXPECT_EQ(record.counters.bytes_received, 5u) << c.name;
    EXPECT_EQ(record.counters.succeeded, 1u) << c.name;
    EXPECT_FALSE(record.outcome) << c.name;
    EXPECT_EQ(counters().bytes_sent, 1000u) << c.name;
  }
}

TEST_F(ActivityTest, SimulatedBytesAreCountedApartToo) {
  inner->caps.set(TransportCapabilities::kUploadProgress, false);
  // The last argument marks the traffic as simulated. Those bytes go into counters of their own
  // and also into the ordinary ones, as the process-wide bytes_received shows at the end.
  auto transport = ActivityTransport::wrap(inner, log, true);
  const auto process_before = process_activity_log()->snapshot().counters;
  transport->start_request(request_to("https://sim.example/", bytes_of(3)), std::make_shared<NullSink>());
  auto handle = inner->last_call()->handle;
  handle->head(200);
  handle->grant(1);
  handle->chunk("ab");
  // The response has not ended: byte counts are already visible while the exchange runs.
  const ActivityCounters record = last_record().counters;
  EXPECT_EQ(record.simulated_bytes_sent, 3u);
  EXPECT_EQ(record.simulated_bytes_received, 2u);
  EXPECT_EQ(counters().simulated_bytes_received, 2u);
  const auto process_after = process_activity_log()->snapshot().counters;
  EXPECT_EQ(process_after.simulated_bytes_sent - process_before.simulated_bytes_sent, 3u);
  EXPECT_EQ(process_after.bytes_received - process_before.bytes_received, 2u);
}

TEST_F(ActivityTest, WebSocketsAreRecordedAndClosingCountsAsSuccess) {
  auto sockets = std::make_shared<FakeSocketTransport>();
  auto transport = ActivityTransport::wrap(sockets, log, false);
  auto handle = transport->start_websocket(request_to("wss://a.example/live"),
                                           std::make_shared<NullWebSocketSink>());
  std::vector<bool> completions;
  // Captures completions by reference, which works because the fake calls it before send returns.
  auto completion = [&](std::expected<void, HttpError> r) { completions.push_back(r.has_value()); };
  handle->send(WsText{"hello"}, completion);
  handle->send(WsClose{1000, "bye"}, completion);
  sockets->sink->on_event(WsMessageEvent{WsBinary{Bytes(7, 0)}});
  EXPECT_EQ(completions, (std::vector<bool>{true, true}));
  EXPECT_EQ(last_record().counters.bytes_sent, 5u);  // the Close message adds nothing
  EXPECT_EQ(last_record().counters.bytes_received, 7u);

  // After a local close, the error that follows is the expected end and counts as success. Without
  // the close, a WsError becomes the outcome of the record, as the test of outcomes below relies
  // on.
  handle->close(1000, "done");
  sockets->sink->on_event(WsError{HttpError::transport("the WebSocket is closed")});
  EXPECT_FALSE(last_record().outcome);
  EXPECT_EQ(counters().succeeded, 1u);
  EXPECT_EQ(counters().failed, 0u);
}

TEST_F(ActivityTest, RecordsShownWithoutUserInformationQueryValuesOrFragment) {
  // The first row shows all the rules: user information goes, host and port stay, the value of
  // token is masked, flag has no value and stays, and the fragment is replaced whole. The last two
  // rows show that masking also works on text that is not a valid URL.
  const std::pair<std::string, std::string> cases[] = {
      {"https://user:pw@a.example:8443/p/q?token=s3cret&flag#frag", "https://a.example:8443/p/q?token=***&flag#***"},
      {"https://a.example/cb#access_token=s3cret", "https://a.example/cb#***"},
      {"https://a.example/tiles/1/2/3.pbf", "https://a.example/tiles/1/2/3.pbf"},
      {"not a url?key=secret", "not a url?key=***"},
      {"https://user:pw@exa mple.com/", "https://exa mple.com/"},
  };
  for (const auto& [url, shown] : cases) {
    ActivityTracker::begin(log, "GET", url, false);
    EXPECT_EQ(last_record().url, shown);
  }
}

// A transport refuses an address it cannot send with BadUrl and the whole
// URL text, so the outcome shown with a record hides the same secrets as
// its URL; other outcomes are shown as they are.
TEST_F(ActivityTest, OutcomesShownWithoutTheSecretsOfTheUrlTheyName) {
  // The IPv6 row has colons inside the brackets and before the port; both must come through whole
  // while the query value is masked.
  const std::pair<HttpError, std::string> cases[] = {
      {HttpError::bad_url("https://user:pw@a.example/p?token=s3cret#frag"), "bad url: https://a.example/p?token=***#***"},
      {HttpError::bad_url("http://[::1]:8080/?key=k"), "bad url: http://[::1]:8080/?key=***"},
      {HttpError::timed_out(), "request timed out"},
      {HttpError::transport("the request body stream was already sent"), "the request body stream was already sent"},
  };
  // This fake takes plain requests too, so one wrapped transport lets each error be sent down both
  // paths, as a failed request and as a WebSocket error.
  auto sockets = std::make_shared<FakeSocketTransport>();
  auto transport = ActivityTransport::wrap(sockets, log, false);
  for (const auto& [error, shown] : cases) {
    SCOPED_TRACE(shown);
    transport->start_request(request_to("https://a.example/"), std::make_shared<NullSink>());
    sockets->last_call()->handle->fail(error);
    EXPECT_EQ(last_record().outcome, shown);

    transport->start_websocket(request_to("wss://a.example/"), std::make_shared<NullWebSocketSink>());
    sockets->sink->on_event(WsError{error});
    EXPECT_EQ(last_record().outcome, shown);
  }
}

// Transport threads may still finish operations, and exchanges still start,
// while exit destroys static objects; a weak reference tells whether the
// process-wide object went.
TEST(ProcessWideActivity, OutlivesTheDestructionOfStaticObjectsAtExit) {
  struct Case {
    const char* name;
    // Returns the object as shared_ptr<const void>, so that objects of different types fit in one
    // table.
    std::shared_ptr<const void> (*object)();
  };
  static const Case cases[] = {
      {"process activity log", []() -> std::shared_ptr<const void> { return process_activity_log(); }},
      {"default simulation slot", []() -> std::shared_ptr<const void> { return default_simulation_slot(); }},
  };
  // Both are allocated and never freed, because the second callback still uses them after static
  // objects are gone. Being static, they can also be reached from that callback, which captures
  // nothing.
  static auto* const watched = new std::weak_ptr<const void>;
  static auto* const tracker = new std::shared_ptr<ActivityTracker>;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orv::testing::check_after_static_destruction(
        [&] {
          *watched = c.object();
          *tracker = ActivityTracker::begin(nullptr, "GET", "https://a.example/", false);
        },
        [] {
          // The result tells the failures apart: 1 means the object was destroyed, 2 that the late
          // finish was not counted. Expecting exactly one success relies on nothing else having
          // succeeded in that process.
          if (watched->expired()) return 1;
          (*tracker)->finish(std::nullopt);
          return process_activity_log()->snapshot().counters.succeeded == 1 ? 0 : 2;
        });
  }
}

}  // namespace
}  // namespace orv_part_http::client
