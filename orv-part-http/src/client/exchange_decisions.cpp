// The decisions an exchange waits for (redirect hook, credential provider,
// trust check), answering 401 and 407, and the transport's questions.

#include <algorithm>

#include "exchange_actions.hpp"
#include "orv/http/client/key_pins.hpp"

namespace orv_part_http::client {

// ---- authentication -------------------------------------------------------

bool Exchange::answer_challenge(HeadEvent& head, Actions& actions) {
  // Credentials belong to the URL the request was sent to: its origin keys
  // the cache and its path is what a Digest answer signs.
  auto url = orv_url::Url::parse(request_.url);
  if (!url) return false;
  auto plan = plan_challenge_answer(head.headers, head.status, *url, plan_->capabilities,
                                    *plan_->credential_cache, auth_count_);
  if (!plan) return false;
  if (plan->cached) {
    AuthStep step = authenticate(request_, plan->challenge, plan->request, *url, *plan->cached);
    apply_auth_step_locked(std::move(step), std::move(head), actions);
    return true;
  }
  if (!plan_->credential_provider) return false;
  CredentialRequest asked = plan->request;
  const std::uint64_t id =
      register_decision_locked(ChallengeResume{std::move(*plan), std::move(*url), std::move(head)});
  ask_provider_locked(id, std::move(asked), actions);
  return true;
}

void Exchange::apply_auth_step_locked(AuthStep step, HeadEvent head, Actions& actions) {
  if (auto* retry = std::get_if<RetryWithCredentials>(&step)) {
    auth_count_ += 1;
    last_credentials_ = std::move(retry->used);
    restart_locked(std::move(retry->request), actions);
  } else if (std::holds_alternative<CancelForCredentials>(step)) {
    fail_locked(HttpError::cancelled(), actions);
  } else {
    deliver_head_locked(std::move(head), actions);
  }
}

// ---- decisions ------------------------------------------------------------

std::uint64_t Exchange::register_decision_locked(decltype(Decision::resume) resume) {
  const std::uint64_t id = next_decision_++;
  decisions_.push_back({id, std::move(resume), std::nullopt});
  return id;
}

void Exchange::ask_locked(std::uint64_t id, Ask ask, Actions& actions) {
  actions.add([self = shared_from_this(), id, ask = std::move(ask)]() mutable {
    std::weak_ptr<Exchange> weak = self;
    const orv_async::TimerId timer =
        orv_async::schedule_async_timer(self->plan_->decision_timeout, [weak, id] {
          if (auto alive = weak.lock()) alive->answer_decision(id, std::nullopt);
        });
    bool pending = false;
    {
      std::lock_guard lock(self->mutex_);
      for (auto& decision : self->decisions_) {
        if (decision.id == id) {
          decision.timer = timer;
          pending = true;
        }
      }
    }
    if (!pending) orv_async::cancel_async_timer(timer);
    ask(weak, id);
  });
}

void Exchange::ask_provider_locked(std::uint64_t id, CredentialRequest asked, Actions& actions) {
  ask_locked(id,
             [provider = plan_->credential_provider, asked = std::move(asked)](
                 const std::weak_ptr<Exchange>& weak, std::uint64_t id) {
               run_application_handler("the credential provider", [&] {
                 provider->request_credentials(asked, [weak, id](Credentials credentials) {
                   if (auto alive = weak.lock()) alive->answer_decision(id, std::move(credentials));
                 });
               });
             },
             actions);
}

bool Exchange::holds_head_back_locked() const {
  return std::any_of(decisions_.begin(), decisions_.end(), [](const Decision& decision) {
    return std::holds_alternative<RedirectResume>(decision.resume) ||
           std::holds_alternative<ChallengeResume>(decision.resume);
  });
}

void Exchange::answer_decision(std::uint64_t id, std::optional<DecisionAnswer> answer) {
  Actions actions;
  std::optional<Decision> decision;
  std::unique_lock lock(mutex_);
  auto it = std::find_if(decisions_.begin(), decisions_.end(),
                         [id](const Decision& d) { return d.id == id; });
  if (it == decisions_.end()) return;
  decision = std::move(*it);
  decisions_.erase(it);
  if (decision->timer) actions.add([timer = *decision->timer] { orv_async::cancel_async_timer(timer); });
  if (stage_ != Stage::Finished) resume_locked(std::move(*decision), std::move(answer), actions);
  lock.unlock();
  decision.reset();
  actions.run();
}

namespace {
template <typename T>
std::optional<T> answer_as(const std::optional<DecisionAnswer>& answer) {
  if (answer) {
    if (const auto* value = std::get_if<T>(&*answer)) return *value;
  }
  return std::nullopt;
}
}  // namespace

void Exchange::resume_locked(Decision decision, std::optional<DecisionAnswer> answer,
                             Actions& actions) {
  if (auto* redirect = std::get_if<RedirectResume>(&decision.resume)) {
    switch (answer_as<RedirectAnswer>(answer).value_or(RedirectAnswer::Follow)) {
      case RedirectAnswer::Stop: deliver_head_locked(std::move(redirect->head), actions); break;
      case RedirectAnswer::Cancel: fail_locked(HttpError::cancelled(), actions); break;
      case RedirectAnswer::Follow:
        redirects_ += 1;
        restart_locked(std::move(redirect->redirected), actions);
        break;
    }
  } else if (auto* challenge = std::get_if<ChallengeResume>(&decision.resume)) {
    const Credentials credentials = answer_as<Credentials>(answer).value_or(NoCredentials{});
    AuthStep step = authenticate(request_, challenge->plan.challenge, challenge->plan.request,
                                 challenge->url, credentials);
    apply_auth_step_locked(std::move(step), std::move(challenge->head), actions);
  } else if (auto* trust = std::get_if<TrustResume>(&decision.resume)) {
    QuestionReply reply;
    switch (answer_as<TrustAnswer>(answer).value_or(TrustAnswer::NoOpinion)) {
      case TrustAnswer::Accept: reply.kind = QuestionReply::Kind::Accept; break;
      case TrustAnswer::Reject: reply.kind = QuestionReply::Kind::Reject; break;
      case TrustAnswer::NoOpinion: reply.kind = QuestionReply::Kind::NoOpinion; break;
    }
    send_op_locked(Answer{trust->token, std::move(reply)}, actions);
  } else {
    const auto& asked = std::get<TransportCredentialResume>(decision.resume);
    QuestionReply reply;
    const Credentials credentials = answer_as<Credentials>(answer).value_or(NoCredentials{});
    if (const auto* password = std::get_if<PasswordCredentials>(&credentials)) {
      reply = {QuestionReply::Kind::Credentials, password->user, password->password};
    } else if (const auto* bearer = std::get_if<BearerCredentials>(&credentials)) {
      reply = {QuestionReply::Kind::Credentials, {}, bearer->token};
    } else if (std::holds_alternative<CancelCredentials>(credentials)) {
      reply.kind = QuestionReply::Kind::Cancel;
    } else {
      transport_credentials_refused_ = true;
      reply.kind = QuestionReply::Kind::None;
    }
    send_op_locked(Answer{asked.token, std::move(reply)}, actions);
  }
}

template <typename Answer>
void DecisionResponder<Answer>::answer(Answer answer) const {
  if (auto exchange = exchange_.lock()) exchange->answer_decision(decision_, answer);
}
template class DecisionResponder<RedirectAnswer>;
template class DecisionResponder<TrustAnswer>;

// ---- questions from the transport -----------------------------------------

void Exchange::handle_question(Question question, Actions& actions) {
  if (auto* credentials = std::get_if<CredentialQuestion>(&question.subject)) {
    ask_transport_credentials_locked(question.token, *credentials, actions);
    return;
  }
  auto& certificate = std::get<CertificateQuestion>(question.subject);
  QuestionReply reply;
  switch (pin_verdict(plan_->pinned_keys, certificate.host, certificate.chain)) {
    case PinVerdict::Mismatch:
      reply.kind = QuestionReply::Kind::Reject;
      send_op_locked(Answer{question.token, std::move(reply)}, actions);
      return;
    case PinVerdict::Matched:
      if (certificate.accept_when_pinned) {
        reply.kind = QuestionReply::Kind::Accept;
        send_op_locked(Answer{question.token, std::move(reply)}, actions);
        return;
      }
      break;
    case PinVerdict::NoPins: break;
  }
  if (!plan_->trust_check) {
    // No opinion: the transport's own verification of the chain stands.
    reply.kind = QuestionReply::Kind::NoOpinion;
    send_op_locked(Answer{question.token, std::move(reply)}, actions);
    return;
  }
  const std::uint64_t id = register_decision_locked(TrustResume{question.token});
  ask_locked(id,
             [check = plan_->trust_check,
              asked = TrustRequest{std::move(certificate.host), std::move(certificate.chain)}](
                 const std::weak_ptr<Exchange>& weak, std::uint64_t id) {
               run_application_handler("the trust check", [&] { check->check_chain(asked, TrustResponder(weak, id)); });
             },
             actions);
}

void Exchange::ask_transport_credentials_locked(std::uintptr_t token,
                                                const CredentialQuestion& question,
                                                Actions& actions) {
  auto url = orv_url::Url::parse(request_.url);
  if (!plan_->credential_provider || !url) {
    transport_credentials_refused_ = true;
    send_op_locked(Answer{token, QuestionReply{QuestionReply::Kind::None, {}, {}}}, actions);
    return;
  }
  Challenge challenge;
  if (question.realm) challenge.params.emplace_back("realm", *question.realm);
  CredentialRequest asked = make_credential_request(*url, challenge, question.proxy, auth_count_);
  const std::uint64_t id = register_decision_locked(TransportCredentialResume{token});
  ask_provider_locked(id, std::move(asked), actions);
}

}  // namespace orv_part_http::client
