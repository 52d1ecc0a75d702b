#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <filesystem>
#include <fstream>

#include "fake_transport.hpp"
#include "orv/http/client/client.hpp"
#include "orv/testing/file_contents.hpp"
#include "orv/testing/log_capture.hpp"
#include "orv/testing/temp_folder.hpp"

namespace orv_part_http::client {
namespace {

using testing::FakeCall;
using testing::FakeTransport;
using testing::body_text;
using testing::respond_with;
using testing::wait_for;

class ExchangeTest : public testing::FakeTransportTest {
 protected:

  // Answers each URL's path with a redirect to the next entry of `chain`.
  void redirect_along(std::vector<std::pair<std::uint16_t, std::string>> chain) {
    transport->responder = [chain = std::move(chain), index = std::make_shared<std::size_t>(0)](
                               FakeCall& call) {
      const std::size_t i = (*index)++;
      if (i < chain.size()) {
        call.handle->head(chain[i].first, {{"Location", chain[i].second}}, call.request.url);
        call.handle->end();
      } else {
        respond_with(200, {}, "final")(call);
      }
    };
  }
};

TEST_F(ExchangeTest, DeliversTheResponseWithItsBody) {
  transport->responder = respond_with(200, {{"Content-Type", "text/plain"}}, "hello");
  auto future = client().send(HttpRequest::get("https://a.example/x"));
  auto result = wait_for(future);
  ASSERT_TRUE(result.has_value()) << result.error().message();
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(body_text(*result), "hello");
  EXPECT_EQ(result->url, "https://a.example/x");
  EXPECT_EQ(find_header(result->headers, "content-type"), "text/plain");
  EXPECT_EQ(transport->last_call()->request.method, "GET");
}

TEST_F(ExchangeTest, TheTransportGetsTheUrlAsTheParserReadIt) {
  transport->responder = respond_with(200, {}, "");
  for (const auto& [given, sent] : std::vector<std::pair<std::string, std::string>>{
           {"HTTPS://A.Example", "https://a.example/"},
           {"https://a.example:443/x/../y#frag", "https://a.example/y#frag"},
           {"https://a.example\\path", "https://a.example/path"}}) {
    auto future = client().send(HttpRequest::get(given));
    ASSERT_TRUE(wait_for(future).has_value()) << given;
    EXPECT_EQ(transport->last_call()->request.url, sent) << given;
  }
}

TEST_F(ExchangeTest, ErrorStatusesAreResponses) {
  transport->responder = respond_with(404, {}, "missing");
  auto future = client().send(HttpRequest::get("https://a.example/x"));
  auto result = wait_for(future);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->status, 404);
}

TEST_F(ExchangeTest, RedirectChainsRewriteEachHop) {
  redirect_along({{301, "/b"}, {302, "https://a.example/c"}, {303, "d"}, {307, "/e"}, {308, "/f"}});
  HttpRequest request = HttpRequest::get("https://a.example/a");
  request.method = Method::Post;
  request.body = bytes_body({'b', 'o', 'd', 'y'});
  request.headers = {{"Content-Type", "text/plain"}};
  auto future = client().send(std::move(request));
  auto result = wait_for(future);
  ASSERT_TRUE(result.has_value()) << result.error().message();
  EXPECT_EQ(result->url, "https://a.example/f");
  ASSERT_EQ(transport->call_count(), 6u);
  const std::pair<std::string_view, std::string_view> hops[] = {
      {"POST", "https://a.example/a"}, {"GET", "https://a.example/b"},
      {"GET", "https://a.example/c"},  {"GET", "https://a.example/d"},
      {"GET", "https://a.example/e"},  {"GET", "https://a.example/f"}};
  for (std::size_t i = 0; i < 6; ++i) {
    const TransportRequest& sent = transport->call(i)->request;
    EXPECT_EQ(sent.method, hops[i].first) << i;
    EXPECT_EQ(sent.url, hops[i].second) << i;
    EXPECT_EQ(std::holds_alternative<BytesSource>(sent.body), i == 0) << i;
  }
}

// A hop whose Location names no fragment keeps the one the request had;
// one that names its own replaces it for the hops after, an empty one ("#")
// too.
TEST_F(ExchangeTest, RedirectsKeepTheFragmentUnlessTheLocationNamesOne) {
  redirect_along({{302, "/b"}, {301, "https://b.example/c#own"}, {307, "/d"}, {302, "/e#"}, {302, "/f"}});
  auto future = client().send(HttpRequest::get("https://a.example/a#top"));
  auto result = wait_for(future);
  ASSERT_TRUE(result.has_value()) << result.error().message();
  EXPECT_EQ(result->url, "https://b.example/f#");
  const std::string_view hops[] = {"https://a.example/a#top", "https://a.example/b#top", "https://b.example/c#own",
                                   "https://b.example/d#own", "https://b.example/e#",    "https://b.example/f#"};
  ASSERT_EQ(transport->call_count(), std::size(hops));
  for (std::size_t i = 0; i < std::size(hops); ++i) EXPECT_EQ(transport->call(i)->request.url, hops[i]) << i;
}

TEST_F(ExchangeTest, TemporaryAndPermanentRedirectsKeepMethodAndBody) {
  for (std::uint16_t status : {307, 308}) {
    transport = std::make_shared<FakeTransport>();
    redirect_along({{status, "/next"}});
    HttpRequest request = HttpRequest::get("https://a.example/a");
    request.method = Method::Post;
    request.body = bytes_body({'b'});
    auto future = client().send(std::move(request));
    ASSERT_TRUE(wait_for(future).has_value());
    const TransportRequest& second = transport->call(1)->request;
    EXPECT_EQ(second.method, "POST") << status;
    EXPECT_EQ(declared_length(second.body), 1u) << status;
  }
}

TEST_F(ExchangeTest, MultipartBodiesAreRebuiltForEachAttemptButStreamsGoOnce) {
  redirect_along({{307, "/again"}});
  HttpRequest form = HttpRequest::get("https://a.example/form");
  form.method = Method::Post;
  form.body = MultipartBody{"b0", {{"f", "n.txt", "text/plain", Bytes{'h', 'i'}}}};
  auto future = client().send(std::move(form));
  ASSERT_TRUE(wait_for(future).has_value());
  ASSERT_EQ(transport->call_count(), 2u);
  std::vector<std::string> uploads;
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& sent = transport->call(i)->request;
    EXPECT_EQ(find_header(sent.headers, "content-type"), "multipart/form-data; boundary=b0");
    const auto& stream = std::get<StreamSource>(sent.body);
    auto reader = stream.slot->take();
    ASSERT_TRUE(reader) << i;
    auto bytes = read_all(*reader);
    EXPECT_EQ(bytes->size(), stream.length) << i;
    uploads.emplace_back(bytes->begin(), bytes->end());
  }
  EXPECT_EQ(uploads[0], uploads[1]);

