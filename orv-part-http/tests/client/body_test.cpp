/*
 * Plays responses through a fake transport and checks what reaches the caller: the whole body, an
 * error or a cancellation. The usual order is to set the transport, build the client, send, take
 * the handle of the last call, feed it a head, chunks and an end, and then wait on the future. The
 * later tests work one level down: they start an Exchange directly, take it out of the head
 * outcome and install their own sink, which receives the chunks queued until then. Tables that
 * need a fresh call per row replace the fixture's shared transport before they build the client.
 */
#include <gtest/gtest.h>

#include <thread>

#include "client/body_collector.hpp"
#include "fake_transport.hpp"
#include "orv/http/client/client.hpp"
#include "orv/testing/eventually.hpp"
#include "simulation/thread_gate.hpp"

namespace orv_part_http::client {
namespace {

using testing::FakeCall;
using testing::FakeTransport;
using testing::body_text;
using testing::wait_for;

class BodyTest : public testing::FakeTransportTest {
 protected:
  // The handle comes back with the result so that a test can also ask whether the transfer was
  // cancelled.
  struct Answered {
    ResponseResult result;
    std::shared_ptr<testing::FakeHandle> handle;
  };

  // A GET under a byte limit, answered with a head that declares `declared`
  // bytes, then `chunks`, then the end.
  Answered get_answered(std::uint64_t byte_limit, std::optional<std::uint64_t> declared,
                        const std::vector<std::string>& chunks) {
    // A new transport for each call, set before client() is called, so that last_call() below can
    // only mean this request.
    transport = std::make_shared<FakeTransport>();
    ClientConfig config;
    config.byte_limit_large = byte_limit;
    auto http = client(std::move(config));
    auto future = http.send(HttpRequest::get("https://a.example/big"));
    auto handle = transport->last_call()->handle;
    // The whole script is played even if the client gives up part way. With 11 bytes declared
    // under a limit of 10, for example, the end still follows a head that was already refused.
    handle->head(200, {}, "https://a.example/big", declared);
    for (const auto& chunk : chunks) handle->chunk(chunk);
    handle->end();
    return {wait_for(future), std::move(handle)};
  }
};

TEST_F(BodyTest, CreditsAreToppedUpToFourWhenTwoOrFewerRemain) {
  auto c = client();
  auto future = c.send(HttpRequest::get("https://a.example/body"));
  auto handle = transport->last_call()->handle;
  handle->head(200, {}, "https://a.example/body");
  // Each credit allows one chunk, and the head brings the first four.
  EXPECT_EQ(handle->grants(), std::vector<std::uint32_t>{4});
  handle->chunk("a");
  EXPECT_EQ(handle->grants(), std::vector<std::uint32_t>{4});  // 3 outstanding
  handle->chunk("b");
  // After b two credits remain, so two more are granted to get back to four.
  EXPECT_EQ(handle->grants(), (std::vector<std::uint32_t>{4, 2}));
  // Six chunks exceed the first four credits, so this body depends on the top-ups.
  for (std::string_view piece : {"c", "d", "e", "f"}) handle->chunk(piece);
  handle->end();
  auto result = wait_for(future);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(body_text(*result), "abcdef");
}

TEST_F(BodyTest, AFailureAfterChunksReachesTheCallerNotAPartialBody) {
  auto c = client();
  auto future = c.send(HttpRequest::get("https://a.example/body"));
  auto handle = transport->last_call()->handle;
  handle->head(200, {}, "https://a.example/body");
  // These chunks have already been accepted when the failure comes. The result must be the error
  // alone, or a caller could take 123 for the complete body.
  for (std::string_view piece : {"1", "2", "3"}) handle->chunk(piece);
  handle->fail(HttpError::connect_failed());
  auto result = wait_for(future);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message(), "connection failed");
}

TEST_F(BodyTest, EmptyBodyEndsAtOnce) {
  // The responder answers while the request is being started, so the head and the end can arrive
  // before the test holds the future.
  transport->responder = [](FakeCall& call) {
    call.handle->head(204, {}, call.request.url, 0);
    call.handle->end();
  };
  auto future = client().send(HttpRequest::get("https://a.example/none"));
  auto result = wait_for(future);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->status, 204);
  EXPECT_TRUE(result->body.empty());
}

