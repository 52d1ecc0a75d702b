// One simulated HTTP operation: waiting for its first delivery, started once
// Head went out, done after End or Failed. Deliveries run from the clock,
// one event each; Chunk events need credit, and every step re-reads the
// network's offline and stalled switches. The clock's steps may run on
// another thread than the caller's cancel: Head or a chunk on its way to the
// sink when the operation ends goes first, and Failed follows it, so that
// the final event is always the last.

#include "simulated_request.hpp"

#include "client/credit.hpp"
#include "final_event_hold.hpp"
#include "operation_helpers.hpp"

namespace orv_part_http::simulation {
namespace {

using client::ChunkEvent;
using client::EndEvent;
using client::FailedEvent;
using client::HeadEvent;
using client::ProgressEvent;
using client::TransportEvent;

class SimulatedRequest final : public client::RequestHandle,
                               public std::enable_shared_from_this<SimulatedRequest> {
 public:
  SimulatedRequest(std::shared_ptr<SimulatedNetwork> network, std::string url, Duration timeout,
                   std::uint64_t body_length, std::expected<SimResponse, HttpError> answer,
                   std::shared_ptr<client::TransportEventSink> sink)
      : network_(std::move(network)),
        clock_(network_->clock()),
        url_(std::move(url)),
        timeout_(timeout),
        body_length_(body_length),
        sink_(std::move(sink)),
        pending_(std::move(answer)),
        last_activity_(clock_->now()) {}

  void begin(Duration delay) {
    // A time-out too long to add to the clock's time never falls due: a
    // watchdog for it would wait on a real clock for as long as the process
    // runs, keeping this request's memory. Decided before the first step is
    // scheduled: the clock's thread may run that step at once and move the
    // last activity.
    const bool watched = client::later_by(last_activity_, timeout_) != Duration::max();
    schedule_delivery(delay);
    if (watched) schedule_watchdog(timeout_);
  }

  void grant(std::uint32_t credits) override {
    {
      std::lock_guard lock(mutex_);
      client::add_credit(credit_, credits);
    }
    pump();
  }

  void answer(std::uintptr_t, client::QuestionReply) override {}

  void cancel() override { finish(HttpError::cancelled()); }

 private:
  void schedule_delivery(Duration delay) {
    clock_->schedule(delay, [weak = weak_from_this()] {
      if (auto self = weak.lock()) self->deliver();
    });
  }

  void schedule_watchdog(Duration delay) {
    clock_->schedule(delay, [weak = weak_from_this()] {
      if (auto self = weak.lock()) self->watch();
    });
  }

  void deliver() {
    {
      std::lock_guard lock(mutex_);
      if (done_) return;
    }
    const auto conditions = network_->conditions();
    if (conditions.offline) {
      finish(connection_failure());
      return;
    }
    if (conditions.stalled) {
      schedule_delivery(kStallStep);
      return;
    }

    std::optional<TransportEvent> event;  // Head or a chunk
    std::optional<TransportEvent> final_event;
    {
      std::lock_guard lock(mutex_);
      if (done_) return;  // ended while the conditions were read
      delivery_scheduled_ = false;
      if (pending_) {
        auto answer = std::move(*pending_);
        pending_.reset();
        if (!answer) {
          final_event = end(FailedEvent{std::move(answer.error())});
        } else if (answer->disconnect_after == 0u) {
          final_event = end(FailedEvent{connection_failure()});
        } else {
          disconnect_after_ = answer->disconnect_after;
          std::uint64_t length = 0;
          for (auto& chunk : answer->body) {
            length += chunk.size();
            queue_.push_back(std::move(chunk));
          }
          started_ = true;
          event = HeadEvent{length, std::move(answer->headers), url_, answer->status};
        }
      } else if (disconnect_after_ && delivered_ == *disconnect_after_) {
        final_event = end(FailedEvent{connection_failure()});
      } else if (!queue_.empty()) {
        if (credit_ == 0) return;  // a grant resumes
        --credit_;
        ++delivered_;
        event = ChunkEvent{std::move(queue_.front())};
        queue_.pop_front();
      } else {
        final_event = end(EndEvent{});
      }
      if (event) final_event_.start_handover();
    }
    if (final_event) {
      sink_->on_event(std::move(*final_event));
      return;
    }
    if (!event) return;  // the final event waits for one still on its way
    hand_over(std::move(*event));
    pump();
  }

  // Sends Head, with the upload's Progress before it, or a chunk; then the
  // final event when the operation ended meanwhile.
  void hand_over(TransportEvent event) {
    if (std::holds_alternative<HeadEvent>(event) && body_length_ != 0) {
      sink_->on_event(ProgressEvent{body_length_, body_length_});
    }
    {
      std::lock_guard lock(mutex_);
      last_activity_ = clock_->now();
    }
    sink_->on_event(std::move(event));
    std::optional<TransportEvent> final_event;
    {
      std::lock_guard lock(mutex_);
      final_event = final_event_.finish_handover();
    }
    if (final_event) sink_->on_event(std::move(*final_event));
  }

  void pump() {
    const auto bandwidth = network_->bandwidth();
    Duration delay{};
    {
      std::lock_guard lock(mutex_);
      // A step handing over Head or a chunk pumps once it is through; a
      // step scheduled now could overtake it.
      if (done_ || delivery_scheduled_ || !started_ || final_event_.handing_over()) return;
      if (!queue_.empty() && credit_ == 0) return;
      delivery_scheduled_ = true;
      delay = queue_.empty() ? Duration::zero() : transfer_time(queue_.front().size(), bandwidth);
    }
    schedule_delivery(delay);
  }

  void watch() {
    Duration remaining{};
    {
      std::lock_guard lock(mutex_);
      if (done_) return;
      // A time-out too long to add to the clock's time never falls due.
      const Duration due = client::later_by(last_activity_, timeout_);
      if (due == Duration::max()) return;
      const Duration now = clock_->now();
      if (now < due) remaining = due - now;
    }
    if (remaining == Duration::zero()) {
      finish(HttpError::timed_out());
    } else {
      schedule_watchdog(remaining);
    }
  }

  void finish(HttpError error) {
    std::optional<TransportEvent> final_event;
    {
      std::lock_guard lock(mutex_);
      if (done_) return;
      final_event = end(FailedEvent{std::move(error)});
    }
    if (final_event) sink_->on_event(std::move(*final_event));
  }

  // Under the lock: the operation is done with End or Failed, which is to
  // be sent now unless it waits for an event still on its way.
  std::optional<TransportEvent> end(TransportEvent final_event) {
    done_ = true;
    queue_.clear();
    pending_.reset();
    return final_event_.end(std::move(final_event));
  }

  const std::shared_ptr<SimulatedNetwork> network_;
  const std::shared_ptr<client::Clock> clock_;
  const std::string url_;
  const Duration timeout_;
  const std::uint64_t body_length_;
  const std::shared_ptr<client::TransportEventSink> sink_;

  std::mutex mutex_;
  std::optional<std::expected<SimResponse, HttpError>> pending_;
  std::optional<std::uint64_t> disconnect_after_;
  std::deque<Bytes> queue_;
  Duration last_activity_;
  std::uint64_t delivered_ = 0;
  std::uint32_t credit_ = 0;
  bool started_ = false;
  bool done_ = false;
  bool delivery_scheduled_ = true;
  FinalEventHold<TransportEvent> final_event_;
};

}  // namespace

std::shared_ptr<client::RequestHandle> start_simulated_request(
    std::shared_ptr<SimulatedNetwork> network, TransportRequest request,
    std::expected<SimResponse, HttpError> answer, std::shared_ptr<client::TransportEventSink> sink) {
  if (answer && (request.method == "HEAD" || answer->status == 204 || answer->status == 304)) {
    answer->body.clear();
  }
  const std::uint64_t body_length = client::declared_length(request.body);
  Duration delay = network->latency() + transfer_time(body_length, network->bandwidth());
  if (answer) delay += answer->extra_delay;
  // Allocated apart from its count: the watchdog's weak hold outlives a
  // finished request by up to its time-out, and with the count in the same
  // block would keep all of the request's memory for that long.
  std::shared_ptr<SimulatedRequest> operation(new SimulatedRequest(
      network, std::move(request.url), request.timeout, body_length, std::move(answer), std::move(sink)));
  operation->begin(delay);
  return operation;
}

}  // namespace orv_part_http::simulation