  transport = std::make_shared<FakeTransport>();
  redirect_along({{307, "/again"}});
  HttpRequest streamed = HttpRequest::get("https://a.example/upload");
  streamed.method = Method::Put;
  streamed.body = stream_body(std::make_unique<MemoryReader>(std::string_view("once")), 4);
  auto second = client().send(std::move(streamed));
  ASSERT_TRUE(wait_for(second).has_value());
  ASSERT_EQ(transport->call_count(), 2u);
  EXPECT_TRUE(std::get<StreamSource>(transport->call(0)->request.body).slot->take());
  EXPECT_FALSE(std::get<StreamSource>(transport->call(1)->request.body).slot->take());
}

TEST_F(ExchangeTest, TheJarIsSavedBeforeTheHeadIsDeliveredAndAFailedSaveIsLogged) {
  const orv::testing::TempFolder folder("orv-exchange-jar");
  transport->responder = respond_with(200, {{"Set-Cookie", "a=1; Max-Age=600"}}, "ok");
  struct Case {
    const char* name;
    std::string file_name;
    bool saves;
  };
  const Case cases[] = {
      {"saved", "cookies.txt", true},
      // Its temporary name is longer than a file name may be, even for root.
      {"save fails", std::string(246, 'c') + ".txt", false},
  };
  for (const Case& c : cases) {
    const auto path = folder / c.file_name;
    std::ofstream(path) << "old\t1\th.example\t/\t3155760000\t\n";
    ClientConfig config;
    config.cookie_jar = *CookieJar::open(path);
    orv::testing::LogCapture capture;
    auto future = client(std::move(config)).send(HttpRequest::get("https://a.example/x"));
    auto result = wait_for(future);
    ASSERT_TRUE(result.has_value()) << c.name << ": " << result.error().message();
    EXPECT_EQ(result->status, 200) << c.name;
    const std::string text = orv::testing::file_contents(path);
    EXPECT_EQ(text.find("a\t1\ta.example") != std::string::npos, c.saves) << c.name << ": " << text;
    EXPECT_NE(text.find("old\t1"), std::string::npos) << c.name;
    const auto warnings = capture.messages("orv_part_http::client");
    ASSERT_EQ(warnings.size(), c.saves ? 0u : 1u) << c.name;
    if (!c.saves) {
      EXPECT_NE(warnings[0].find("cannot save cookie file"), std::string::npos) << warnings[0];
      EXPECT_NE(warnings[0].find("the previous file is kept"), std::string::npos) << warnings[0];
    }
  }
}