TEST_F(BodyTest, BodiesBeyondTheByteLimitFailWithTooLarge) {
  struct Case {
    const char* name;
    std::optional<std::uint64_t> declared;
    std::vector<std::string> chunks;
    bool fits;
  };
  // The limit is 10 and is inclusive. A declared 11 fails at the head without any chunk. Two
  // chunks of 5 reach 10 and the X makes 11. A declared 4 does not excuse what follows: 4, 8, then
  // 12 bytes, counted as they arrive.
  const Case cases[] = {
      {"declared too long", 11, {}, false},
      {"chunks run past the limit", std::nullopt, {"12345", "67890", "X"}, false},
      {"declared short, sent long", 4, {"1234", "5678", "9ABC"}, false},
      {"exactly at the limit", 10, {"12345", "67890"}, true},
  };
  for (const Case& c : cases) {
    auto [result, handle] = get_answered(10, c.declared, c.chunks);
    if (c.fits) {
      ASSERT_TRUE(result.has_value()) << c.name;
      EXPECT_EQ(result->body.size(), 10u);
      continue;
    }
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_EQ(result.error().message(), "response exceeds 10 bytes") << c.name;
    // Reporting the error is not enough; the transfer must be stopped too, or the rest would keep
    // coming.
    EXPECT_TRUE(handle->cancelled()) << c.name;
  }
}

TEST_F(BodyTest, ADeclaredLengthWithoutABodyIsNotHeldAgainstTheLimit) {
  struct Case {
    const char* name;
    Method method;
    std::uint16_t status;
  };
  // These answers name the length of a resource they do not carry.
  const Case cases[] = {
      {"HEAD", Method::Head, 200},
      {"not modified", Method::Get, 304},
      {"no content", Method::Get, 204},
  };
  for (const Case& c : cases) {
    transport = std::make_shared<FakeTransport>();
    ClientConfig config;
    config.byte_limit_large = 10;
    auto http = client(std::move(config));
    HttpRequest request = HttpRequest::get("https://a.example/big");
    request.method = c.method;
    auto future = http.send(std::move(request));
    auto handle = transport->last_call()->handle;
    // The declared length is 1,000,000 against a limit of 10. The method or the status has to be
    // consulted before the limit, since the length alone would refuse all three answers.
    handle->head(c.status, {{"Content-Length", "1000000"}}, "https://a.example/big", 1'000'000);
    handle->end();
    auto result = wait_for(future);
    // The streamed message is evaluated only when the assertion fails, so error() is not called on
    // a successful result.
    ASSERT_TRUE(result.has_value()) << c.name << ": " << result.error().message();
    EXPECT_EQ(result->status, c.status) << c.name;
    EXPECT_TRUE(result->body.empty()) << c.name;
    EXPECT_EQ(result->body.capacity(), 0u) << c.name << ": room kept for a body that never came";
    EXPECT_FALSE(handle->cancelled()) << c.name;
  }
}

TEST_F(BodyTest, AKnownLengthIsAllocatedOnceUpToSixteenMebibytes) {
  struct Case {
    const char* name;
    std::uint64_t declared;
    std::vector<std::string> chunks;
    std::size_t capacity;
  };
  // In the first row the capacity is exactly the declared 100, which shows one reservation up
  // front; growing along with chunks of 30, 30 and 40 would be free to end elsewhere. In the
  // second, 100 MiB is within the 200 MiB limit, but no more than 16 MiB is reserved on the
  // strength of a declaration, here for a single byte that arrives.
  const Case cases[] = {
      {"100 bytes in three chunks", 100, {std::string(30, 'a'), std::string(30, 'b'), std::string(40, 'c')}, 100},
      {"100 MiB", 100u << 20, {"x"}, 16u << 20},
  };
  for (const Case& c : cases) {
    const ResponseResult result = get_answered(200u << 20, c.declared, c.chunks).result;
    ASSERT_TRUE(result.has_value()) << c.name << ": " << result.error().message();
    EXPECT_EQ(result->body.capacity(), c.capacity) << c.name;
  }
}

