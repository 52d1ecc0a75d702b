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
  void answer_redirect(std::uint64_t decision, std::optional<RedirectAnswer> answer);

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
  struct RedirectDecision {
    std::uint64_t id = 0;
    HttpRequest redirected;
    HeadEvent head;
    std::optional<orv_async::TimerId> timer;
  };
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
  void handle_question(Question question, Actions& actions);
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
  bool transport_credentials_refused_ = false;
  HeadCallback head_callback_;
  std::optional<TransferMetrics> metrics_;
  Body body_;
  std::vector<RedirectDecision> decisions_;
  std::uint64_t next_decision_ = 0;
  std::optional<orv_async::TimerId> total_timer_;
};

}  // namespace orv_part_http::client