TEST_F(ExchangeTest, RedirectLimitAllowsTheMaximumAndNoMore) {
  for (std::uint32_t hops : {10u, 11u}) {
    transport = std::make_shared<FakeTransport>();
    std::vector<std::pair<std::uint16_t, std::string>> chain;
    for (std::uint32_t i = 0; i < hops; ++i) chain.push_back({302, "/" + std::to_string(i)});
    redirect_along(chain);
    auto future = client().send(HttpRequest::get("https://a.example/start"));
    auto result = wait_for(future);
    if (hops == 10) {
      ASSERT_TRUE(result.has_value());
      EXPECT_EQ(result->url, "https://a.example/9");
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().message(), "too many redirects");
      EXPECT_EQ(transport->call_count(), 11u);
    }
  }
}

TEST_F(ExchangeTest, RedirectsThatCannotBeFollowedAreResponses) {
  struct Case {
    const char* name;
    RedirectPolicy policy;
    HeaderList headers;
  };
  const Case cases[] = {
      {"never", RedirectNever{}, {{"Location", "/b"}}},
      {"no location", RedirectFollow{}, {}},
      {"ftp target", RedirectFollow{}, {{"Location", "ftp://a.example/file"}}},
      {"unjoinable", RedirectFollow{}, {{"Location", "http://[::1"}}},
  };
  for (const Case& c : cases) {
    transport = std::make_shared<FakeTransport>();
    transport->responder = respond_with(302, c.headers, "moved");
    ClientConfig config;
    config.redirect_policy = c.policy;
    auto future = client(std::move(config)).send(HttpRequest::get("https://a.example/a"));
    auto result = wait_for(future);
    ASSERT_TRUE(result.has_value()) << c.name;
    EXPECT_EQ(result->status, 302) << c.name;
    EXPECT_EQ(body_text(*result), "moved") << c.name;
    EXPECT_EQ(transport->call_count(), 1u) << c.name;
  }
}

TEST_F(ExchangeTest, CredentialsDoNotFollowARedirectToAnotherOrigin) {
  redirect_along({{302, "https://a.example/same"}, {302, "https://b.example/other"},
                  {302, "https://a.example/back"}});
  ClientConfig config;
  config.default_headers = {{"Authorization", "Bearer client-secret"},
                            {"Cookie", "client=1"},
                            {"Proxy-Authorization", "Basic cHJveHk="},
                            {"User-Agent", "orv"}};
  HttpRequest request = HttpRequest::get("https://a.example/start");
  request.headers = {{"authorization", "Bearer request-secret"}};
  auto future = client(std::move(config)).send(std::move(request));
  ASSERT_TRUE(wait_for(future).has_value());
  ASSERT_EQ(transport->call_count(), 4u);

  auto names = [&](std::size_t i) {
    std::vector<std::string> out;
    for (const Header& h : transport->call(i)->request.headers) out.push_back(h.name + ": " + h.value);
    return out;
  };
  using V = std::vector<std::string>;
  const V first_origin = {"Cookie: client=1", "Proxy-Authorization: Basic cHJveHk=",
                          "User-Agent: orv", "authorization: Bearer request-secret"};
  EXPECT_EQ(names(0), first_origin);
  EXPECT_EQ(names(1), first_origin);
  // The request's own header was dropped at the hop away, and the client's
  // defaults stay off the foreign origin.
  EXPECT_EQ(names(2), V{"User-Agent: orv"});
  // Back on the origin the caller chose, the client's defaults apply again.
  EXPECT_EQ(names(3), (V{"Authorization: Bearer client-secret", "Cookie: client=1",
                         "Proxy-Authorization: Basic cHJveHk=", "User-Agent: orv"}));
}

