// Exchanges answering 401 and 407: where credentials come from (cache,
// provider, time-out), how often the exchange retries, and where the
// credentials may go.

#include <gtest/gtest.h>

#include "fake_transport.hpp"
#include "orv/http/client/client.hpp"
#include "scripted_provider.hpp"

namespace orv_part_http::client {
namespace {

using testing::FakeCall;
using testing::kAnswerWait;
using testing::kNoAnswerWait;
using testing::ScriptedProvider;
using testing::always;
using testing::body_text;
using testing::respond_with;
using testing::wait_for;

// Used as it stands for both server and proxy challenges; its realm, shop, is what the provider is
// expected to be asked about.
constexpr std::string_view kBasicChallenge = "Basic realm=\"shop\"";
// base64("ann:pw")
constexpr std::string_view kAnnHeader = "Basic YW5uOnB3";

// Lets in only requests whose Authorization is kAnnHeader and challenges
// the rest.
class Server {
 public:
  // The returned function keeps a pointer to this Server, which must outlive the requests it
  // answers. It reads challenge at each request, so a test can change the text at any time.
  std::function<void(FakeCall&)> responder() {
    return [this](FakeCall& call) {
      const auto authorization = find_header(call.request.headers, "authorization");
      // A request without the header compares unequal to the expected value and so falls into the
      // challenge branch.
      if (authorization == kAnnHeader) {
        respond_with(200, {}, "welcome")(call);
      } else {
        respond_with(401, {{"WWW-Authenticate", challenge}}, "denied")(call);
      }
    };
  }
  std::string challenge = std::string(kBasicChallenge);
};

class AuthenticationExchangeTest : public testing::FakeTransportTest {
 protected:
  // Installs the server's responder on the transport the fixture holds at that moment, so a test
  // that replaces transport must do so before calling this. A null provider stands for a client
  // without one.
  HttpClient client_with(std::shared_ptr<CredentialProvider> provider,
                         std::chrono::milliseconds decision_timeout = kAnswerWait) {
    transport->responder = server.responder();
    ClientConfig config;
    config.credential_provider = std::move(provider);
    config.decision_timeout = decision_timeout;
    return client(std::move(config));
  }
  // Copies the value into a string of its own. Calls are numbered from 0 in the order they were
  // sent, across all exchanges on this transport, and the number must be below call_count().
  std::optional<std::string> authorization_of(std::size_t call) const {
    auto value = find_header(transport->call(call)->request.headers, "authorization");
    return value ? std::optional<std::string>(*value) : std::nullopt;
  }

