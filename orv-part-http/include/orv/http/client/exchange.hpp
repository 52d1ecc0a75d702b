#pragma once
// One request's life, from its first attempt through redirects to the end
// of its body. All state sits under one lock; whatever leaves the exchange
// (transport calls, handlers, callbacks, sinks, wakers, timer cancellations)
// is collected while the lock is held and carried out after it is released,
// so no outside code ever runs under it.

#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

#include "orv/async/timer.hpp"
#include "orv/async/waker.hpp"
#include "orv/http/client/authentication.hpp"
#include "orv/http/client/client.hpp"
#include "orv/http/client/decision.hpp"
#include "orv/http/client/request.hpp"
#include "orv/http/client/transport.hpp"
#include "orv/url/url.hpp"

namespace orv_part_http::client {

// A strong reference to an exchange that cancels it when dropped untaken:
// a head nobody collects does not leave its transfer running.
class ExchangeHandle {
 public:
  explicit ExchangeHandle(std::shared_ptr<Exchange> exchange) : exchange_(std::move(exchange)) {}
  ExchangeHandle(ExchangeHandle&& other) noexcept = default;
  ExchangeHandle& operator=(ExchangeHandle&&) = delete;
  ~ExchangeHandle();

  // Marks the handle taken and hands out the exchange.
  std::shared_ptr<Exchange> take();

 private:
  std::shared_ptr<Exchange> exchange_;
  bool taken_ = false;
};

struct ResponseHead {
  std::optional<std::uint64_t> content_length;
  HeaderList headers;
  std::string url;
  std::uint16_t status = 0;
  ExchangeHandle exchange;
};

using HeadOutcome = std::expected<ResponseHead, HttpError>;
using HeadCallback = std::move_only_function<void(HeadOutcome)>;

struct BodyChunk {
  Bytes bytes;
};
struct BodyEnd {};
struct BodyFailed {
  HttpError error;
};
using BodyEvent = std::variant<BodyChunk, BodyEnd, BodyFailed>;

class BodySink {
 public:
  virtual ~BodySink() = default;
  // False after a chunk means "stop": the exchange is cancelled.
  virtual bool on_event(BodyEvent event) = 0;
};

// What a handler answered; an answer of another kind than its decision
// asked for counts as no answer.
using DecisionAnswer = std::variant<RedirectAnswer, TrustAnswer, Credentials>;

class Exchange : public std::enable_shared_from_this<Exchange> {
 public:
  enum class Stage : std::uint8_t { AwaitingHead = 0, Streaming = 1, Finished = 2 };

  static std::shared_ptr<Exchange> start(const ClientInner& client, HttpRequest request,
                                         HeadCallback head_callback);

  void cancel();
  void install_sink(std::shared_ptr<BodySink> sink);
  void pump();
  std::optional<TransferMetrics> metrics() const;
  Stage stage() const;

  // The event sink of one attempt; events of older attempts are dropped.
  void on_event(std::uint64_t generation, TransportEvent event);
  // A handler's answer, or none when the decision time-out passed first.
  void answer_decision(std::uint64_t decision, std::optional<DecisionAnswer> answer);

  // Use start(); public only for make_shared.
  Exchange(std::shared_ptr<const ClientInner> plan, HttpRequest request, HeadCallback head_callback);

 private:
  class Actions;
  struct Grant {
    std::uint32_t credits;
  };
  struct Answer {
    std::uintptr_t token;
    QuestionReply reply;
  };
  using PendingOp = std::variant<Grant, Answer>;
  // What each kind of decision needs to resume. Redirect and challenge
  // decisions hold a response head back until they are answered.
  struct RedirectResume {
    HttpRequest redirected;
    HeadEvent head;
  };
  struct ChallengeResume {
    ChallengeAnswerPlan plan;
    orv_url::Url url;
    HeadEvent head;
  };
  struct TrustResume {
    std::uintptr_t token;
  };
  struct TransportCredentialResume {
    std::uintptr_t token;
  };
  struct Decision {
    std::uint64_t id = 0;
    std::variant<RedirectResume, ChallengeResume, TrustResume, TransportCredentialResume> resume;
    std::optional<orv_async::TimerId> timer;
  };
  // Calls the handler of a decision with the exchange and the decision's id.
  using Ask = std::move_only_function<void(const std::weak_ptr<Exchange>&, std::uint64_t)>;
  struct Body {
    std::deque<Bytes> chunks;
    std::optional<std::variant<BodyEnd, HttpError>> terminal;
    std::uint32_t outstanding = 0;
    bool ended = false;
    std::uint64_t received = 0;
    std::shared_ptr<BodySink> sink;
    bool busy = false;
    orv_async::Waker reader_waker;
  };

  void start_attempt();
  std::expected<TransportRequest, HttpError> prepare(const HttpRequest& request) const;
  void fail(HttpError error);
  void finish();

  // The *_locked steps run with mutex_ held and only add to `actions`.
  void handle_head(HeadEvent head, Actions& actions);
  bool follow_redirect(HeadEvent& head, const std::optional<orv_url::Url>& url, Actions& actions);
  bool answer_challenge(HeadEvent& head, Actions& actions);
  void apply_auth_step_locked(AuthStep step, HeadEvent head, Actions& actions);
  void handle_question(Question question, Actions& actions);
  void ask_transport_credentials_locked(std::uintptr_t token, const CredentialQuestion& question,
                                        Actions& actions);
  void resume_locked(Decision decision, std::optional<DecisionAnswer> answer, Actions& actions);
  std::uint64_t register_decision_locked(decltype(Decision::resume) resume);
  void ask_locked(std::uint64_t id, Ask ask, Actions& actions);
  void ask_provider_locked(std::uint64_t id, CredentialRequest asked, Actions& actions);
  bool holds_head_back_locked() const;
  void deliver_head_locked(HeadEvent head, Actions& actions);
  void restart_locked(HttpRequest request, Actions& actions);
  void fail_locked(HttpError error, Actions& actions);
  void settle_locked(Actions& actions);
  void cancel_handle_locked(Actions& actions);
  void grant_window_locked(Actions& actions);
  void accept_chunk_locked(Bytes bytes, Actions& actions);
  void wake_body_locked(Actions& actions);
  void send_op_locked(PendingOp op, Actions& actions);

  const std::shared_ptr<const ClientInner> plan_;
  // The origin the caller asked for; client-wide credentials never follow a
  // redirect away from it.
  const std::optional<orv_url::Origin> first_origin_;

  mutable std::mutex mutex_;
  Stage stage_ = Stage::AwaitingHead;
  HttpRequest request_;
  std::uint64_t generation_ = 0;
  std::shared_ptr<RequestHandle> handle_;
  std::vector<PendingOp> pending_ops_;
  bool transport_done_ = false;
  std::uint32_t redirects_ = 0;
  std::uint32_t auth_count_ = 0;  // authenticated retries; redirects keep counting
  bool transport_credentials_refused_ = false;
  // What the last authenticated retry sent, cached once a response other
  // than 401 or 407 shows it worked.
  std::optional<UsedCredentials> last_credentials_;
  HeadCallback head_callback_;
  std::optional<TransferMetrics> metrics_;
  Body body_;
  std::vector<Decision> decisions_;
  std::uint64_t next_decision_ = 0;
  std::optional<orv_async::TimerId> total_timer_;
};

}  // namespace orv_part_http::client