TEST_F(ExchangeTest, RedirectHookDecides) {
  for (RedirectAnswer answer : {RedirectAnswer::Stop, RedirectAnswer::Cancel, RedirectAnswer::Follow}) {
    transport = std::make_shared<FakeTransport>();
    redirect_along({{301, "/next"}});
    std::vector<RedirectInfo> asked;
    ClientConfig config;
    config.redirect_hook = std::make_shared<const RedirectHook>(
        [&asked, answer](const RedirectInfo& info, RedirectResponder responder) {
          asked.push_back(info);
          responder.answer(answer);
        });
    auto future = client(std::move(config)).send(HttpRequest::get("https://a.example/first"));
    auto result = wait_for(future);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].from, "https://a.example/first");
    EXPECT_EQ(asked[0].to, "https://a.example/next");
    EXPECT_EQ(asked[0].method, "GET");
    EXPECT_EQ(asked[0].status, 301);
    EXPECT_EQ(asked[0].redirects, 0u);
    switch (answer) {
      case RedirectAnswer::Stop:
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->status, 301);
        break;
      case RedirectAnswer::Cancel:
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message(), "request cancelled");
        break;
      case RedirectAnswer::Follow:
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->url, "https://a.example/next");
        break;
    }
  }
}

TEST_F(ExchangeTest, RedirectHookThatNeverAnswersIsFollowedAfterTheDecisionTimeOut) {
  redirect_along({{302, "/next"}});
  ClientConfig config;
  config.decision_timeout = std::chrono::milliseconds(20);
  config.redirect_hook =
      std::make_shared<const RedirectHook>([](const RedirectInfo&, RedirectResponder) {});
  auto future = client(std::move(config)).send(HttpRequest::get("https://a.example/a"));
  auto result = wait_for(future);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->url, "https://a.example/next");
}

// The application answers on a thread of its own, often just as the
// decision time-out answers for it, while the caller drops some requests:
// exactly one answer counts, and every kept request ends with a response.
TEST_F(ExchangeTest, RedirectHookAnsweringFromAnotherThreadAsItsTimeOutEnds) {
  transport->responder = [](FakeCall& call) {
    if (call.request.url.ends_with("/first")) {
      call.handle->head(301, {{"Location", "/next"}}, call.request.url);
      call.handle->end();
    } else {
      respond_with(200, {}, "final")(call);
    }
  };
  std::mutex asked_mutex;
  std::vector<RedirectResponder> asked;
  ClientConfig config;
  config.decision_timeout = std::chrono::milliseconds(1);
  config.redirect_hook =
      std::make_shared<const RedirectHook>([&](const RedirectInfo&, RedirectResponder responder) {
        std::lock_guard lock(asked_mutex);
        asked.push_back(std::move(responder));
      });
  const HttpClient http = client(std::move(config));
  std::jthread answering([&](std::stop_token stop) {
    for (int n = 0; !stop.stop_requested();) {
      std::vector<RedirectResponder> now;
      {
        std::lock_guard lock(asked_mutex);
        now.swap(asked);
      }
      for (RedirectResponder& responder : now) {
        if (++n % 4 == 0) std::this_thread::sleep_for(std::chrono::microseconds(900));
        responder.answer(n % 5 == 0 ? RedirectAnswer::Stop : RedirectAnswer::Follow);
      }
      std::this_thread::yield();
    }
  });
  for (int i = 0; i < 150; ++i) {
    auto future = http.send(HttpRequest::get("https://a.example/first"));
    orv_async::Waker ignored([] {});
    auto first = future.poll(ignored);
    if (i % 3 == 0) continue;  // dropped while the decision may be answered
    auto result = first.is_ready() ? std::move(first.value()) : wait_for(future);
    ASSERT_TRUE(result.has_value()) << i << ": " << result.error().message();
    if (result->status == 200) {
      EXPECT_EQ(body_text(*result), "final") << i;
    } else {
      EXPECT_EQ(result->status, 301) << i << ": only a stop keeps the redirect";
    }
  }
}