  Server server;
};

TEST_F(AuthenticationExchangeTest, ProvidedCredentialsAnswerTheChallengeAndAreCached) {
  auto provider = std::make_shared<ScriptedProvider>(always(PasswordCredentials{"ann", "pw"}));
  auto http = client_with(provider);

  auto first = http.send(HttpRequest::get("https://shop.example/orders?page=2"));
  auto result = wait_for(first);
  ASSERT_TRUE(result.has_value()) << result.error().message();
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(body_text(*result), "welcome");
  ASSERT_EQ(transport->call_count(), 2u);
  // The first attempt carries no credentials; the second repeats the same URL, query included,
  // with the header added.
  EXPECT_EQ(authorization_of(0), std::nullopt);
  EXPECT_EQ(authorization_of(1), kAnnHeader);
  EXPECT_EQ(transport->call(1)->request.url, "https://shop.example/orders?page=2");

  ASSERT_EQ(provider->asked().size(), 1u);
  const CredentialRequest asked = provider->asked()[0];
  EXPECT_EQ(asked.url, "https://shop.example/orders?page=2");
  EXPECT_EQ(asked.host, "shop.example");
  // The URL names no port, so this is the default for https.
  EXPECT_EQ(asked.port, 443);
  EXPECT_EQ(asked.realm, "shop");
  EXPECT_EQ(asked.scheme, ChallengeScheme::Basic);
  EXPECT_FALSE(asked.proxy);
  EXPECT_EQ(asked.attempt, 0u);

  // The next exchange to the same origin and realm answers from the cache.
  auto second = http.send(HttpRequest::get("https://shop.example/basket"));
  ASSERT_EQ(wait_for(second)->status, 200);
  EXPECT_EQ(provider->asked().size(), 1u);
  // Calls 0 and 1 belong to the first exchange. The second is challenged at call 2 and answered
  // from the cache at call 3, so cached credentials are not sent ahead of a challenge.
  EXPECT_EQ(authorization_of(3), kAnnHeader);

  // Another origin is asked about afresh.
  auto other = http.send(HttpRequest::get("http://shop.example/"));
  ASSERT_EQ(wait_for(other)->status, 200);
  ASSERT_EQ(provider->asked().size(), 2u);
  EXPECT_EQ(provider->asked()[1].port, 80);
}

TEST_F(AuthenticationExchangeTest, RefusedCredentialsAreNotCachedAndTheProviderIsAskedAgain) {
  // The attempt number is the only thing that tells a repeated question from a first one, so the
  // provider uses it to correct itself.
  auto provider = std::make_shared<ScriptedProvider>([](const CredentialRequest& request) {
    // Wrong at first, right on the second question of each exchange.
    return std::optional<Credentials>(PasswordCredentials{"ann", request.attempt == 0 ? "no" : "pw"});
  });
  auto http = client_with(provider);
  auto first = http.send(HttpRequest::get("https://shop.example/"));
  ASSERT_EQ(wait_for(first)->status, 200);
  ASSERT_EQ(provider->asked().size(), 2u);
  EXPECT_EQ(provider->asked()[1].attempt, 1u);

  // Only the password that worked was cached.
  auto second = http.send(HttpRequest::get("https://shop.example/"));
  ASSERT_EQ(wait_for(second)->status, 200);
  // Had the refused password been cached, it would have been refused again here and the provider
  // asked a third time.
  EXPECT_EQ(provider->asked().size(), 2u);
}

TEST_F(AuthenticationExchangeTest, AFourthChallengeIsTheResponse) {
  auto provider = std::make_shared<ScriptedProvider>(always(PasswordCredentials{"ann", "wrong"}));
  auto http = client_with(provider);
  auto future = http.send(HttpRequest::get("https://shop.example/"));
  auto result = wait_for(future);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->status, 401);
  EXPECT_EQ(body_text(*result), "denied");
  // The first request plus three retries. Each of the first three challenges leads to one
  // question, with attempts 0, 1 and 2; the fourth is passed on to the caller.
  EXPECT_EQ(transport->call_count(), 4u);
  ASSERT_EQ(provider->asked().size(), 3u);
  for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(provider->asked()[i].attempt, i);

