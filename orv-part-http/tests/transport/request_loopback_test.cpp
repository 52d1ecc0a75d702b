// HTTP requests of the platform transport against loopback servers.

#include <fmt/format.h>

#include <fstream>

#include "client/fake_transport.hpp"
#include "loopback_fixture.hpp"
#include "orv/http/client/client.hpp"
#include "orv/base/panic.hpp"
#include "orv/process/sha256.hpp"
#include "orv/testing/log_capture.hpp"
#include "orv/testing/temp_folder.hpp"

namespace orv_part_http::transport::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using orv_winhttp::testing::Dispatch;
using orv_winhttp::testing::ServerProcess;

// Gives the digest as the /upload route prints it in its reply. The width in {:02x} keeps leading
// zeros: a byte of 10 becomes "0a", so the 32 digest bytes always make 64 characters. finish()
// consumes the state, which takes no more bytes after it.
std::string sha256_hex(std::string_view bytes) {
  orv_process::Sha256 state;
  state.update(bytes);
  const auto digest = std::move(state).finish();
  std::string out;
  for (std::uint8_t b : digest) out += fmt::format("{:02x}", b);
  return out;
}

class RequestLoopbackTest : public LoopbackTest {
 protected:
  void SetUp() override {
    LoopbackTest::SetUp();
    // GTEST_SKIP in the base SetUp returns from that function alone, so this one has to look for
    // the skip itself. Without the check it would go on to launch a server with an interpreter
    // that is not there.
    if (IsSkipped()) return;
    start_server(server_);
    transport_ = WinHttpTransport::create(client::TransportSettings{});
  }
  std::string url(const std::string& path) const { return server_.origin() + path; }
  // A POST of `body`, sized or as a stream of unknown length.
  static client::TransportRequest post(std::string url, const std::string& body, bool sized) {
    client::TransportRequest request = get(std::move(url));
    request.method = "POST";
    if (sized) {
      // The source holds its own shared copy of the bytes, so the caller's string may go as soon
      // as post returns.
      request.body = client::BytesSource{std::make_shared<const client::Bytes>(body.begin(), body.end())};
    } else {
      // With nullopt for the length nobody can announce the size up front, so such a body goes out
      // in chunks. Each call wraps a new reader in a new slot, because a stream body can be sent
      // only once.
      request.body = client::StreamSource{
          std::nullopt, std::make_shared<client::ReaderSlot>(std::make_unique<client::MemoryReader>(body))};
    }
    return request;
  }

  // Members go in reverse order: the transport is released while the server still runs, then the
  // server stops, and only then does the base destructor wait for the sessions' threads to end.
  // With the two swapped, a live session would see its server vanish first.
  ServerProcess server_;
  std::shared_ptr<WinHttpTransport> transport_;
};

// The sizes stand around the largest chunk, 65536 bytes: nothing, one byte, exactly one full
// chunk, one byte more, and several chunks. Each is run in every dispatch mode, since the order in
// which the platform's callbacks arrive must not change what the caller sees.
TEST_F(RequestLoopbackTest, BodiesArriveWholeInEveryDispatchMode) {
  for (Dispatch mode : {Dispatch::Async, Dispatch::Inline, Dispatch::Chaos}) {
    controls().set_dispatch(mode);
    for (std::size_t size : {0u, 1u, 65536u, 65537u, 300000u}) {
      SCOPED_TRACE(fmt::format("mode {} size {}", static_cast<int>(mode), size));
      auto sink = run(*transport_, get(url(fmt::format("/bytes/{}", size))));
      EXPECT_EQ(sink->failure(), "");
      const auto head = sink->first<client::HeadEvent>();
      ASSERT_TRUE(head);
      EXPECT_EQ(head->content_length, size);
      EXPECT_EQ(head->url, url(fmt::format("/bytes/{}", size)));
      // Compared inside EXPECT_TRUE so that a mismatch does not print 300000 bytes. The pattern
      // repeats every 251 bytes, which does not divide 65536, so a lost or swapped chunk shows:
      // the byte at offset 65536 is 65536 % 251 = 25, not 0.
      EXPECT_TRUE(sink->body() == pattern(size));
      const auto metrics = sink->first<client::MetricsEvent>();
      ASSERT_TRUE(metrics);
      EXPECT_EQ(metrics->metrics.bytes_received, size);
      // A request without a body counts 0 bytes sent: the metric leaves out the request line and
      // headers.
      EXPECT_EQ(metrics->metrics.bytes_sent, 0u);
      EXPECT_EQ(metrics->metrics.protocol, "http/1.1");
      EXPECT_TRUE(metrics->metrics.time_to_head);
      EXPECT_FALSE(sink->extra_after_final());
      EXPECT_EQ(sink->count<client::EndEvent>(), 1u);
    }
  }
}

