#pragma once
// A scripted transport for driving exchanges in tests. Each started request
// becomes a FakeCall whose handle the test (or an automatic responder)
// feeds with a head, chunks and a final event; chunks flow only against the
// credits the exchange grants, as a real transport's do.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "orv/http/client/client.hpp"
#include "orv/http/client/exchange.hpp"
#include "orv/http/client/transport.hpp"
#include "orv/testing/eventually.hpp"

namespace orv_part_http::client::testing {

class FakeHandle final : public RequestHandle {
 public:
  explicit FakeHandle(std::shared_ptr<TransportEventSink> sink) : sink_(std::move(sink)) {}

  void grant(std::uint32_t credits) override {
    {
      std::lock_guard lock(mutex_);
      grants_.push_back(credits);
      credits_ += credits;
    }
    flush();
  }
  void answer(std::uintptr_t token, QuestionReply reply) override {
    std::lock_guard lock(mutex_);
    answers_.emplace_back(token, std::move(reply));
  }
  void cancel() override {
    {
      std::lock_guard lock(mutex_);
      cancelled_ = true;
    }
    deliver_final(FailedEvent{HttpError::cancelled()});
  }

  // Delivered at once (not subject to credits).
  void head(std::uint16_t status, HeaderList headers = {}, std::string url = {},
            std::optional<std::uint64_t> length = std::nullopt) {
    deliver(HeadEvent{length, std::move(headers), std::move(url), status});
  }
  void event(TransportEvent event) { deliver(std::move(event)); }
  // Queued until credits allow.
  void chunk(std::string_view text) {
    {
      std::lock_guard lock(mutex_);
      queued_.push_back(Bytes(text.begin(), text.end()));
    }
    flush();
  }
  // Delivered once every queued chunk went out.
  void end() {
    {
      std::lock_guard lock(mutex_);
      end_requested_ = true;
    }
    flush();
  }
  void fail(HttpError error) { deliver_final(FailedEvent{std::move(error)}); }

  std::vector<std::uint32_t> grants() const {
    std::lock_guard lock(mutex_);
    return grants_;
  }
  std::vector<std::pair<std::uintptr_t, QuestionReply>> answers() const {
    std::lock_guard lock(mutex_);
    return answers_;
  }
  bool cancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
  }
  bool finished() const {
    std::lock_guard lock(mutex_);
    return final_sent_;
  }

 private:
  void deliver(TransportEvent event) {
    std::shared_ptr<TransportEventSink> sink;
    {
      std::lock_guard lock(mutex_);
      if (final_sent_) return;
      sink = sink_;
    }
    sink->on_event(std::move(event));
  }
  void deliver_final(TransportEvent event) {
    std::shared_ptr<TransportEventSink> sink;
    {
      std::lock_guard lock(mutex_);
      if (final_sent_) return;
      final_sent_ = true;
      sink = std::move(sink_);
    }
    sink->on_event(std::move(event));
  }
  // Delivers what the credits allow; a grant made from inside a delivery
  // only adds credits, and the outer loop sends on.
  void flush() {
    {
      std::lock_guard lock(mutex_);
      if (flushing_) return;
      flushing_ = true;
    }
    for (;;) {
      std::optional<TransportEvent> next;
      bool final_event = false;
      {
        std::lock_guard lock(mutex_);
        if (!final_sent_ && !queued_.empty() && credits_ > 0) {
          next = ChunkEvent{std::move(queued_.front())};
          queued_.pop_front();
          credits_ -= 1;
        } else if (!final_sent_ && queued_.empty() && end_requested_) {
          next = EndEvent{};
          final_event = true;
        } else {
          flushing_ = false;
          return;
        }
      }
      if (final_event) {
        deliver_final(std::move(*next));
      } else {
        deliver(std::move(*next));
      }
    }
  }

  mutable std::mutex mutex_;
  std::shared_ptr<TransportEventSink> sink_;
  std::deque<Bytes> queued_;
  std::uint64_t credits_ = 0;
  bool end_requested_ = false;
  bool flushing_ = false;
  bool final_sent_ = false;
  bool cancelled_ = false;
  std::vector<std::uint32_t> grants_;
  std::vector<std::pair<std::uintptr_t, QuestionReply>> answers_;
};

struct FakeCall {
  TransportRequest request;
  std::shared_ptr<FakeHandle> handle;
};

class FakeTransport : public Transport {
 public:
  // Called for every started request, after it is recorded; may answer it.
  using Responder = std::function<void(FakeCall&)>;

  NetworkStatus status{0, 0};
  TransportCapabilities caps{1, 2, 3, 4, 11};
  Responder responder;

  NetworkStatus network_status() override { return status; }
  TransportCapabilities capabilities() override { return caps; }
  std::shared_ptr<RequestHandle> start_request(TransportRequest request,
                                               std::shared_ptr<TransportEventSink> sink) override {
    auto call = std::make_shared<FakeCall>(FakeCall{std::move(request), std::make_shared<FakeHandle>(std::move(sink))});
    {
      std::lock_guard lock(mutex_);
      calls_.push_back(call);
    }
    if (responder) responder(*call);
    return call->handle;
  }

  std::size_t call_count() const {
    std::lock_guard lock(mutex_);
    return calls_.size();
  }
  std::shared_ptr<FakeCall> call(std::size_t index) const {
    std::lock_guard lock(mutex_);
    return calls_.at(index);
  }
  std::shared_ptr<FakeCall> last_call() const {
    std::lock_guard lock(mutex_);
    return calls_.back();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<FakeCall>> calls_;
};

// Answers every request with one complete response.
inline FakeTransport::Responder respond_with(std::uint16_t status, HeaderList headers = {},
                                             std::string body = {}) {
  return [=](FakeCall& call) {
    call.handle->head(status, headers, call.request.url, body.size());
    if (!body.empty()) call.handle->chunk(body);
    call.handle->end();
  };
}

// Waits (bounded) until the handle holds `count` answers: a decision that
// times out is answered from the timer thread.
inline std::vector<std::pair<std::uintptr_t, QuestionReply>> wait_for_answers(const FakeHandle& handle,
                                                                             std::size_t count) {
  orv::testing::eventually([&] { return handle.answers().size() >= count; });
  return handle.answers();
}

// Decision time-outs (`ClientConfig::decision_timeout`). A handler that
// answers (a credentials provider, a trust check) does so at once on the
// asking thread, yet races the time-out started just before it: a loaded
// machine can hold that thread past a short one. Only handlers that never
// answer get the short one.
inline constexpr std::chrono::milliseconds kNoAnswerWait{20};
inline constexpr std::chrono::milliseconds kAnswerWait = std::chrono::minutes(10);

// Waits (bounded) for the future's result.
inline ResponseResult wait_for(ResponseFuture& future) {
  if (auto result = wait_for_result(future, std::chrono::seconds(10))) return std::move(*result);
  return std::unexpected(HttpError::transport("test: no result within 10 s"));
}

inline std::string body_text(const HttpResponse& response) {
  return std::string(response.body.begin(), response.body.end());
}

// Tests of clients whose every request goes to one fake transport.
class FakeTransportTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();

  HttpClient client(ClientConfig config = {}) {
    config.transport = transport;
    return HttpClient::from_config(std::move(config));
  }
};

}  // namespace orv_part_http::client::testing