  // Credentials that never worked stay out of the cache.
  auto again = http.send(HttpRequest::get("https://shop.example/"));
  ASSERT_EQ(wait_for(again)->status, 401);
  // Index 3 is the first question of the second exchange. Its attempt is back at 0, so the count
  // belongs to the exchange and not to the client.
  EXPECT_EQ(provider->asked()[3].attempt, 0u);
}

TEST_F(AuthenticationExchangeTest, WithoutCredentialsTheChallengeIsTheResponse) {
  struct Case {
    const char* name;
    std::shared_ptr<CredentialProvider> provider;
    std::string challenge;
    // How many questions the provider must have received; with no provider it is not checked.
    std::size_t asked;
    // False for the provider that stays silent, which selects the short wait so that the test does
    // not sit out the long one.
    bool answers = true;
  };
  // A provider is asked only if there is a challenge to answer, so the empty one leads to no
  // question. The digest row does ask, but without a nonce the credentials cannot be turned into
  // an answer, so the request is not repeated.
  const Case kCases[] = {
      {"no provider", nullptr, std::string(kBasicChallenge), 0},
      {"provider answers none", std::make_shared<ScriptedProvider>(always(NoCredentials{})),
       std::string(kBasicChallenge), 1},
      {"provider never answers",
       std::make_shared<ScriptedProvider>([](const CredentialRequest&) { return std::nullopt; }),
       std::string(kBasicChallenge), 1, false},
      {"no challenge to answer", std::make_shared<ScriptedProvider>(always(PasswordCredentials{"ann", "pw"})),
       "", 0},
      {"digest without a nonce",
       std::make_shared<ScriptedProvider>(always(PasswordCredentials{"ann", "pw"})),
       "Digest realm=\"shop\"", 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A fresh transport for each row keeps the expected call count at 1. It has to be in place
    // before client_with installs the responder on it.
    transport = std::make_shared<testing::FakeTransport>();
    server.challenge = c.challenge;
    auto future = client_with(c.provider, c.answers ? kAnswerWait : kNoAnswerWait)
                      .send(HttpRequest::get("https://shop.example/"));
    auto result = wait_for(future);
    ASSERT_TRUE(result.has_value()) << result.error().message();
    EXPECT_EQ(result->status, 401);
    // The response held back while the provider was asked keeps its body.
    EXPECT_EQ(body_text(*result), "denied");
    EXPECT_EQ(transport->call_count(), 1u);
    // The cast of a null provider gives null, so the row without a provider skips this check.
    if (auto* scripted = dynamic_cast<ScriptedProvider*>(c.provider.get())) {
      EXPECT_EQ(scripted->asked().size(), c.asked);
    }
  }
}

// Cancelling differs from having no credentials: the caller gets an error instead of the 401
// response, and no second request is sent.
TEST_F(AuthenticationExchangeTest, ProviderThatCancelsFailsTheExchange) {
  auto provider = std::make_shared<ScriptedProvider>(always(CancelCredentials{}));
  auto future = client_with(provider).send(HttpRequest::get("https://shop.example/"));
  auto result = wait_for(future);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message(), "request cancelled");
  EXPECT_EQ(transport->call_count(), 1u);
}

TEST_F(AuthenticationExchangeTest, ProxyChallengesAreAnsweredWithProxyAuthorization) {
  transport->responder = [](FakeCall& call) {
    if (find_header(call.request.headers, "proxy-authorization") == kAnnHeader) {
      respond_with(200)(call);
    } else {
      respond_with(407, {{"Proxy-Authenticate", std::string(kBasicChallenge)}})(call);
    }
  };
  auto provider = std::make_shared<ScriptedProvider>(always(PasswordCredentials{"ann", "pw"}));
  ClientConfig config;
  config.credential_provider = provider;
  HttpRequest request = HttpRequest::get("https://shop.example/");
  // The caller's own header goes out with the first request and is refused. The retry must put the
  // provided credentials in its place.
  request.headers = {{"proxy-authorization", "Basic stale"}};
  auto future = client(std::move(config)).send(std::move(request));
  ASSERT_EQ(wait_for(future)->status, 200);
  ASSERT_EQ(provider->asked().size(), 1u);
  EXPECT_TRUE(provider->asked()[0].proxy);
  // Replaced, not doubled.
  const HeaderList& sent = transport->call(1)->request.headers;
  EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                          [](const Header& h) { return header_name_equals(h.name, "proxy-authorization"); }),
            1);
  // Credentials meant for the proxy must not reach the server through the other header.
  EXPECT_EQ(find_header(sent, "authorization"), std::nullopt);
}

TEST_F(AuthenticationExchangeTest, CredentialsStayBehindWhenARedirectLeavesTheOrigin) {
  // a.example lets ann in and sends her to b.example, which challenges too.
  transport->responder = [](FakeCall& call) {
    // The order of the branches matters: ann on a.example is redirected, then any other request
    // there, or one without credentials, is challenged. What remains is b.example with some
    // Authorization, so credentials carried across would show as a 200 instead of the expected
    // 401.
    const bool on_a = call.request.url.starts_with("https://a.example/");
    const auto authorization = find_header(call.request.headers, "authorization");
    if (on_a && authorization == kAnnHeader) {
      call.handle->head(302, {{"Location", "https://b.example/landing"}}, call.request.url);
      call.handle->end();
    } else if (on_a || !authorization) {
      respond_with(401, {{"WWW-Authenticate", std::string(kBasicChallenge)}})(call);
    } else {
      respond_with(200)(call);
    }
  };
  auto provider = std::make_shared<ScriptedProvider>([](const CredentialRequest& request) {
    // Nothing for b.example.
    return std::optional<Credentials>(request.host == "a.example"
                                          ? Credentials(PasswordCredentials{"ann", "pw"})
                                          : Credentials(NoCredentials{}));
  });
  ClientConfig config;
  config.credential_provider = provider;
  auto future = client(std::move(config)).send(HttpRequest::get("https://a.example/start"));
  auto result = wait_for(future);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->status, 401);
  // Call 0 is challenged by a.example, call 1 brings the credentials and is redirected, and call 2
  // reaches b.example without them. Its challenge becomes the response because the provider has
  // nothing for that host.
  ASSERT_EQ(transport->call_count(), 3u);
  EXPECT_EQ(transport->call(2)->request.url, "https://b.example/landing");
  EXPECT_EQ(find_header(transport->call(2)->request.headers, "authorization"), std::nullopt);
  ASSERT_EQ(provider->asked().size(), 2u);
  EXPECT_EQ(provider->asked()[1].url, "https://b.example/landing");
}