TEST_F(RequestLoopbackTest, UploadsArriveIntactSizedOrChunked) {
  const std::string big(200000, 'u');
  const orv::testing::TempFolder folder("orv-upload");
  const auto file = folder / "upload";
  // The stream is a temporary, destroyed at the end of this statement, which flushes and closes
  // the file before any request opens it. A named stream could still hold the last bytes in its
  // buffer.
  std::ofstream(file, std::ios::binary) << big;
  // Returns a maker of sources rather than a source, because every case runs once per dispatch
  // mode and a reader that was read to its end has nothing left for the next run. The text is
  // captured by value, as the maker outlives this call.
  const auto stream = [](std::string text, std::optional<std::uint64_t> length) {
    return [text, length]() -> client::BodySource {
      return client::StreamSource{length, std::make_shared<client::ReaderSlot>(
                                              std::make_unique<client::MemoryReader>(std::string_view(text)))};
    };
  };
  const auto bytes = std::make_shared<const client::Bytes>(big.begin(), big.end());
  struct Case {
    const char* name;
    std::function<client::BodySource()> body;  // a fresh source per run
    std::string expected;
    const char* framing;
  };
  // `expected` is what must reach the server, not what the source holds: a stream of ten digits
  // that declares 5 sends "01234" and stops there. Only the stream without a length is framed by
  // chunks; a missing body counts as sized with length 0.
  const Case cases[] = {
      {"no body", [] { return client::NoBodySource{}; }, "", "sized"},
      {"bytes", [&] { return client::BytesSource{bytes}; }, big, "sized"},
      {"file", [&] { return client::FileSource{file, big.size()}; }, big, "sized"},
      {"stream without length", stream(big, std::nullopt), big, "chunked"},
      {"stream declaring less than it holds", stream("0123456789", 5), "01234", "sized"},
  };
  for (Dispatch mode : {Dispatch::Async, Dispatch::Inline, Dispatch::Chaos}) {
    controls().set_dispatch(mode);
    for (const Case& c : cases) {
      SCOPED_TRACE(fmt::format("{} in mode {}", c.name, static_cast<int>(mode)));
      client::TransportRequest request = get(url("/upload"));
      request.method = "POST";
      request.body = c.body();
      auto sink = run(*transport_, std::move(request));
      ASSERT_EQ(sink->failure(), "");
      // The server describes the upload as it arrived, so this line proves length, content and
      // framing at once. For the short stream it must read length=5 with the digest of "01234".
      EXPECT_EQ(sink->body(), fmt::format("length={} sha256={} framing={}", c.expected.size(),
                                          sha256_hex(c.expected), c.framing));
      const auto events = sink->events();
      // Each report follows bytes that went out: none repeats the one before.
      std::optional<client::ProgressEvent> last_progress;
      for (const auto& e : events) {
        if (const auto* p = std::get_if<client::ProgressEvent>(&e)) {
          if (last_progress) {
            EXPECT_GT(p->sent, last_progress->sent);
          }
          last_progress = *p;
        }
      }
      if (c.expected.empty()) {
        // Without a body there is nothing to report, so not even a report of 0 bytes may come.
        EXPECT_FALSE(last_progress);
      } else {
        ASSERT_TRUE(last_progress);
        // The last report must reach the full count, or a progress display would stop short of the
        // end. It counts what went out: 5 for the stream that declares 5, though its reader holds
        // 10.
        EXPECT_EQ(last_progress->sent, c.expected.size());
      }
      const auto metrics = sink->first<client::MetricsEvent>();
      ASSERT_TRUE(metrics);
      EXPECT_EQ(metrics->metrics.bytes_sent, c.expected.size());
    }
  }
}

TEST_F(RequestLoopbackTest, AStreamEndingBeforeItsDeclaredLengthFails) {
  // Far short, and short by the last byte alone.
  for (const std::uint64_t declared : {100u, 61u}) {
    SCOPED_TRACE(declared);
    client::TransportRequest request = get(url("/upload"));
    request.method = "POST";
    request.body = client::StreamSource{
        declared, std::make_shared<client::ReaderSlot>(std::make_unique<client::MemoryReader>(std::string(60, 's')))};
    auto sink = run(*transport_, std::move(request));
    // The length was already promised to the server, so the request cannot end as a success. With
    // 61 declared and 60 held, only one byte is missing, which an inexact comparison would let
    // through.
    EXPECT_EQ(sink->failure(), "the request body ended before its declared length");
    // The 60 bytes that did exist are reported once before the failure, against the declared total
    // (100 or 61) and not against what the reader turned out to hold.
    ASSERT_EQ(sink->count<client::ProgressEvent>(), 1u);
    EXPECT_EQ(sink->first<client::ProgressEvent>()->sent, 60u);
    EXPECT_EQ(sink->first<client::ProgressEvent>()->total, declared);
  }
}

TEST_F(RequestLoopbackTest, AnUploadTheServerAnswersBeforeTakingItFailsInsteadOfWaiting) {
  // 8 << 20 is 8388608 bytes, 128 pieces of 64 KiB, so the server can answer while most of the
  // body has still to go out.
  const std::string body(8 << 20, 'x');
  for (const bool sized : {true, false}) {
    SCOPED_TRACE(sized ? "sized" : "chunked");
    client::TransportRequest request = post(url("/refuse-upload"), body, sized);
    // The request ends either way: as a lost connection when the server
    // hung up on the body, with its refusal when the body still got out.
    auto sink = run(*transport_, std::move(request));
    const auto head = sink->first<client::HeadEvent>();
    // `head` is empty when the connection was lost before an answer, so it is tested before its
    // status is read. That the request does not hang is checked in run, which expects a final
    // event within 20 s.
    EXPECT_TRUE(sink->failure() == "connection failed" || (head && head->status == 413)) << sink->failure();
  }
}

TEST_F(RequestLoopbackTest, AnUploadAnsweredBeforeItIsTakenDeliversTheAnswer) {
  const std::string body(8 << 20, 'x');
  // An answer too large to wait whole beside the upload (over the 64 KiB
  // the connection holds for a read) must reach the caller as well.
  const std::pair<std::string, std::string> answers[] = {{"/answer-early", "sign in"},
                                                         {"/answer-early/300000", pattern(300000)}};
  for (const auto& [path, answer] : answers) {
    for (const bool sized : {true, false}) {
      SCOPED_TRACE(fmt::format("{} {}", path, sized ? "sized" : "chunked"));
      client::TransportRequest request = post(url(path), body, sized);
      // A 401 before the body is taken is an answer to follow up, not a lost connection.
      auto sink = run(*transport_, std::move(request));
      // The unsent rest of the upload must not turn the answer into an error: the request ends
      // normally with status 401 and the whole answer body, for both ways of framing the upload.
      EXPECT_EQ(sink->failure(), "");
      const auto head = sink->first<client::HeadEvent>();
      ASSERT_TRUE(head);
      EXPECT_EQ(head->status, 401);
      EXPECT_TRUE(sink->body() == answer) << sink->body().size() << " bytes";
    }
  }
}

