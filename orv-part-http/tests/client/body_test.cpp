#include <gtest/gtest.h>

#include "fake_transport.hpp"
#include "orv/http/client/client.hpp"

namespace orv_part_http::client {
namespace {

using testing::FakeCall;
using testing::FakeTransport;
using testing::body_text;
using testing::wait_for;

using BodyTest = testing::FakeTransportTest;

TEST_F(BodyTest, CreditsAreToppedUpToFourWhenTwoOrFewerRemain) {
  auto c = client();
  auto future = c.send(HttpRequest::get("https://a.example/body"));
  auto handle = transport->last_call()->handle;
  handle->head(200, {}, "https://a.example/body");
  EXPECT_EQ(handle->grants(), std::vector<std::uint32_t>{4});
  handle->chunk("a");
  EXPECT_EQ(handle->grants(), std::vector<std::uint32_t>{4});  // 3 outstanding
  handle->chunk("b");
  EXPECT_EQ(handle->grants(), (std::vector<std::uint32_t>{4, 2}));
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
  for (std::string_view piece : {"1", "2", "3"}) handle->chunk(piece);
  handle->fail(HttpError::connect_failed());
  auto result = wait_for(future);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message(), "connection failed");
}

TEST_F(BodyTest, EmptyBodyEndsAtOnce) {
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
  const Case cases[] = {
      {"declared too long", 11, {}, false},
      {"chunks run past the limit", std::nullopt, {"12345", "67890", "X"}, false},
      {"declared short, sent long", 4, {"1234", "5678", "9ABC"}, false},
      {"exactly at the limit", 10, {"12345", "67890"}, true},
  };
  for (const Case& c : cases) {
    transport = std::make_shared<FakeTransport>();
    ClientConfig config;
    config.byte_limit_large = 10;
    auto http = client(std::move(config));
    auto future = http.send(HttpRequest::get("https://a.example/big"));
    auto handle = transport->last_call()->handle;
    handle->head(200, {}, "https://a.example/big", c.declared);
    for (const auto& chunk : c.chunks) handle->chunk(chunk);
    handle->end();
    auto result = wait_for(future);
    if (c.fits) {
      ASSERT_TRUE(result.has_value()) << c.name;
      EXPECT_EQ(result->body.size(), 10u);
      continue;
    }
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_EQ(result.error().message(), "response exceeds 10 bytes") << c.name;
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
    handle->head(c.status, {{"Content-Length", "1000000"}}, "https://a.example/big", 1'000'000);
    handle->end();
    auto result = wait_for(future);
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
  const Case cases[] = {
      {"100 bytes in three chunks", 100, {std::string(30, 'a'), std::string(30, 'b'), std::string(40, 'c')}, 100},
      {"100 MiB", 100u << 20, {"x"}, 16u << 20},
  };
  for (const Case& c : cases) {
    transport = std::make_shared<FakeTransport>();
    ClientConfig config;
    config.byte_limit_large = 200u << 20;
    auto http = client(std::move(config));
    auto future = http.send(HttpRequest::get("https://a.example/sized"));
    auto handle = transport->last_call()->handle;
    handle->head(200, {}, "https://a.example/sized", c.declared);
    for (const auto& chunk : c.chunks) handle->chunk(chunk);
    handle->end();
    auto result = wait_for(future);
    ASSERT_TRUE(result.has_value()) << c.name << ": " << result.error().message();
    EXPECT_EQ(result->body.capacity(), c.capacity) << c.name;
  }
}

TEST_F(BodyTest, DroppingTheFutureWhileStreamingCancelsTheTransfer) {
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
                                     exchange = outcome->exchange.take();
                                   } else {
                                     head_error = outcome.error();
                                   }
                                 });
  auto handle = transport->last_call()->handle;
  handle->head(200, {}, "https://a.example/body");
  ASSERT_TRUE(exchange);
  handle->chunk("one");
  handle->chunk("two");
  auto sink = std::make_shared<RefusingSink>();
  exchange->install_sink(sink);
  EXPECT_EQ(sink->seen, std::vector<std::string>{"one"});
  EXPECT_TRUE(handle->cancelled());
  EXPECT_EQ(exchange->stage(), Exchange::Stage::Finished);
  EXPECT_FALSE(head_error);
}

TEST_F(BodyTest, AnUncollectedHeadCancelsTheExchange) {
  auto c = client();
  auto exchange = Exchange::start(c.inner(), HttpRequest::get("https://a.example/body"),
                                  [](HeadOutcome) { /* the handle is dropped untaken */ });
  auto handle = transport->last_call()->handle;
  handle->head(200, {}, "https://a.example/body");
  EXPECT_TRUE(handle->cancelled());
  EXPECT_EQ(exchange->stage(), Exchange::Stage::Finished);
}

}  // namespace
}  // namespace orv_part_http::client