TEST_F(ExchangeTest, BadUrlsFailWithTheWholeText) {
  for (std::string_view url : {"not a url", "ftp://a.example/x", "mailto:someone@a.example",
                               "wss://a.example/socket", "https://exa mple.com/"}) {
    auto future = client().send(HttpRequest::get(std::string(url)));
    auto result = wait_for(future);
    ASSERT_FALSE(result.has_value()) << url;
    EXPECT_EQ(result.error(), HttpError::bad_url(std::string(url)));
  }
  EXPECT_EQ(transport->call_count(), 0u);
}

TEST_F(ExchangeTest, HeadersThatWouldSplitTheRequestAreRefused) {
  auto future = client().send(
      HttpRequest::get("https://a.example/").with_header("X-Note", "a\r\nHost: evil.example"));
  auto result = wait_for(future);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message(), "invalid header field \"X-Note\"");
  EXPECT_EQ(transport->call_count(), 0u);
}

TEST_F(ExchangeTest, NetworkCostPolicySparesLoopbackAndAllowedRequests) {
  transport->status = {1, 1};
  transport->responder = respond_with(200);
  struct Case {
    std::string_view url;
    bool allow_expensive, allow_constrained;
    std::optional<std::string_view> error;
  };
  const Case cases[] = {
      {"https://a.example/", false, false, "network restricted (Expensive)"},
      {"https://a.example/", true, false, "network restricted (Constrained)"},
      {"https://a.example/", true, true, std::nullopt},
      {"http://LOCALHOST./", false, false, std::nullopt},
      {"http://127.0.0.2:8080/", false, false, std::nullopt},
      {"http://[::1]/", false, false, std::nullopt},
      {"http://128.0.0.1/", false, false, "network restricted (Expensive)"},
      {"http://localhost.example/", false, false, "network restricted (Expensive)"},
  };
  for (const Case& c : cases) {
    HttpRequest request = HttpRequest::get(std::string(c.url));
    request.allow_expensive = c.allow_expensive;
    request.allow_constrained = c.allow_constrained;
    auto future = client().send(std::move(request));
    auto result = wait_for(future);
    if (c.error) {
      ASSERT_FALSE(result.has_value()) << c.url;
      EXPECT_EQ(result.error().message(), *c.error) << c.url;
    } else {
      EXPECT_TRUE(result.has_value()) << c.url;
    }
  }
}

TEST_F(ExchangeTest, FeaturesTheTransportLacksAreRefusedWithoutTouchingIt) {
  transport->caps = {1, 2, 3};  // follows redirects on its own, asks nothing
  ClientConfig with_hook;
  with_hook.redirect_hook =
      std::make_shared<const RedirectHook>([](const RedirectInfo&, RedirectResponder) {});
  ClientConfig with_pins;
  with_pins.pinned_keys = {KeyPin{"*.example", {}}};
  ClientConfig with_identity;
  with_identity.client_identity = ClientIdentity{std::make_shared<const Bytes>(), "secret"};
  for (ClientConfig* config : {&with_hook, &with_pins, &with_identity}) {
    auto future = client(std::move(*config)).send(HttpRequest::get("https://a.example/"));
    auto result = wait_for(future);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(), "not supported on this platform");
  }
  EXPECT_EQ(transport->call_count(), 0u);
}

TEST_F(ExchangeTest, TotalTimeOutFailsAStalledRequestAndCancelsIt) {
  HttpRequest request = HttpRequest::get("https://a.example/slow");
  request.total_timeout = std::chrono::milliseconds(10);
  auto future = client().send(std::move(request));
  auto result = wait_for(future);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message(), "request timed out");
  EXPECT_TRUE(transport->last_call()->handle->cancelled());
}

TEST_F(ExchangeTest, TotalTimeOutWhileStreamingFailsAfterTheQueuedChunks) {
  transport->responder = [](FakeCall& call) {
    call.handle->head(200, {}, call.request.url);
    call.handle->chunk("partial");
  };
  ClientConfig config;
  config.total_timeout = std::chrono::milliseconds(10);
  auto future = client(std::move(config)).send(HttpRequest::get("https://a.example/slow"));
  auto result = wait_for(future);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), HttpError::timed_out());
}