// A sink that records every event and faults once, on the first event the
// case names; the caller's fault must not end the process or the request.
template <class Kind>
bool is(const TransportEvent& event) {
  // Each instance is a plain function, so is<client::HeadEvent> converts to the function pointer
  // that PanickingSink stores and can stand directly in a table of cases.
  return std::holds_alternative<Kind>(event);
}

// Keeps a full log although it faults, so a test can still wait for the final event and read the
// body afterwards. `panicked_` is a plain bool without a lock, which relies on the transport
// handing events over one at a time.
class PanickingSink final : public client::TransportEventSink, public EventLog<TransportEvent, is_final_event> {
 public:
  using Test = bool (*)(const TransportEvent&);
  explicit PanickingSink(Test panic_on) : panic_on_(panic_on) {}
  void on_event(TransportEvent event) override {
    // Decided before the event is moved into the log, since a moved-from event can no longer be
    // asked for its contents.
    const bool panic = !panicked_ && panic_on_(event);
    // Recorded before the panic: a fault on the final event would otherwise lose that event, and
    // wait_final would run into its time limit. It also keeps the chunk that caused the fault in
    // the body.
    record(std::move(event));
    if (panic) {
      // Set first because nothing after the panic runs. Otherwise the sink would fault again on
      // each further event of that kind.
      panicked_ = true;
      orv::panic("boom");
    }
  }

 private:
  Test panic_on_;
  bool panicked_ = false;
};

// A body stream that faults on its first read.
class PanickingReader final : public client::Reader {
 public:
  std::expected<std::size_t, client::ReadError> read(std::span<std::uint8_t>) override { orv::panic("boom"); }
};

TEST_F(RequestLoopbackTest, CallerCodeThatPanicsIsContainedAndTheRequestGoesOn) {
  struct Case {
    const char* name;
    PanickingSink::Test panic_on;
    bool panicking_body;
    const char* failure;  // "" when the request ends
    const char* contained;
  };
  // In the fourth case two faults meet: the body stream panics, and the sink then panics on the
  // failure that results. In the last the sink waits for an EndEvent that a failed request never
  // delivers, so the body's panic is the only one and its own log line is expected.
  const Case cases[] = {
      {"sink panics on upload progress", is<client::ProgressEvent>, false, "",
       "a request event sink panicked and was contained: boom"},
      {"sink panics on the head", is<client::HeadEvent>, false, "",
       "a request event sink panicked and was contained: boom"},
      {"sink panics on a chunk", is<client::ChunkEvent>, false, "",
       "a request event sink panicked and was contained: boom"},
      {"sink panics on the failure", is<client::FailedEvent>, true, "the request body stream failed",
       "a request event sink panicked and was contained: boom"},
      {"body stream panics", is<client::EndEvent>, true, "the request body stream failed",
       "a request body stream panicked and was contained: boom"},
  };
  for (Dispatch mode : {Dispatch::Async, Dispatch::Inline}) {
    controls().set_dispatch(mode);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // A new capture for each case, so that the same message logged by an earlier case cannot
      // satisfy the check at the end.
      orv::testing::LogCapture capture;
      client::TransportRequest request = post(url("/upload"), "payload", true);
      if (c.panicking_body) {
        // Declares 7 bytes, the length of "payload", but the first read panics, so none of them is
        // ever supplied.
        request.body = client::StreamSource{7, std::make_shared<client::ReaderSlot>(std::make_unique<PanickingReader>())};
      }
      auto sink = std::make_shared<PanickingSink>(c.panic_on);
      auto handle = transport_->start_request(std::move(request), sink);
      handle->grant(std::numeric_limits<std::uint32_t>::max());
      ASSERT_TRUE(sink->wait_final()) << "no final event within 20 s";
      const auto failed = sink->first<client::FailedEvent>();
      EXPECT_EQ(failed ? failed->error.message() : "", c.failure);
      // An empty `failure` means that the request must succeed in spite of the panic. The reply is
      // then put together from every recorded chunk, including the one the sink faulted on, and
      // must show that all 7 bytes were uploaded.
      if (!*c.failure) {
        std::string body;
        for (const auto& e : sink->events()) {
          if (const auto* chunk = std::get_if<client::ChunkEvent>(&e)) body.append(chunk->bytes.begin(), chunk->bytes.end());
        }
        EXPECT_THAT(body, HasSubstr("length=7 sha256=" + sha256_hex("payload")));
      }
      EXPECT_FALSE(sink->extra_after_final());
      // wait_for_log returns the messages it last saw even when the line never came, so the
      // assertion here is what decides, and it prints those messages on failure.
      EXPECT_THAT(wait_for_log(capture, "orv_part_http::transport", c.contained), ::testing::Contains(std::string(c.contained)));
    }
  }
}

TEST_F(RequestLoopbackTest, TheSessionAsksForHttp2AndAtLeastOneConnection) {
  client::TransportSettings settings;
  // A limit of 0 would allow no connection at all; the transport raises it to 1, as the record of
  // what the platform was given shows below.
  settings.max_connections_per_host = 0;
  auto transport = WinHttpTransport::create(settings);
  EXPECT_EQ(run(*transport, get(url("/bytes/1")))->failure(), "");
  EXPECT_THAT(controls().take_sent(), HasSubstr("http2=1 max_connections=1"));
}

