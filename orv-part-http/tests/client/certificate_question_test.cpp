// A transport's questions about a server's certificate chain: pinned keys
// decide first, then the application's trust check, else the transport.

#include <gtest/gtest.h>

#include <atomic>

#include "fake_transport.hpp"
#include "orv/http/client/client.hpp"
#include "test_certificate.hpp"

namespace orv_part_http::client {
namespace {

using testing::make_certificate;
using testing::respond_with;
using testing::wait_for;

class ScriptedTrustCheck final : public TrustCheck {
 public:
  explicit ScriptedTrustCheck(std::optional<TrustAnswer> answer) : answer_(answer) {}
  void check_chain(const TrustRequest& request, TrustResponder responder) override {
    asked += 1;
    last_host = request.host;
    last_chain_length = request.chain.size();
    if (answer_) responder.answer(*answer_);
  }
  std::atomic<int> asked = 0;
  std::string last_host;
  std::size_t last_chain_length = 0;

 private:
  std::optional<TrustAnswer> answer_;
};

TEST(CertificateQuestion, PinsDecideBeforeTheTrustCheck) {
  const auto leaf = make_certificate("leaf");
  const auto intermediate = make_certificate("intermediate");
  const auto stranger = make_certificate("stranger");
  using Kind = QuestionReply::Kind;
  enum class Check { None, Accepts, Rejects, Silent };
  struct Case {
    const char* name;
    std::vector<KeyPin> pins;
    Check check;
    bool accept_when_pinned;
    Kind expected;
    bool check_asked;
  };
  const std::vector<KeyPin> pinned_intermediate = {{"*.shop.example", intermediate.key_digest}};
  const std::vector<KeyPin> pinned_stranger = {{"www.shop.example", stranger.key_digest}};
  const std::vector<KeyPin> pinned_elsewhere = {{"bank.example", stranger.key_digest}};
  const Case kCases[] = {
      {"pinned key in the chain, accepted at once", pinned_intermediate, Check::Rejects, true,
       Kind::Accept, false},
      {"pinned key without the flag, no check", pinned_intermediate, Check::None, false, Kind::NoOpinion, false},
      {"pinned key without the flag goes to the check", pinned_intermediate, Check::Rejects, false,
       Kind::Reject, true},
      {"pins of the host miss the chain", pinned_stranger, Check::Accepts, true, Kind::Reject, false},
      {"no pin for the host, the check accepts", pinned_elsewhere, Check::Accepts, true, Kind::Accept,
       true},
      {"no pins, no check", {}, Check::None, true, Kind::NoOpinion, false},
      {"the check never answers", {}, Check::Silent, true, Kind::NoOpinion, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto transport = std::make_shared<testing::FakeTransport>();
    transport->caps.set(TransportCapabilities::kQuestions);
    std::shared_ptr<ScriptedTrustCheck> check;
    switch (c.check) {
      case Check::None: break;
      case Check::Accepts: check = std::make_shared<ScriptedTrustCheck>(TrustAnswer::Accept); break;
      case Check::Rejects: check = std::make_shared<ScriptedTrustCheck>(TrustAnswer::Reject); break;
      case Check::Silent: check = std::make_shared<ScriptedTrustCheck>(std::nullopt); break;
    }
    ClientConfig config;
    config.transport = transport;
    config.pinned_keys = c.pins;
    config.trust_check = check;
    config.decision_timeout = c.check == Check::Silent ? testing::kNoAnswerWait : testing::kAnswerWait;
    auto future = HttpClient::from_config(std::move(config)).send(HttpRequest::get("https://www.shop.example/"));
    auto call = transport->last_call();
    // Host names are compared in lower case.
    call->handle->event(
        Question{9, CertificateQuestion{"WWW.Shop.Example", {leaf.der, intermediate.der}, c.accept_when_pinned}});
    const auto answers = testing::wait_for_answers(*call->handle, 1);
    respond_with(200)(*call);
    ASSERT_TRUE(wait_for(future).has_value());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, 9u);
    EXPECT_EQ(answers[0].second.kind, c.expected);
    EXPECT_EQ(check && check->asked > 0, c.check_asked);
    if (c.check_asked) {
      EXPECT_EQ(check->last_host, "WWW.Shop.Example");
      EXPECT_EQ(check->last_chain_length, 2u);
    }
  }
}

}  // namespace
}  // namespace orv_part_http::client