TEST_F(ExchangeTest, EndWithoutHeadFails) {
  transport->responder = [](FakeCall& call) { call.handle->end(); };
  auto future = client().send(HttpRequest::get("https://a.example/"));
  auto result = wait_for(future);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message(), "the exchange ended without a response");
}

TEST_F(ExchangeTest, EventsOfARestartedAttemptAreIgnored) {
  transport->responder = [](FakeCall& call) {
    if (call.request.url == "https://a.example/first") {
      call.handle->head(302, {{"Location", "/second"}}, call.request.url);
    }
  };
  auto future = client().send(HttpRequest::get("https://a.example/first"));
  ASSERT_EQ(transport->call_count(), 2u);
  auto first = transport->call(0);
  auto second = transport->call(1);
  EXPECT_TRUE(first->handle->cancelled());
  // A late head from the abandoned attempt must not become the response.
  first->handle->head(500, {}, "https://a.example/first");
  second->handle->head(200, {}, "https://a.example/second");
  second->handle->chunk("ok");
  second->handle->end();
  auto result = wait_for(future);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(body_text(*result), "ok");
}

// A response held back for a decision keeps its body coming, so that a
// redirect the hook stops is delivered whole. When the decision restarts the
// exchange instead, that body belongs to a reply nobody will see: none of
// its bytes may come before the new reply's, nor count against its window.
TEST_F(ExchangeTest, ARestartDropsTheBodyOfTheResponseHeldForItsDecision) {
  // Keeps the credential provider's answer for the test to give.
  class HeldProvider final : public CredentialProvider {
   public:
    CredentialAnswer answer;
    void request_credentials(const CredentialRequest&, CredentialAnswer given) override { answer = given; }
  };
  struct Case {
    const char* name;
    std::uint16_t status;
    HeaderList headers;
    std::optional<RedirectAnswer> redirect;  // none: the provider answers
    std::uint16_t final_status;
    const char* final_body;
  };
  const Case cases[] = {
      {"a redirect the hook follows", 302, {{"Location", "/next"}}, RedirectAnswer::Follow, 200, "new"},
      {"a challenge the provider answers", 401, {{"WWW-Authenticate", "Basic realm=\"r\""}}, std::nullopt, 200,
       "new"},
      {"a redirect the hook stops", 302, {{"Location", "/next"}}, RedirectAnswer::Stop, 302, "old body"},
  };
  for (const Case& c : cases) {
    transport = std::make_shared<FakeTransport>();
    // The first attempt is the test's to answer; every later one is new.
    transport->responder = [calls = 0](FakeCall& call) mutable {
      if (calls++ > 0) respond_with(200, {}, "new")(call);
    };
    std::optional<RedirectResponder> responder;
    auto provider = std::make_shared<HeldProvider>();
    ClientConfig config;
    config.decision_timeout = std::chrono::minutes(10);
    config.redirect_hook = std::make_shared<const RedirectHook>(
        [&responder](const RedirectInfo&, RedirectResponder given) { responder = std::move(given); });
    config.credential_provider = provider;
    auto future = client(std::move(config)).send(HttpRequest::get("https://a.example/first"));
    auto first = transport->last_call()->handle;
    first->head(c.status, c.headers, "https://a.example/first");
    first->event(ChunkEvent{Bytes{'o', 'l', 'd', ' '}});
    first->event(ChunkEvent{Bytes{'b', 'o', 'd', 'y'}});
    first->end();
    if (c.redirect) {
      ASSERT_TRUE(responder) << c.name;
      responder->answer(*c.redirect);
    } else {
      ASSERT_TRUE(provider->answer) << c.name;
      provider->answer(PasswordCredentials{"user", "secret"});
    }
    auto result = wait_for(future);
    ASSERT_TRUE(result.has_value()) << c.name << ": " << result.error().message();
    EXPECT_EQ(result->status, c.final_status) << c.name;
    EXPECT_EQ(body_text(*result), c.final_body) << c.name;
    if (c.final_status == 200) {
      ASSERT_EQ(transport->call_count(), 2u) << c.name;
      EXPECT_EQ(transport->call(1)->handle->grants(), std::vector<std::uint32_t>{4}) << c.name;
    }
  }
}