TEST_F(RequestLoopbackTest, AStreamBodyIsSentOnlyOnce) {
  client::TransportRequest request = get(url("/upload"));
  request.method = "PUT";
  request.body = client::StreamSource{
      std::nullopt, std::make_shared<client::ReaderSlot>(std::make_unique<client::MemoryReader>("once"))};
  // The request is passed by copy, but a copy shares the one ReaderSlot through its pointer. The
  // first run takes the reader out of it, so the second finds it spent and fails with a clear
  // message instead of sending an empty body.
  EXPECT_EQ(run(*transport_, request)->failure(), "");
  EXPECT_EQ(run(*transport_, request)->failure(), "the request body stream was already sent");
}

TEST_F(RequestLoopbackTest, ABodyCutShortOfItsLengthFails) {
  // The two messages tell how much was known. With one usable length the transport can count, so 4
  // bytes of a declared 10 are named. With chunks or a listed length there is no total to name,
  // and the failure is a plain lost connection.
  const struct {
    const char* path;
    const char* failure;
  } cases[] = {
      {"/short", "the connection closed after 4 of 10 body bytes"},
      // Nothing decodes content here, so the declared length holds for gzip too.
      {"/short-gzip", "the connection closed after 4 of 10 body bytes"},
      {"/chunked-short", "connection failed"},
      // The chunks, not the length beside them, frame the body.
      {"/chunked-short-with-length", "connection failed"},
      // A length the reader cannot check the body against ("10, 10").
      {"/short-listed", "connection failed"},
      // A chunk size past 64 bits.
      {"/framed/chunk-size-overflowing", "connection failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto sink = run(*transport_, get(url(c.path)));
    EXPECT_EQ(sink->failure(), c.failure);
    // A truncated body must never look complete: a caller that sees an EndEvent may keep what it
    // has as the whole answer.
    EXPECT_EQ(sink->count<client::EndEvent>(), 0u);
  }
}

// Lengths that differ or cannot be read leave the end of the body
// unknowable; chunks frame a body whatever length stands beside them.
TEST_F(RequestLoopbackTest, RepliesAreFramedByTheirChunksOrByOneLength) {
  // Rows with a failure expect an empty body, because no byte may be delivered when its framing is
  // in doubt. Lengths that repeat the same number agree with each other, so those replies are read
  // normally.
  const struct {
    const char* path;
    const char* failure;
    const char* body;
  } cases[] = {
      {"/framed/lengths-differ", "winhttp error 12152", ""},
      {"/framed/lengths-differ-listed", "winhttp error 12152", ""},
      {"/short-twice", "winhttp error 12152", ""},
      {"/framed/length-unreadable", "winhttp error 12152", ""},
      {"/framed/length-overflowing", "winhttp error 12152", ""},
      {"/framed/length-unreadable-listed", "winhttp error 12152", ""},
      {"/framed/space-before-colon", "winhttp error 12152", ""},
      {"/framed/space-before-colon-chunked", "winhttp error 12152", ""},
      // Any other field reads the same with or without the space.
      {"/framed/space-before-colon-other", "", "ok"},
      {"/framed/folded-length", "winhttp error 12152", ""},
      {"/framed/folded-coding", "winhttp error 12152", ""},
      {"/framed/interim", "", "ok"},
      {"/framed/chunk-extensions", "", "0123456789"},
      {"/framed/lengths-repeated", "", "abcd"},
      {"/framed/lengths-repeated-listed", "", "abcd"},
      // A 204 carries no body, so its lengths frame nothing.
      {"/framed/no-content-lengths-differ", "", ""},
      {"/framed/chunked-lengths-differ", "", "0123456789"},
      {"/framed/chunked-with-shorter-length", "", "0123456789"},
      {"/framed/chunked-with-longer-length", "", "0123456789"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto sink = run(*transport_, get(url(c.path)));
    EXPECT_EQ(sink->failure(), c.failure);
    EXPECT_EQ(sink->body(), c.body);
    // A refused reply must fail before its head is handed over, or the caller could act on the
    // status of an answer that cannot be read. An accepted one gives exactly one head, also when
    // an interim answer came before it.
    EXPECT_EQ(sink->count<client::HeadEvent>(), *c.failure ? 0u : 1u);
  }
  // The length beside chunks is no length of the body.
  const auto chunked = run(*transport_, get(url("/framed/chunked-with-longer-length")))->first<client::HeadEvent>();
  ASSERT_TRUE(chunked);
  // Passing the field on as content_length would have callers expect more bytes than the chunks
  // bring, so it is left empty here. For a sized reply the same member holds the number.
  EXPECT_EQ(chunked->content_length, std::nullopt);
  const auto interim = run(*transport_, get(url("/framed/interim")))->first<client::HeadEvent>();
  ASSERT_TRUE(interim);
  EXPECT_EQ(interim->status, 200);
  // ElementsAre allows no further field, so anything an interim head carried would fail the test
  // if it were merged into the final one.
  EXPECT_THAT(interim->headers, ::testing::ElementsAre(client::Header{"Content-Length", "2"}));
}

// A status line with more than one space before its code still has that code.
TEST_F(RequestLoopbackTest, AStatusCodeAfterSeveralSpacesIsReadAsSent) {
  auto spaced = run(*transport_, get(url("/framed/spaced-status")));
  EXPECT_EQ(spaced->failure(), "");
  const auto spaced_head = spaced->first<client::HeadEvent>();
  ASSERT_TRUE(spaced_head);
  EXPECT_EQ(spaced_head->status, 203);
  EXPECT_EQ(spaced->body(), "ok");
  // An interim answer stays interim: the final head answers the request.
  auto interim = run(*transport_, get(url("/framed/spaced-interim")));
  EXPECT_EQ(interim->failure(), "");
  const auto interim_head = interim->first<client::HeadEvent>();
  ASSERT_TRUE(interim_head);
  EXPECT_EQ(interim_head->status, 200);
  EXPECT_THAT(interim_head->headers,
              ::testing::ElementsAre(client::Header{"X-Final", "f"}, client::Header{"Content-Length", "2"}));
  EXPECT_EQ(interim->body(), "ok");
}

TEST_F(RequestLoopbackTest, FoldedHeaderLinesReachTheHeadAsOneValue) {
  auto sink = run(*transport_, get(url("/framed/folded")));
  EXPECT_EQ(sink->failure(), "");
  EXPECT_EQ(sink->body(), "ok");
  const auto head = sink->first<client::HeadEvent>();
  ASSERT_TRUE(head);
  // Exactly three fields, in the order sent. The text "three: 3" has to stay within the first
  // value: a reader that took each line by itself would make a field named "three" of it.
  EXPECT_THAT(head->headers,
              ::testing::ElementsAre(client::Header{"X-Folded", "one two three: 3"}, client::Header{"X-Plain", "p"},
                                     client::Header{"Content-Length", "2"}));
}

TEST_F(RequestLoopbackTest, ResponsesWithoutBodyEndWithoutChunks) {
  client::TransportRequest head = get(url("/bytes/100"));
  head.method = "HEAD";
  const struct {
    client::TransportRequest request;
    std::uint16_t status;
  } cases[] = {{head, 200}, {get(url("/status/204")), 204}, {get(url("/status/304")), 304}, {get(url("/redirect")), 302}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    auto sink = run(*transport_, c.request);
    EXPECT_EQ(sink->failure(), "");
    const auto answer = sink->first<client::HeadEvent>();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status);
    // run grants credit for every chunk, so a count of 0 means that none was produced, not that
    // one is being held back. An empty chunk would count as well and fail here.
    EXPECT_EQ(sink->count<client::ChunkEvent>(), 0u);
  }
  // The transport follows no redirect itself.
  const auto redirect = run(*transport_, get(url("/redirect")))->first<client::HeadEvent>();
  ASSERT_TRUE(redirect);
  // The address is passed on as the server wrote it, relative and unresolved; resolving it is left
  // to the exchange above the transport.
  EXPECT_THAT(redirect->headers,
              ::testing::Contains(client::Header{"Location", "/bytes/5"}));
}

TEST_F(RequestLoopbackTest, CreditsPaceTheChunks) {
  auto sink = std::make_shared<RecordingSink>();
  auto handle = transport_->start_request(get(url("/bytes/300000")), sink);
  // No credit has been granted yet: the head needs none, only chunks do.
  ASSERT_TRUE(sink->wait_head());
  // That something does not happen cannot be waited for, so the test gives a stray chunk 100 ms to
  // show up before it counts.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(sink->count<client::ChunkEvent>(), 0u);
  handle->grant(1);
  ASSERT_TRUE(sink->wait_chunks(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(sink->count<client::ChunkEvent>(), 1u);
  // At 65536 bytes at most, four chunks hold 262144, so 300000 bytes need five or more. One credit
  // can therefore not finish the body, and the pause after the first chunk is a real one.
  EXPECT_LE(sink->first<client::ChunkEvent>()->bytes.size(), 65536u);
  // Two full grants add up to 2 x 4294967295 = 8589934590, past what 32 bits hold. The credit
  // count has to bear that without leaving the request short of credit.
  handle->grant(std::numeric_limits<std::uint32_t>::max());
  handle->grant(std::numeric_limits<std::uint32_t>::max());
  ASSERT_TRUE(sink->wait_final());
  EXPECT_TRUE(sink->body() == pattern(300000));
}

TEST_F(RequestLoopbackTest, CancelDeliversCancelledOnceAndNothingAfterTheEnd) {
  auto sink = std::make_shared<RecordingSink>();
  auto handle = transport_->start_request(get(url("/bytes/300000")), sink);
  handle->cancel();
  ASSERT_TRUE(sink->wait_final());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // The failure is the only event: no head may come through once the cancel has been called, and
  // no metrics or second ending may follow it.
  EXPECT_EQ(sink->events().size(), 1u);
  EXPECT_EQ(sink->failure(), "request cancelled");

  auto ended = std::make_shared<RecordingSink>();
  auto finished = transport_->start_request(get(url("/bytes/10")), ended);
  finished->grant(10);
  ASSERT_TRUE(ended->wait_final());
  // Too late to have an effect: the request has already ended, and a cancel must neither change
  // that result nor add another final event.
  finished->cancel();
  EXPECT_EQ(ended->failure(), "");
  EXPECT_FALSE(ended->extra_after_final());
}

using GatedSink = FirstEventGate<client::TransportEventSink, TransportEvent, is_final_event>;

TEST_F(RequestLoopbackTest, ACancelWhileAnEventIsOnItsWayEndsAfterThatEvent) {
  for (const Dispatch mode : {Dispatch::Async, Dispatch::Chaos}) {
    controls().set_dispatch(mode);
    auto sink = std::make_shared<GatedSink>();
    auto handle = transport_->start_request(get(url("/bytes/300000")), sink);
    handle->grant(std::numeric_limits<std::uint32_t>::max());
    // The gate stops the delivering thread inside on_event, before the head is recorded. The
    // cancel below thus meets an event that has left the transport but has not yet reached the
    // log.
    ASSERT_TRUE(sink->wait_until_stopped()) << "a platform thread hands the head over";
    handle->cancel();  // on this thread, while the head is on its way
    sink->release();
    ASSERT_TRUE(sink->wait_final());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto events = sink->events();
    // Exactly the head and then the failure. Credit for every chunk was granted and 300000 bytes
    // were on offer, yet no chunk may slip in between once the cancel was made.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<client::HeadEvent>(events[0]));
    const auto failed = sink->first<client::FailedEvent>();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->error.message(), "request cancelled");
    EXPECT_FALSE(sink->extra_after_final()) << "nothing follows the final event";
  }
}

TEST_F(RequestLoopbackTest, RequestsFromManyThreadsCancelledAtAnyPointEachEndOnce) {
  controls().set_dispatch(Dispatch::Chaos);
  constexpr int kThreads = 3;
  constexpr int kRequests = 4;
  // All 12 slots exist before the threads start, and each thread writes only its own: thread 2
  // uses 8 to 11. So no lock is needed, and no growth of the vector can invalidate the reference
  // taken in the loop.
  std::vector<std::shared_ptr<RecordingSink>> sinks(kThreads * kRequests);
  std::vector<std::jthread> callers;
  for (int t = 0; t < kThreads; ++t) {
    callers.emplace_back([&, t] {
      for (int i = 0; i < kRequests; ++i) {
        auto& sink = sinks[t * kRequests + i];
        sink = std::make_shared<RecordingSink>();
        auto handle = transport_->start_request(get(url("/bytes/60000")), sink);
        handle->grant(std::numeric_limits<std::uint32_t>::max());
        // Requests 0 and 2 of each thread are cancelled, the first at once and the other after 600
        // microseconds, so that the cancels fall at different stages.
        if (i % 2 == 0) {
          std::this_thread::sleep_for(std::chrono::microseconds(300 * i));
          handle->cancel();
        }
      }
    });
  }
  // Destroying the jthreads joins them. Only after that may this thread read the slots they
  // filled.
  callers.clear();
  for (std::size_t n = 0; n < sinks.size(); ++n) {
    ASSERT_TRUE(sinks[n]->wait_final()) << "request " << n;
    const std::string failure = sinks[n]->failure();
    // The remainder gives back the request's place within its thread: n = 5 is request 1 of thread
    // 1, which was not cancelled. Its handle was dropped right after the grant, so this also shows
    // that letting a handle go does not cancel the request.
    if (n % kRequests % 2 == 1) {
      EXPECT_EQ(failure, "") << "request " << n;
      EXPECT_TRUE(sinks[n]->body() == pattern(60000)) << "request " << n;
    } else {
      // The cancel races with the end of the transfer, so either result is right; any other
      // failure is not.
      EXPECT_TRUE(failure == "" || failure == "request cancelled") << failure;
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  for (std::size_t n = 0; n < sinks.size(); ++n) EXPECT_FALSE(sinks[n]->extra_after_final()) << "request " << n;
}

TEST_F(RequestLoopbackTest, TheCallersFramingHeadersNeverReachThePlatform) {
  client::TransportRequest request = get(url("/headers"));
  // The transport frames the body itself, so a length or coding from the caller would contradict
  // what is really sent. The odd capitals check that the names are matched without regard to case.
  request.headers = {{"content-LENGTH", "99"}, {"Transfer-Encoding", "gzip"}, {"X-Test", "1"}};
  // 30 days are 2592000000 ms, more than a signed 32-bit int holds. The value must be capped at
  // 2147483647, as all four time-outs show below, and not wrap to a negative number.
  request.timeout = std::chrono::hours(24 * 30);
  auto sink = run(*transport_, std::move(request));
  EXPECT_EQ(sink->failure(), "");
  EXPECT_THAT(sink->body(), HasSubstr("x-test: 1"));
  EXPECT_THAT(sink->body(), Not(HasSubstr("transfer-encoding")));
  EXPECT_THAT(sink->body(), Not(HasSubstr("content-length")));
  const std::string sent = controls().take_sent();
  EXPECT_THAT(sent, HasSubstr("timeouts=2147483647,2147483647,2147483647,2147483647"));
  EXPECT_THAT(sent, HasSubstr("redirect_policy=0 disabled=1 client_cert=0"));
  // X-Test stands directly behind "headers=", so the two framing fields were dropped before the
  // platform was called and not merely lost on the way to the server.
  EXPECT_THAT(sent, HasSubstr("headers=X-Test: 1|"));
}

TEST_F(RequestLoopbackTest, AHeaderWithAnEmptyValueIsSent) {
  client::TransportRequest request = get(url("/headers"));
  // libcurl reads a line "Name:" without a value as an order to leave that field out, so an empty
  // value needs its other form, "Name;". Accept is tried too because libcurl has a default of its
  // own for it.
  request.headers = {{"X-Empty", ""}, {"Accept", ""}, {"X-Test", "1"}};
  auto sink = run(*transport_, std::move(request));
  EXPECT_EQ(sink->failure(), "");
  EXPECT_THAT(sink->body(), HasSubstr("x-empty: \n"));
  EXPECT_THAT(sink->body(), HasSubstr("accept: \n"));
  EXPECT_THAT(sink->body(), HasSubstr("x-test: 1\n"));
}

TEST_F(RequestLoopbackTest, RequestsCarryTheClientsAgentUnlessTheyNameTheirOwn) {
  auto plain = run(*transport_, get(url("/headers")));
  EXPECT_EQ(plain->failure(), "");
  EXPECT_THAT(plain->body(), HasSubstr("user-agent: orv-part-http\n"));

  client::TransportRequest request = get(url("/headers"));
  request.headers = {{"User-Agent", "their own"}};
  auto own = run(*transport_, std::move(request));
  EXPECT_EQ(own->failure(), "");
  EXPECT_THAT(own->body(), HasSubstr("user-agent: their own\n"));
  EXPECT_THAT(own->body(), Not(HasSubstr("orv-part-http")));
}

TEST_F(RequestLoopbackTest, AnAcceptHeaderGoesOutOnlyWhenTheRequestNamesOne) {
  auto plain = run(*transport_, get(url("/headers")));
  EXPECT_EQ(plain->failure(), "");
  EXPECT_THAT(plain->body(), Not(HasSubstr("\naccept:")));

  client::TransportRequest request = get(url("/headers"));
  request.headers = {{"Accept", "application/json"}};
  auto own = run(*transport_, std::move(request));
  EXPECT_EQ(own->failure(), "");
  const std::string& body = own->body();
  EXPECT_THAT(body, HasSubstr("\naccept: application/json\n"));
  // The first and the last match are the same one, so the field went out once and the caller's
  // value did not merely join a default.
  EXPECT_EQ(body.find("\naccept:"), body.rfind("\naccept:")) << body;
}

TEST_F(RequestLoopbackTest, ABodilessRequestCarriesNoHeaderItsCallerDidNotSet) {
  for (const char* method : {"POST", "DELETE", "OPTIONS"}) {
    SCOPED_TRACE(method);
    client::TransportRequest request = get(url("/headers"));
    request.method = method;
    request.headers = {{"X-Test", "1"}};
    auto sink = run(*transport_, std::move(request));
    EXPECT_EQ(sink->failure(), "");
    EXPECT_THAT(sink->body(), HasSubstr("x-test: 1"));
    // For a POST libcurl would supply a form content type by itself, which would misdescribe a
    // request that has no body.
    EXPECT_THAT(sink->body(), Not(HasSubstr("content-type")));
  }
  client::TransportRequest typed = get(url("/headers"));
  typed.method = "POST";
  typed.headers = {{"Content-Type", "text/plain"}};
  auto sink = run(*transport_, std::move(typed));
  EXPECT_THAT(sink->body(), HasSubstr("content-type: text/plain\n"));
}

TEST_F(RequestLoopbackTest, EveryMethodGoesOutAsItselfWithOrWithoutABody) {
  for (const char* method : {"GET", "POST", "PUT", "DELETE", "PROPFIND"}) {
    // The empty case is still a BytesSource, one of zero bytes, and not a NoBodySource. The method
    // has to survive both: libcurl picks a method by how the body is set up unless it is given
    // one.
    for (const std::string body : {"", "ab"}) {
      SCOPED_TRACE(fmt::format("{} with {} body bytes", method, body.size()));
      client::TransportRequest request = post(url("/headers"), body, true);
      request.method = method;
      auto sink = run(*transport_, std::move(request));
      EXPECT_EQ(sink->failure(), "");
      EXPECT_TRUE(sink->body().starts_with(std::string(method) + "\n")) << sink->body();
      if (!body.empty()) {
        EXPECT_THAT(sink->body(), HasSubstr("content-length: 2\n"));
      }
    }
  }
}

TEST_F(RequestLoopbackTest, AFailedSecurityOptionFailsTheRequestBeforeSending) {
  for (const char* call : {"WinHttpSetOption#88", "WinHttpSetOption#63"}) {
    SCOPED_TRACE(call);
    controls().arm_failure(call, ERROR_WINHTTP_INTERNAL_ERROR);
    auto sink = run(*transport_, get(url("/bytes/1")));
    EXPECT_EQ(sink->failure(), "winhttp error 12004");
    // An empty record shows that nothing was handed to the platform for sending after the option
    // failed. take_sent also clears the record, so the second case starts from nothing.
    EXPECT_EQ(controls().take_sent(), "");
  }
}

TEST_F(RequestLoopbackTest, PlatformFailuresMapToTheirErrors) {
  const struct {
    const char* call;
    DWORD code;
    const char* failure;
  } cases[] = {
      {"WinHttpConnect", ERROR_WINHTTP_NAME_NOT_RESOLVED, "host name resolution failed"},
      {"WinHttpSendRequest", ERROR_WINHTTP_TIMEOUT, "request timed out"},
      {"WinHttpReadData", ERROR_WINHTTP_CONNECTION_ERROR, "connection failed"},
      {"WinHttpQueryHeaders", ERROR_WINHTTP_SECURE_FAILURE, "TLS failure: winhttp secure failure 12175"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    controls().arm_failure(c.call, c.code);
    // 70000 bytes are more than one chunk holds, so the transfer passes through each armed call:
    // connect, send, reading the head and reading the body.
    EXPECT_EQ(run(*transport_, get(url("/bytes/70000")))->failure(), c.failure);
  }
  // Without the protocol answer the metrics carry none.
  controls().arm_failure("WinHttpQueryOption#134", ERROR_INVALID_PARAMETER);
  const auto metrics = run(*transport_, get(url("/bytes/3")))->first<client::MetricsEvent>();
  ASSERT_TRUE(metrics);
  EXPECT_EQ(metrics->metrics.protocol, std::nullopt);
}

TEST_F(RequestLoopbackTest, ASessionThatCouldNotOpenFailsEveryRequest) {
  // The last: no thread for the session's engine.
  for (const char* call : {"WinHttpOpen", "WinHttpSetStatusCallback", "curl_multi_init", "pthread_create"}) {
    SCOPED_TRACE(call);
    controls().arm_failure(call, ERROR_NOT_ENOUGH_MEMORY);
    auto transport = WinHttpTransport::create(client::TransportSettings{});
    // Creation itself reports no error; the transport keeps it and gives it to each request. Two
    // are made because a failure told only to the first would leave the second waiting. 8 is
    // ERROR_NOT_ENOUGH_MEMORY.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(run(*transport, get(url("/bytes/1")))->failure(), "winhttp error 8");
  }
}

TEST_F(RequestLoopbackTest, ATransferTheEngineCannotSetUpFailsInsteadOfGoingOutShort) {
  // The header list, the address and the method: a request without any of
  // them would be another request.
  for (const char* call : {"curl_easy_init", "curl_slist_append", "curl_easy_setopt#10002", "curl_easy_setopt#10036",
                           "curl_multi_add_handle"}) {
    SCOPED_TRACE(call);
    controls().arm_failure(call, ERROR_NOT_ENOUGH_MEMORY);
    client::TransportRequest request = post(url("/headers"), "abc", true);
    request.method = "PUT";
    // Together with the PUT and the three body bytes this gives each armed step something to lose,
    // which a request sent in spite of the failure would go without.
    request.headers.push_back({"X-Note", "kept"});
    EXPECT_EQ(run(*transport_, std::move(request))->failure(), "winhttp error 8");
  }
  // The session goes on as before.
  EXPECT_EQ(run(*transport_, get(url("/bytes/3")))->failure(), "");
}

TEST_F(RequestLoopbackTest, ThePlatformKeepsNoCopyOfWhatWasSentUnlessATestRecordsIt) {
  client::TransportRequest request = get(url("/bytes/1"));
  request.headers.push_back({"Authorization", "Bearer secret-token"});
  controls().record_sent(false);
  EXPECT_EQ(run(*transport_, request)->failure(), "");
  // Recording is switched on again before the record is read, so an empty answer means that
  // nothing was kept in the meantime and not just that reading was disabled.
  controls().record_sent(true);
  EXPECT_EQ(controls().take_sent(), "");

  EXPECT_EQ(run(*transport_, request)->failure(), "");
  EXPECT_THAT(controls().take_sent(), HasSubstr("Authorization: Bearer secret-token"));
}

TEST_F(RequestLoopbackTest, AnOversizedHeadIsRefused) {
  auto sink = run(*transport_, get(url("/huge-head")));
  // Only the start of the message is fixed: that the head is refused matters here, not with which
  // code.
  EXPECT_THAT(sink->failure(), ::testing::StartsWith("winhttp error "));
  EXPECT_EQ(sink->count<client::HeadEvent>(), 0u);
  // Trailer fields are held to the same bound.
  auto trailers = run(*transport_, get(url("/endless-trailers")));
  EXPECT_THAT(trailers->failure(), ::testing::StartsWith("winhttp error "));
}

TEST_F(RequestLoopbackTest, RepliesWithoutAStatusLineAreInvalidResponsesNotBadAddresses) {
  for (const char* path : {"/no-status-line", "/bad-version"}) {
    SCOPED_TRACE(path);
    auto sink = run(*transport_, get(url(path)));
    // libcurl reports such replies with the same code as an address whose scheme it does not
    // support. The transport has to tell the two apart, so that a broken server is not blamed on
    // the caller's URL.
    EXPECT_EQ(sink->failure(), "winhttp error 12152");
    EXPECT_EQ(sink->count<client::HeadEvent>(), 0u);
  }
}

// The time-out holds for each wait on the server, so one that falls silent
// in the middle of a body ends the request too.
TEST_F(RequestLoopbackTest, AServerThatSaysNothingTimesOut) {
  const struct {
    const char* path;
    const char* body;
  } cases[] = {{"/stall", ""}, {"/stall-body", "abcd"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    client::TransportRequest request = get(url(c.path));
    request.timeout = std::chrono::milliseconds(300);
    auto sink = run(*transport_, std::move(request));
    EXPECT_EQ(sink->failure(), "request timed out");
    // What arrived before the silence is still delivered: "/stall-body" hands over its four bytes
    // and then fails, so a caller may hold part of a body when the time-out comes.
    EXPECT_EQ(sink->body(), c.body);
  }
}

TEST_F(RequestLoopbackTest, ARefusedPortFailsToConnect) {
  // Stays in scope until the request has ended; given back earlier, the port could go to another
  // program that listens on it.
  const orv::testing::ReservedLoopbackPort refused;
  auto sink = run(*transport_, get(fmt::format("http://127.0.0.1:{}/", orv_winhttp::testing::port_of(refused))));
  EXPECT_EQ(sink->failure(), "connection failed");
}

TEST_F(RequestLoopbackTest, TheExchangeFollowsRedirectsItself) {
  // The client is built over the fixture's own transport, which reports the 302 as it stands. The
  // second request must therefore come from the client's exchange.
  auto http = client_over(transport_);
  auto future = http.send(client::HttpRequest::get(url("/redirect")));
  auto response = client::testing::wait_for(future);
  ASSERT_TRUE(response.has_value()) << response.error().message();
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(client::testing::body_text(*response), pattern(5));
  // The URL is that of the last request, not of the one the caller made, so that relative links in
  // the body resolve correctly.
  EXPECT_EQ(response->url, url("/bytes/5"));
  const std::string sent = controls().take_sent();
  EXPECT_THAT(sent, HasSubstr("GET " + url("/redirect") + " "));
  // The space after the URL ends the match, so that "/bytes/5" cannot be satisfied by a longer
  // path such as "/bytes/50".
  EXPECT_THAT(sent, HasSubstr("GET " + url("/bytes/5") + " "));
  EXPECT_THAT(sent, Not(HasSubstr("redirect_policy=1")));
}

}  // namespace
}  // namespace orv_part_http::transport::testing