TEST_F(BodyTest, DroppingTheFutureWhileStreamingCancelsTheTransfer) {
  // Declared outside the block so that the handle can still be asked after the client and the
  // future are gone. Locals are destroyed in reverse order, so the future goes first, while its
  // client is still alive.
  std::shared_ptr<testing::FakeHandle> handle;
  {
    auto c = client();
    auto future = c.send(HttpRequest::get("https://a.example/body"));
    handle = transport->last_call()->handle;
    handle->head(200, {}, "https://a.example/body");
    handle->chunk("first");
  }
  EXPECT_TRUE(handle->cancelled());
  EXPECT_TRUE(handle->finished());
}

// Turns down the first chunk by returning false. Whatever it is given is written down, so an event
// sent after the refusal would show up in seen.
class RefusingSink final : public BodySink {
 public:
  std::vector<std::string> seen;
  bool on_event(BodyEvent event) override {
    if (auto* chunk = std::get_if<BodyChunk>(&event)) {
      seen.emplace_back(chunk->bytes.begin(), chunk->bytes.end());
      return false;
    }
    seen.emplace_back("final");
    return true;
  }
};

TEST_F(BodyTest, ASinkThatRefusesAChunkCancelsTheExchange) {
  auto c = client();
  std::shared_ptr<Exchange> exchange;
  std::optional<HttpError> head_error;
  auto started = Exchange::start(c.inner(), HttpRequest::get("https://a.example/body"),
                                 [&](HeadOutcome outcome) {
                                   if (outcome) {
                                     // Taking the exchange out of the outcome is what keeps it
                                     // running; a head whose exchange is not taken cancels it, as
                                     // the next test shows.
                                     exchange = outcome->exchange.take();
                                   } else {
                                     head_error = outcome.error();
                                   }
                                 });
  auto handle = transport->last_call()->handle;
  handle->head(200, {}, "https://a.example/body");
  ASSERT_TRUE(exchange);
  // No sink exists yet, so both chunks wait in the exchange.
  handle->chunk("one");
  handle->chunk("two");
  auto sink = std::make_shared<RefusingSink>();
  // Installing the sink delivers the queued chunks within this call. The first is refused, so
  // neither "two" nor a final event may follow.
  exchange->install_sink(sink);
  EXPECT_EQ(sink->seen, std::vector<std::string>{"one"});
  EXPECT_TRUE(handle->cancelled());
  EXPECT_EQ(exchange->stage(), Exchange::Stage::Finished);
  // The head was already handed out, so the later cancellation must not come back through the head
  // callback as an error.
  EXPECT_FALSE(head_error);
}

TEST_F(BodyTest, AnUncollectedHeadCancelsTheExchange) {
  auto c = client();
  // The test still holds the exchange itself, so it is the dropped head outcome that cancels it,
  // not the loss of the last owner.
  auto exchange = Exchange::start(c.inner(), HttpRequest::get("https://a.example/body"),
                                  [](HeadOutcome) { /* the handle is dropped untaken */ });
  auto handle = transport->last_call()->handle;
  handle->head(200, {}, "https://a.example/body");
  EXPECT_TRUE(handle->cancelled());
  EXPECT_EQ(exchange->stage(), Exchange::Stage::Finished);
}