TEST_F(AuthenticationExchangeTest, TransportCredentialQuestionsGoToTheProvider) {
  struct Case {
    const char* name;
    std::optional<Credentials> answer;  // none: the provider never answers
    QuestionReply expected;
  };
  // A bearer token travels as the secret with an empty user. Declining and not answering in time
  // give the transport the same reply, None.
  const Case kCases[] = {
      {"password", PasswordCredentials{"ann", "pw"}, {QuestionReply::Kind::Credentials, "ann", "pw"}},
      {"bearer", BearerCredentials{"tok"}, {QuestionReply::Kind::Credentials, "", "tok"}},
      {"cancel", CancelCredentials{}, {QuestionReply::Kind::Cancel, "", ""}},
      {"none", NoCredentials{}, {QuestionReply::Kind::None, "", ""}},
      {"no answer in time", std::nullopt, {QuestionReply::Kind::None, "", ""}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    transport = std::make_shared<testing::FakeTransport>();
    transport->caps.set(TransportCapabilities::kQuestions);
    // The answer is copied into the function, so the provider does not depend on the row of the
    // table.
    auto provider = std::make_shared<ScriptedProvider>(
        [answer = c.answer](const CredentialRequest&) { return answer; });
    ClientConfig config;
    config.credential_provider = provider;
    config.decision_timeout = c.answer ? kAnswerWait : kNoAnswerWait;
    auto future = client(std::move(config)).send(HttpRequest::get("https://shop.example/"));
    auto call = transport->last_call();
    // The number 5 identifies the question, and the reply must carry it back. The realm and the
    // proxy flag given here must reach the provider unchanged.
    call->handle->event(Question{5, CredentialQuestion{"vault", true}});
    // Awaited before the response is sent, because in the row without an answer the reply comes
    // only after the decision time-out.
    const auto answers = testing::wait_for_answers(*call->handle, 1);
    respond_with(200)(*call);
    ASSERT_TRUE(wait_for(future).has_value());
    ASSERT_EQ(provider->asked().size(), 1u);
    EXPECT_EQ(provider->asked()[0].realm, "vault");
    EXPECT_TRUE(provider->asked()[0].proxy);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, 5u);
    EXPECT_EQ(answers[0].second.kind, c.expected.kind);
    EXPECT_EQ(answers[0].second.user, c.expected.user);
    EXPECT_EQ(answers[0].second.secret, c.expected.secret);
  }
}

// The provider would give a password for the realm shop, but having declined the transport's
// question it is not asked again in this exchange. The 401 that follows goes to the caller after a
// single request.
TEST_F(AuthenticationExchangeTest, ChallengesAfterARefusedTransportQuestionAreTheResponse) {
  transport->caps.set(TransportCapabilities::kQuestions);
  auto provider = std::make_shared<ScriptedProvider>([](const CredentialRequest& request) {
    // Answers by realm, so a question about shop would lead to a retry and show up in both counts
    // at the end.
    return std::optional<Credentials>(request.realm == "vault" ? Credentials(NoCredentials{})
                                                               : Credentials(PasswordCredentials{"ann", "pw"}));
  });
  ClientConfig config;
  config.credential_provider = provider;
  auto future = client(std::move(config)).send(HttpRequest::get("https://shop.example/"));
  auto call = transport->last_call();
  call->handle->event(Question{5, CredentialQuestion{"vault", false}});
  respond_with(401, {{"WWW-Authenticate", std::string(kBasicChallenge)}})(*call);
  auto result = wait_for(future);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->status, 401);
  EXPECT_EQ(provider->asked().size(), 1u);
  EXPECT_EQ(transport->call_count(), 1u);
}

}  // namespace
}  // namespace orv_part_http::client
