#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "fake_transport.hpp"
#include "orv/http/client/client.hpp"

namespace orv_part_http::client {
namespace {

using testing::FakeTransport;
using testing::respond_with;

HttpClient client_over(std::shared_ptr<FakeTransport> transport) {
  ClientConfig config;
  config.transport = std::move(transport);
  return HttpClient::from_config(std::move(config));
}

TEST(ResponseFutureTest, PendingUntilTheResultThenWokenOnce) {
  auto transport = std::make_shared<FakeTransport>();
  auto future = client_over(transport).send(HttpRequest::get("https://a.example/"));
  std::atomic<int> first_wakes = 0, second_wakes = 0;
  orv_async::Waker first([&] { ++first_wakes; });
  orv_async::Waker second([&] { ++second_wakes; });
  EXPECT_TRUE(future.poll(first).is_pending());
  EXPECT_TRUE(future.poll(second).is_pending());  // replaces the first waker

  respond_with(200, {}, "done")(*transport->last_call());
  EXPECT_EQ(first_wakes, 0);
  EXPECT_EQ(second_wakes, 1);
  auto ready = future.poll(second);
  ASSERT_TRUE(ready.is_ready());
  EXPECT_EQ(ready.value()->status, 200);
  EXPECT_TRUE(future.done());

  // The result is handed out once.
  auto again = future.poll(second);
  ASSERT_TRUE(again.is_ready());
  EXPECT_EQ(again.value().error(), HttpError::cancelled());
}

TEST(ResponseFutureTest, DroppingCancelsOnlyAnUnfinishedExchange) {
  auto transport = std::make_shared<FakeTransport>();
  auto client = client_over(transport);
  {
    auto unfinished = client.send(HttpRequest::get("https://a.example/1"));
  }
  EXPECT_TRUE(transport->call(0)->handle->cancelled());

  transport->responder = respond_with(200, {}, "x");
  {
    auto finished = client.send(HttpRequest::get("https://a.example/2"));
    ASSERT_TRUE(testing::wait_for(finished).has_value());
  }
  EXPECT_FALSE(transport->call(1)->handle->cancelled());
}

TEST(ResponseFutureTest, MovedFromFutureDoesNotCancel) {
  auto transport = std::make_shared<FakeTransport>();
  auto client = client_over(transport);
  std::optional<ResponseFuture> kept;
  {
    auto future = client.send(HttpRequest::get("https://a.example/1"));
    kept.emplace(std::move(future));
  }
  EXPECT_FALSE(transport->last_call()->handle->cancelled());
  kept.reset();
  EXPECT_TRUE(transport->last_call()->handle->cancelled());
}

// A transport answers from a thread of its own while the owner polls and
// drops futures at every stage: a kept future gets its whole body once, and
// a dropped one leaves no transfer running.
TEST(ResponseFutureTest, FuturesDroppedWhileTheirTransportThreadAnswersEndCleanly) {
  auto transport = std::make_shared<FakeTransport>();
  std::mutex calls_mutex;
  std::vector<std::shared_ptr<testing::FakeCall>> calls;
  transport->responder = [&](testing::FakeCall&) {
    std::lock_guard lock(calls_mutex);
    calls.push_back(transport->last_call());
  };
  auto client = client_over(transport);
  constexpr int kRequests = 200;
  std::atomic<int> answered{0};
  std::jthread answering([&](std::stop_token stop) {
    for (int next = 0; next < kRequests && !stop.stop_requested();) {
      std::shared_ptr<testing::FakeCall> call;
      {
        std::lock_guard lock(calls_mutex);
        if (next < static_cast<int>(calls.size())) call = calls[next];
      }
      if (!call) {
        std::this_thread::yield();
        continue;
      }
      call->handle->head(200, {}, call->request.url, 6);
      call->handle->chunk("abc");
      call->handle->chunk("def");
      call->handle->end();
      ++answered;
      ++next;
    }
  });
  int wrong = 0;
  for (int i = 0; i < kRequests; ++i) {
    // The slot may still wake a dropped future's waker when its exchange
    // ends: a waker owns what it touches.
    orv_async::Waker waker([] {});
    auto future = client.send(HttpRequest::get("https://a.example/t"));
    auto first = future.poll(waker);
    if (i % 3 == 0) continue;  // dropped while the answer may be on its way
    if (i % 3 == 1) std::this_thread::yield();
    auto result = first.is_ready() ? std::move(first.value()) : testing::wait_for(future);
    if (!result || testing::body_text(*result) != "abcdef") ++wrong;
  }
  answering.join();
  EXPECT_EQ(answered, kRequests);
  EXPECT_EQ(wrong, 0);
  for (int i = 0; i < kRequests; ++i) EXPECT_TRUE(calls[i]->handle->finished()) << i;
}

// A bounded wait with a limit from none to past the clock's range: a result
// that comes later is waited for whenever the limit allows it, and a wait
// that cannot have one gives up at once.
TEST(ResponseFutureTest, WaitForResultHonoursLimitsFromNoneToBeyondTheClock) {
  using std::chrono::milliseconds;
  struct Case {
    const char* name;
    milliseconds limit;
    bool answered;  // a result arrives from another thread after a while
  };
  const Case cases[] = {
      {"the longest limit", milliseconds::max(), true},
      {"an hour", std::chrono::hours(1), true},
      {"no time", milliseconds::zero(), false},
      {"a negative limit", milliseconds(-5), false},
      {"the most negative limit", milliseconds::min(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto transport = std::make_shared<FakeTransport>();
    auto future = client_over(transport).send(HttpRequest::get("https://a.example/"));
    std::jthread answering;
    if (c.answered) {
      answering = std::jthread([transport] {
        std::this_thread::sleep_for(milliseconds(20));
        respond_with(200, {}, "late")(*transport->last_call());
      });
    }
    const std::optional<ResponseResult> result = wait_for_result(future, c.limit);
    if (c.answered) {
      ASSERT_TRUE(result.has_value());
      ASSERT_TRUE(result->has_value());
      EXPECT_EQ((*result)->status, 200);
    } else {
      EXPECT_FALSE(result.has_value());
    }
  }
}

TEST(ResponseSlotTest, ClosedWithoutResultYieldsCancelled) {
  ResponseSlot slot;
  std::atomic<int> wakes = 0;
  orv_async::Waker waker([&] { ++wakes; });
  EXPECT_TRUE(slot.poll(waker).is_pending());
  slot.close();
  EXPECT_EQ(wakes, 1);
  auto poll = slot.poll(waker);
  ASSERT_TRUE(poll.is_ready());
  EXPECT_EQ(poll.value().error().message(), "request cancelled");
}

}  // namespace
}  // namespace orv_part_http::client