// Whatever stands between the exchange and the caller's slot (the head
// callback, then the collector) closes the slot when it goes without having
// delivered, so a caller waiting on it wakes to Cancelled rather than never.
// That includes a head handed out just before the exchange was cancelled: the
// collector installed for it must not take the cut body for a whole one.
TEST_F(BodyTest, AnExchangeCancelledBeforeItsCollectorDeliversWakesTheWaitingCallerOnce) {
  enum class When { AwaitingHead, Streaming, HeadHandedOutButNotYetCollected };
  struct Case {
    const char* name;
    When when;
  };
  const Case cases[] = {
      {"awaiting the head", When::AwaitingHead},
      {"while the body streams", When::Streaming},
      {"between the head's hand-out and its collection", When::HeadHandedOutButNotYetCollected},
  };
  for (const Case& c : cases) {
    transport = std::make_shared<FakeTransport>();
    auto http = client();
    auto slot = std::make_shared<ResponseSlot>();
    SendHeadCallback collect(slot, 1'000, false);
    std::optional<HeadOutcome> handed_out;
    HeadCallback on_head;
    // In this case the outcome is parked, and collect stays with the test to be called after the
    // cancel. In the other two it moves into the exchange and runs from there.
    if (c.when == When::HeadHandedOutButNotYetCollected) {
      on_head = [&handed_out](HeadOutcome outcome) { handed_out.emplace(std::move(outcome)); };
    } else {
      on_head = std::move(collect);
    }
    auto exchange = Exchange::start(http.inner(), HttpRequest::get("https://a.example/body"), std::move(on_head));
    int wakes = 0;
    const orv_async::Waker waker([&wakes] { ++wakes; });
    // This first poll leaves the waker in the slot. Without it nobody would be waiting and wakes
    // would stay at 0.
    ASSERT_TRUE(slot->poll(waker).is_pending()) << c.name;
    auto handle = transport->last_call()->handle;
    if (c.when != When::AwaitingHead) {
      // Ten bytes are declared and four arrive, so the body is plainly cut when the cancel comes.
      handle->head(200, {}, "https://a.example/body", 10);
      handle->chunk("part");
    }

    exchange->cancel();  // what dropping the caller's future does
    if (handed_out) {
      ASSERT_TRUE(handed_out->has_value()) << c.name;
      // The collector now meets an exchange that is already finished. It must pass the
      // cancellation on to the slot instead of treating the end of events as the end of a body.
      collect(std::move(*handed_out));
    }

    EXPECT_TRUE(handle->cancelled()) << c.name;
    // Exactly one wake: none would leave the caller waiting for good, and a second would mean that
    // the slot was closed twice.
    EXPECT_EQ(wakes, 1) << c.name;
    auto polled = slot->poll(waker);
    ASSERT_TRUE(polled.is_ready()) << c.name;
    ASSERT_FALSE(polled.value().has_value()) << c.name << ": a cut body of "
                                             << polled.value()->body.size() << " bytes came as the response";
    EXPECT_EQ(polled.value().error(), HttpError::cancelled()) << c.name;
  }
}

// Writes down what it receives; the first chunk waits at the gate, so the
// test can end the exchange while the sink is busy with it.
class GatedSink final : public BodySink {
 public:
  // The sink keeps references to the test's locals, which therefore have to outlive it. The
  // destructor sets released, which is how the test learns that the exchange let go of its sink.
  GatedSink(simulation::testing::ThreadGate& gate, std::vector<std::string>& seen, bool& released)
      : gate_(gate), seen_(seen), released_(released) {}
  ~GatedSink() override { released_ = true; }
  bool on_event(BodyEvent event) override {
    if (auto* chunk = std::get_if<BodyChunk>(&event)) {
      // An empty seen_ marks the first chunk. It stops at the gate before it is recorded, and
      // later chunks go straight through.
      if (seen_.empty()) gate_.pass();
      seen_.emplace_back(chunk->bytes.begin(), chunk->bytes.end());
    } else if (auto* failed = std::get_if<BodyFailed>(&event)) {
      seen_.push_back("failed: " + failed->error.message());
    } else {
      seen_.emplace_back("end");
    }
    return true;
  }

 private:
  simulation::testing::ThreadGate& gate_;
  std::vector<std::string>& seen_;
  bool& released_;
};

// The body can end from another thread while the sink is still busy with a
// chunk: the chunks queued behind it still come, in order, then one final
// event, and nothing after it; a cancel ends the sink's events at once.
TEST_F(BodyTest, AnEndWhileTheSinkIsBusyWithAChunkComesAfterTheQueuedChunksOnce) {
  enum class Ending { TotalTimeOut, ConnectionCloses, Cancel };
  struct Case {
    const char* name;
    Ending ending;
    std::vector<std::string> seen;
  };
  // Chunk 1 is held at the gate while 2 waits behind it. A time-out or a closed connection lets 2
  // through and then reports the failure once. A cancel drops 2 and sends no final event, so 1 is
  // all that is seen.
  const Case cases[] = {
      {"the total time-out", Ending::TotalTimeOut, {"1", "2", "failed: request timed out"}},
      {"the connection closes mid-body", Ending::ConnectionCloses, {"1", "2", "failed: connection failed"}},
      {"the caller cancels", Ending::Cancel, {"1"}},
  };
  for (const Case& c : cases) {
    transport = std::make_shared<FakeTransport>();
    // Answered within the start, long before the time-out.
    transport->responder = [](FakeCall& call) {
      call.handle->head(200, {}, call.request.url);
      call.handle->chunk("1");
      call.handle->chunk("2");
    };
    auto http = client();
    HttpRequest request = HttpRequest::get("https://a.example/body");
    if (c.ending == Ending::TotalTimeOut) request.total_timeout = std::chrono::milliseconds(100);
    std::shared_ptr<Exchange> exchange;
    auto started = Exchange::start(http.inner(), std::move(request), [&](HeadOutcome outcome) {
      // A failed assertion here leaves only the callback, so the exchange is checked again below
      // before it is used.
      ASSERT_TRUE(outcome.has_value());
      exchange = outcome->exchange.take();
    });
    auto handle = transport->last_call()->handle;
    ASSERT_TRUE(exchange) << c.name;

    simulation::testing::ThreadGate gate;
    std::vector<std::string> seen;
    bool released = false;
    // install_sink delivers the queued chunks on the calling thread and so blocks at the gate; it
    // needs a thread of its own while the test brings about the ending. The test keeps no pointer
    // to the sink, so it cannot delay the sink's release.
    std::thread pumping([&] { exchange->install_sink(std::make_shared<GatedSink>(gate, seen, released)); });
    // Waiting until the sink has stopped makes sure that the ending falls in the middle of a chunk
    // and not before the first or after the last.
    const bool busy = gate.wait_until_stopped();
    if (busy) {
      switch (c.ending) {
        // The time-out fires on its own after 100 ms. The cancelled handle is the sign that it
        // has, and the gate must stay shut until then.
        case Ending::TotalTimeOut: orv::testing::eventually([&] { return handle->cancelled(); }); break;
        case Ending::ConnectionCloses: handle->fail(HttpError::connect_failed()); break;
        case Ending::Cancel: exchange->cancel(); break;
      }
    }
    // Release and join come before any assertion that can return early, even if the sink never
    // stopped, because destroying a thread that is still joinable terminates the program.
    gate.release();
    pumping.join();

    ASSERT_TRUE(busy) << c.name << ": the sink never got the first chunk";
    // The pumping thread wrote this list without a lock; the join above is what makes it ready to
    // read.
    EXPECT_EQ(seen, c.seen) << c.name;
    EXPECT_TRUE(released) << c.name << ": the sink outlived its body";
    EXPECT_TRUE(handle->finished()) << c.name;
    EXPECT_EQ(exchange->stage(), Exchange::Stage::Finished) << c.name;
  }
}

}  // namespace
}  // namespace orv_part_http::client