// One head per attempt is the transport's part. A second one is a fault of
// the transport, never a new response: taken as one it would splice two
// bodies into a response or restart under a body already handed out.
TEST_F(ExchangeTest, ASecondHeadOfOneAttemptFailsTheExchange) {
  struct Case {
    const char* name;
    std::uint16_t first_status;
    std::uint16_t second_status;
    HeaderList second_headers;
  };
  const Case cases[] = {
      {"a redirect while the body streams", 200, 302, {{"Location", "/other"}}},
      {"a plain head while the body streams", 200, 200, {}},
      {"a head while a redirect waits for the hook", 302, 200, {}},
  };
  std::vector<RedirectResponder> waiting;  // the hook answers only at the end
  for (const Case& c : cases) {
    ClientConfig config;
    config.redirect_hook = std::make_shared<const RedirectHook>(
        [&waiting](const RedirectInfo&, RedirectResponder responder) { waiting.push_back(std::move(responder)); });
    const std::size_t calls = transport->call_count();
    auto future = client(std::move(config)).send(HttpRequest::get("https://a.example/x"));
    auto call = transport->last_call();
    call->handle->head(c.first_status, {{"Location", "/next"}}, call->request.url);
    call->handle->chunk("first ");
    call->handle->head(c.second_status, c.second_headers, call->request.url);
    call->handle->chunk("second");
    call->handle->end();
    auto result = wait_for(future);
    ASSERT_FALSE(result.has_value()) << c.name << ": " << body_text(*result);
    EXPECT_EQ(result.error().message(), "the transport sent a second response head") << c.name;
    EXPECT_TRUE(call->handle->cancelled()) << c.name;
    EXPECT_EQ(transport->call_count(), calls + 1) << c.name << ": no attempt after the fault";
  }
  for (RedirectResponder& responder : waiting) responder.answer(RedirectAnswer::Follow);
  EXPECT_EQ(transport->call_count(), std::size(cases));
}

TEST_F(ExchangeTest, QuestionsAreAnsweredThroughTheHandle) {
  transport->caps.set(TransportCapabilities::kQuestions);
  auto future = client().send(HttpRequest::get("https://a.example/"));
  auto call = transport->last_call();
  call->handle->event(Question{7, CertificateQuestion{"a.example", {}, false}});
  call->handle->event(Question{8, CredentialQuestion{"realm", false}});
  respond_with(200)(*call);
  ASSERT_TRUE(wait_for(future).has_value());
  const auto answers = call->handle->answers();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].first, 7u);
  EXPECT_EQ(answers[0].second.kind, QuestionReply::Kind::NoOpinion);
  EXPECT_EQ(answers[1].first, 8u);
  EXPECT_EQ(answers[1].second.kind, QuestionReply::Kind::None);
}

TEST_F(ExchangeTest, UploadProgressAndMetricsReachTheCaller) {
  transport->responder = [](FakeCall& call) {
    if (call.request.url == "https://a.example/") {
      call.handle->head(307, {{"Location", "/next"}}, call.request.url);
      call.handle->end();
      return;
    }
    call.handle->event(ProgressEvent{4, 2});
    call.handle->event(ProgressEvent{4, 4});
    call.handle->head(200, {}, call.request.url);
    TransferMetrics metrics;
    metrics.protocol = "h2";
    call.handle->event(MetricsEvent{metrics});
    call.handle->end();
  };
  std::vector<std::pair<std::uint64_t, std::optional<std::uint64_t>>> progress;
  HttpRequest request = HttpRequest::get("https://a.example/");
  request.upload_progress = std::make_shared<const UploadProgress>(
      [&](std::uint64_t sent, std::optional<std::uint64_t> total) { progress.push_back({sent, total}); });
  auto future = client().send(std::move(request));
  auto result = wait_for(future);
  ASSERT_TRUE(result.has_value());
  ASSERT_TRUE(result->metrics.has_value());
  EXPECT_EQ(result->metrics->protocol, "h2");
  EXPECT_EQ(result->metrics->redirect_count, 1u);
  EXPECT_EQ(progress, (decltype(progress){{2, 4}, {4, 4}}));
}

}  // namespace
}  // namespace orv_part_http::client
