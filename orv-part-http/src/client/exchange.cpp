#include "orv/http/client/exchange.hpp"

#include "exchange_actions.hpp"
#include "orv/base/log.hpp"
#include "orv/http/client/redirect.hpp"

namespace orv_part_http::client {

namespace {

// The sink handed to the transport for one attempt.
class AttemptContext final : public TransportEventSink {
 public:
  AttemptContext(std::shared_ptr<Exchange> exchange, std::uint64_t generation)
      : exchange_(std::move(exchange)), generation_(generation) {}
  void on_event(TransportEvent event) override { exchange_->on_event(generation_, std::move(event)); }

 private:
  std::shared_ptr<Exchange> exchange_;
  std::uint64_t generation_;
};

bool is_loopback(const orv_url::Host& host) {
  if (const auto* domain = std::get_if<orv_url::Domain>(&host)) {
    std::string_view name = domain->ascii;
    while (!name.empty() && name.back() == '.') name.remove_suffix(1);
    return header_name_equals(name, "localhost");
  }
  if (const auto* v4 = std::get_if<orv_url::Ipv4>(&host)) return (v4->address >> 24) == 127;
  if (const auto* v6 = std::get_if<orv_url::Ipv6>(&host)) {
    return v6->pieces == std::array<std::uint16_t, 8>{0, 0, 0, 0, 0, 0, 0, 1};
  }
  return false;
}

bool has_usable_host(const orv_url::Url& url) {
  return url.host() && !std::holds_alternative<orv_url::EmptyHost>(*url.host());
}

std::optional<orv_url::Origin> origin_of(std::string_view url) {
  auto parsed = orv_url::Url::parse(url);
  if (!parsed) return std::nullopt;
  return parsed->origin();
}

constexpr std::uint32_t kBodyWindow = 4;
constexpr std::uint32_t kBodyWindowLow = 2;

}  // namespace

// ---- starting -------------------------------------------------------------

Exchange::Exchange(std::shared_ptr<const ClientInner> plan, HttpRequest request,
                   HeadCallback head_callback)
    : plan_(std::move(plan)),
      first_origin_(origin_of(request.url)),
      request_(std::move(request)),
      head_callback_(std::move(head_callback)) {}

std::shared_ptr<Exchange> Exchange::start(const ClientInner& client, HttpRequest request,
                                          HeadCallback head_callback) {
  // The transport is chosen for the URL its attempts are sent to, the
  // parser's form of the request's text (see prepare), so that a simulation
  // that takes a request also finds it among its routes.
  const auto parsed = orv_url::Url::parse(request.url);
  auto plan = client.for_request(method_name(request.method), parsed ? parsed->href() : request.url);
  const std::optional<Duration> total = request.total_timeout ? request.total_timeout
                                                              : plan->total_timeout;
  const auto& caps = plan->capabilities;
  const bool refused =
      (plan->redirect_hook && !caps.has(TransportCapabilities::kUnfollowedRedirects) &&
       std::holds_alternative<RedirectFollow>(plan->redirect_policy)) ||
      ((!plan->pinned_keys.empty() || plan->trust_check) &&
       !caps.has(TransportCapabilities::kQuestions)) ||
      (plan->transport_settings.client_identity &&
       !caps.has(TransportCapabilities::kClientIdentity));

  auto exchange = std::make_shared<Exchange>(plan, std::move(request), std::move(head_callback));
  if (refused) {
    exchange->fail(HttpError::unsupported());
    return exchange;
  }
  if (total) {
    auto on_deadline = [weak = std::weak_ptr<Exchange>(exchange)] {
      if (auto alive = weak.lock()) alive->fail(HttpError::timed_out());
    };
    if (plan->clock) {
      plan->clock->schedule(*total, std::move(on_deadline));
    } else {
      const orv_async::TimerId timer = orv_async::schedule_async_timer(*total, std::move(on_deadline));
      bool finished;
      {
        std::lock_guard lock(exchange->mutex_);
        finished = exchange->stage_ == Stage::Finished;
        if (!finished) exchange->total_timer_ = timer;
      }
      if (finished) orv_async::cancel_async_timer(timer);
    }
  }
  exchange->start_attempt();
  return exchange;
}

void Exchange::start_attempt() {
  HttpRequest request;
  std::uint64_t generation;
  {
    std::lock_guard lock(mutex_);
    if (stage_ == Stage::Finished) return;
    request = request_;
    generation = generation_;
  }
  // The transport may be the application's own; one that faults would leave
  // the exchange without an outcome for ever.
  std::expected<TransportRequest, HttpError> prepared =
      std::unexpected(HttpError::transport("the transport failed to start the request"));
  std::shared_ptr<RequestHandle> handle;
  const bool started = run_application_handler("the transport", [&] {
    prepared = prepare(request);
    if (!prepared) return;
    handle = plan_->transport->start_request(std::move(*prepared),
                                             std::make_shared<AttemptContext>(shared_from_this(), generation));
  });
  if (!started) prepared = std::unexpected(HttpError::transport("the transport failed to start the request"));
  if (!prepared) {
    // A preparation error only counts for the attempt it was made for.
    Actions actions;
    std::lock_guard lock(mutex_);
    if (generation == generation_) fail_locked(std::move(prepared.error()), actions);
    return;
  }

  Actions actions;
  std::lock_guard lock(mutex_);
  if (generation != generation_ || transport_done_ || stage_ == Stage::Finished) {
    actions.add([handle] { run_application_handler("the transport", [&] { handle->cancel(); }); });
    return;
  }
  handle_ = std::move(handle);
  for (PendingOp& op : std::exchange(pending_ops_, {})) send_op_locked(std::move(op), actions);
}

std::expected<TransportRequest, HttpError> Exchange::prepare(const HttpRequest& request) const {
  auto url = orv_url::Url::parse(request.url);
  if (!url || (url->scheme() != "http" && url->scheme() != "https") || !has_usable_host(*url)) {
    return std::unexpected(HttpError::bad_url(request.url));
  }

  if (!(request.allow_expensive && request.allow_constrained) && !is_loopback(*url->host())) {
    const NetworkStatus status = plan_->transport->network_status();
    if (status.is_expensive() && !request.allow_expensive) {
      return std::unexpected(HttpError::network_restricted(NetworkCost::Expensive));
    }
    if (status.is_constrained() && !request.allow_constrained) {
      return std::unexpected(HttpError::network_restricted(NetworkCost::Constrained));
    }
  }

  HeaderList headers;
  const bool away_from_first_origin = !first_origin_ || !first_origin_->same_as(url->origin());
  for (const Header& header : plan_->default_headers) {
    if (has_header(request.headers, header.name)) continue;
    // A redirect chose this origin, not the caller: client-wide credentials
    // stay with the origin the request was sent to.
    if (away_from_first_origin && is_credential_header(header.name)) continue;
    headers.push_back(header);
  }
  headers.insert(headers.end(), request.headers.begin(), request.headers.end());

  if (plan_->cookie_jar && !has_header(headers, "cookie")) {
    if (auto cookies = plan_->cookie_jar->cookie_header(*url)) {
      headers.push_back({"Cookie", std::move(*cookies)});
    }
  }

  auto body = prepare_body(request.body, headers);
  if (!body) return std::unexpected(std::move(body.error()));

  if (auto refused = unsendable_header_message(headers)) {
    return std::unexpected(HttpError::transport(std::move(*refused)));
  }

  TransportRequest out;
  out.method = std::string(method_name(request.method));
  // The form the cookies, credentials and cost policy were decided on: a
  // transport that re-read the raw text could pick another host.
  out.url = url->href();
  out.headers = std::move(headers);
  out.protocols = request.protocols;
  out.body = std::move(*body);
  out.transport_float = request.transport_float;
  out.timeout = request.operation_timeout.value_or(plan_->operation_timeout);
  out.allow_expensive = request.allow_expensive;
  out.allow_constrained = request.allow_constrained;
  out.allow_cellular = request.allow_cellular;
  return out;
}

// ---- transport events -----------------------------------------------------

void Exchange::on_event(std::uint64_t generation, TransportEvent event) {
  Actions actions;
  std::shared_ptr<RequestHandle> released;
  std::unique_lock lock(mutex_);
  if (generation != generation_ || stage_ == Stage::Finished) {
    lock.unlock();
    return;
  }
  if (auto* head = std::get_if<HeadEvent>(&event)) {
    // A transport owes one head per attempt. A second one taken as a new
    // response would splice its body onto the first's, or restart under a
    // body already handed out.
    if (stage_ == Stage::Streaming || holds_head_back_locked()) {
      fail_locked(HttpError::transport("the transport sent a second response head"), actions);
    } else {
      handle_head(std::move(*head), actions);
    }
  } else if (auto* chunk = std::get_if<ChunkEvent>(&event)) {
    if (stage_ == Stage::Streaming || holds_head_back_locked()) {
      accept_chunk_locked(std::move(chunk->bytes), actions);
    }
  } else if (auto* progress = std::get_if<ProgressEvent>(&event)) {
    if (auto handler = request_.upload_progress) {
      actions.add([handler, sent = progress->sent, total = progress->total] {
        run_application_handler("the upload progress handler", [&] { (*handler)(sent, total); });
      });
    }
  } else if (auto* question = std::get_if<Question>(&event)) {
    handle_question(std::move(*question), actions);
  } else if (auto* metrics = std::get_if<MetricsEvent>(&event)) {
    metrics_ = metrics->metrics;
    metrics_->redirect_count = redirects_;
  } else if (std::holds_alternative<EndEvent>(event)) {
    transport_done_ = true;
    released = std::move(handle_);
    if (stage_ == Stage::Streaming) {
      if (!body_.terminal && !body_.ended) body_.terminal = BodyEnd{};
      wake_body_locked(actions);
    } else if (!holds_head_back_locked()) {
      fail_locked(HttpError::transport("the exchange ended without a response"), actions);
    }
  } else if (auto* failed = std::get_if<FailedEvent>(&event)) {
    transport_done_ = true;
    released = std::move(handle_);
    fail_locked(std::move(failed->error), actions);
  }
  lock.unlock();
  released.reset();
  actions.run();
}

void Exchange::handle_head(HeadEvent head, Actions& actions) {
  std::optional<orv_url::Url> url;
  if (auto parsed = orv_url::Url::parse(head.url)) {
    url = std::move(*parsed);
  } else if (auto current = orv_url::Url::parse(request_.url)) {
    url = std::move(*current);
  }
  if (plan_->cookie_jar && url && plan_->cookie_jar->store_response_cookies(*url, head.headers) &&
      plan_->cookie_jar->file()) {
    // Writing the file is outside work: it runs after unlocking, before the
    // head is delivered. A failed save keeps the jar's previous file.
    actions.add([jar = plan_->cookie_jar] {
      if (auto saved = jar->save(); !saved) {
        ORV_LOG(orv::log::warn, "orv_part_http::client", "{}; the previous file is kept", saved.error().message);
      }
    });
  }
  if (follow_redirect(head, url, actions)) return;
  // Three authenticated retries at most: the fourth challenge is the response.
  if ((head.status == 401 || head.status == 407) && !transport_credentials_refused_ &&
      auth_count_ <= 2 && answer_challenge(head, actions)) {
    return;
  }
  deliver_head_locked(std::move(head), actions);
}

bool Exchange::follow_redirect(HeadEvent& head, const std::optional<orv_url::Url>& url,
                               Actions& actions) {
  const auto* follow = std::get_if<RedirectFollow>(&plan_->redirect_policy);
  const std::uint16_t status = head.status;
  const bool redirect_status =
      status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
  if (!plan_->capabilities.has(TransportCapabilities::kUnfollowedRedirects) || !redirect_status ||
      !follow || !url) {
    return false;
  }
  const auto location = find_header(head.headers, "location");
  if (!location) return false;
  auto target = url->join(*location);
  if (!target || (target->scheme() != "http" && target->scheme() != "https")) return false;
  // A Location without a fragment keeps the one the request was made with,
  // as HTTP has it: a joined reference would drop it.
  if (!target->fragment() && url->fragment()) {
    if (auto kept = target->join("#" + *url->fragment())) target = std::move(kept);
  }

  if (redirects_ >= follow->max) {
    fail_locked(HttpError::too_many_redirects(), actions);
    return true;
  }
  HttpRequest next = redirected_request(request_, status, *url, *target);
  if (!plan_->redirect_hook) {
    redirects_ += 1;
    restart_locked(std::move(next), actions);
    return true;
  }

  RedirectInfo info{url->href(), target->href(), std::string(method_name(request_.method)), status,
                    redirects_};
  const std::uint64_t id = register_decision_locked(RedirectResume{std::move(next), std::move(head)});
  ask_locked(id,
             [hook = plan_->redirect_hook, info = std::move(info)](const std::weak_ptr<Exchange>& weak,
                                                                  std::uint64_t id) {
               run_application_handler("the redirect hook", [&] { (*hook)(info, RedirectResponder(weak, id)); });
             },
             actions);
  return true;
}

void Exchange::send_op_locked(PendingOp op, Actions& actions) {
  if (handle_) {
    auto handle = handle_;
    if (auto* grant = std::get_if<Grant>(&op)) {
      actions.add([handle, credits = grant->credits] {
        run_application_handler("the transport", [&] { handle->grant(credits); });
      });
    } else {
      actions.add([handle, answer = std::move(std::get<Answer>(op))]() mutable {
        run_application_handler("the transport", [&] { handle->answer(answer.token, std::move(answer.reply)); });
      });
    }
  } else if (!transport_done_) {
    pending_ops_.push_back(std::move(op));
  }
}

// ---- heads, restarts, failure ---------------------------------------------

void Exchange::deliver_head_locked(HeadEvent head, Actions& actions) {
  remember_credentials(*plan_->credential_cache, std::exchange(last_credentials_, std::nullopt),
                       head.status);
  stage_ = Stage::Streaming;
  grant_window_locked(actions);
  if (head_callback_) {
    actions.add([callback = std::move(head_callback_), head = std::move(head),
                 self = shared_from_this()]() mutable {
      callback(ResponseHead{head.content_length, std::move(head.headers), std::move(head.url),
                            head.status, ExchangeHandle(std::move(self))});
    });
    head_callback_ = nullptr;
  }
  if (transport_done_) {
    if (!body_.terminal && !body_.ended) body_.terminal = BodyEnd{};
    wake_body_locked(actions);
  }
}

void Exchange::restart_locked(HttpRequest request, Actions& actions) {
  cancel_handle_locked(actions);
  generation_ += 1;
  transport_done_ = false;
  pending_ops_.clear();
  body_.chunks.clear();
  body_.outstanding = 0;
  body_.terminal.reset();
  body_.received = 0;
  request_ = std::move(request);
  stage_ = Stage::AwaitingHead;
  actions.add([self = shared_from_this()] { self->start_attempt(); });
}

void Exchange::fail(HttpError error) {
  Actions actions;
  std::lock_guard lock(mutex_);
  fail_locked(std::move(error), actions);
}

void Exchange::fail_locked(HttpError error, Actions& actions) {
  switch (stage_) {
    case Stage::AwaitingHead:
      stage_ = Stage::Finished;
      settle_locked(actions);
      if (head_callback_) {
        actions.add([callback = std::move(head_callback_), error = std::move(error)]() mutable {
          callback(std::unexpected(std::move(error)));
        });
        head_callback_ = nullptr;
      }
      break;
    case Stage::Streaming:
      cancel_handle_locked(actions);
      if (!body_.terminal && !body_.ended) body_.terminal = std::move(error);
      wake_body_locked(actions);
      break;
    case Stage::Finished: break;
  }
}

void Exchange::finish() {
  Actions actions;
  std::lock_guard lock(mutex_);
  if (stage_ == Stage::Finished) return;
  stage_ = Stage::Finished;
  settle_locked(actions);
}

void Exchange::settle_locked(Actions& actions) {
  cancel_handle_locked(actions);
  pending_ops_.clear();
  for (const Decision& decision : decisions_) {
    if (decision.timer) actions.add([timer = *decision.timer] { orv_async::cancel_async_timer(timer); });
  }
  // The decisions' requests are released after unlocking, with the actions.
  actions.add([dropped = std::move(decisions_)] {});
  decisions_.clear();
  if (total_timer_) {
    actions.add([timer = *total_timer_] { orv_async::cancel_async_timer(timer); });
    total_timer_.reset();
  }
}

void Exchange::cancel_handle_locked(Actions& actions) {
  if (auto handle = std::move(handle_))
    actions.add([handle] { run_application_handler("the transport", [&] { handle->cancel(); }); });
}

void Exchange::cancel() {
  Actions actions;
  HeadCallback callback;
  std::shared_ptr<BodySink> sink;
  orv_async::Waker waker;
  {
    std::lock_guard lock(mutex_);
    if (stage_ == Stage::Finished) return;
    stage_ = Stage::Finished;
    body_.ended = true;
    body_.terminal.reset();
    body_.chunks.clear();
    waker = std::move(body_.reader_waker);
    settle_locked(actions);
    callback = std::move(head_callback_);
    head_callback_ = nullptr;
    sink = std::move(body_.sink);
  }
  // Dropping these closes the caller's slot: it sees Cancelled.
  callback = nullptr;
  sink.reset();
  actions.run();
}

Exchange::Stage Exchange::stage() const {
  std::lock_guard lock(mutex_);
  return stage_;
}

std::optional<TransferMetrics> Exchange::metrics() const {
  std::lock_guard lock(mutex_);
  return metrics_;
}

ExchangeHandle::~ExchangeHandle() {
  if (exchange_ && !taken_) exchange_->cancel();
}

std::shared_ptr<Exchange> ExchangeHandle::take() {
  taken_ = true;
  return exchange_;
}

// ---- body -----------------------------------------------------------------

void Exchange::grant_window_locked(Actions& actions) {
  if (body_.ended) return;
  const std::size_t in_window = body_.chunks.size() + body_.outstanding;
  if (in_window > kBodyWindowLow) return;
  const auto credits = static_cast<std::uint32_t>(kBodyWindow - in_window);
  body_.outstanding += credits;
  send_op_locked(Grant{credits}, actions);
}

void Exchange::accept_chunk_locked(Bytes bytes, Actions& actions) {
  body_.received += bytes.size();
  if (body_.outstanding > 0) body_.outstanding -= 1;
  body_.chunks.push_back(std::move(bytes));
  wake_body_locked(actions);
}

void Exchange::wake_body_locked(Actions& actions) {
  if (body_.sink) {
    actions.add([self = shared_from_this()] { self->pump(); });
  } else {
    actions.add([waker = std::exchange(body_.reader_waker, orv_async::Waker{})] { waker.wake(); });
  }
}

void Exchange::install_sink(std::shared_ptr<BodySink> sink) {
  std::shared_ptr<BodySink> replaced;
  {
    std::lock_guard lock(mutex_);
    // A body that has ended (its final event given out, or the exchange
    // cancelled) has no event left for a sink. A head may still be on its
    // way to its collector when the caller cancels: given End, that
    // collector would pass the cut body off as the whole response.
    if (body_.ended) {
      replaced = std::move(sink);
    } else {
      replaced = std::exchange(body_.sink, std::move(sink));
    }
  }
  replaced.reset();
  pump();
}

void Exchange::pump() {
  for (;;) {
    std::shared_ptr<BodySink> sink;
    BodyEvent event;
    bool final_event = false;
    {
      Actions actions;
      std::unique_lock lock(mutex_);
      if (body_.busy || !body_.sink) return;
      sink = std::move(body_.sink);
      if (!body_.chunks.empty()) {
        event = BodyChunk{std::move(body_.chunks.front())};
        body_.chunks.pop_front();
        grant_window_locked(actions);
      } else if (!body_.terminal) {
        if (!body_.ended) {
          body_.sink = std::move(sink);
          return;
        }
        body_.ended = true;
        event = BodyEnd{};
        final_event = true;
      } else {
        auto terminal = std::move(*body_.terminal);
        body_.terminal.reset();
        body_.ended = true;
        if (auto* error = std::get_if<HttpError>(&terminal)) {
          event = BodyFailed{std::move(*error)};
        } else {
          event = BodyEnd{};
        }
        final_event = true;
      }
      body_.busy = true;
      lock.unlock();
      actions.run();
    }

    if (final_event) {
      finish();
      sink->on_event(std::move(event));
      {
        std::lock_guard lock(mutex_);
        body_.busy = false;
      }
      return;
    }

    const bool keep = sink->on_event(std::move(event));
    std::shared_ptr<BodySink> released;
    bool finished;
    {
      std::lock_guard lock(mutex_);
      body_.busy = false;
      finished = stage_ == Stage::Finished && body_.chunks.empty() && !body_.terminal;
      if (keep && !finished) {
        released = std::exchange(body_.sink, std::move(sink));
      }
    }
    released.reset();
    if (!keep) {
      sink.reset();
      cancel();
      return;
    }
    if (finished) return;
  }
}

}  // namespace orv_part_http::client
