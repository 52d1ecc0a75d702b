// One simulated WebSocket: every message the client sends goes to the
// route's responder, whose reply is queued (at most 64) and delivered
// against credit after its transfer time, never before Open: a send made
// while the socket connects reaches the responder at once, and its reply
// waits for the socket to open. A close from either side or a
// failure closes it for good; after that it sends no event. The clock's
// steps may run on another thread than the caller's close: an event on its
// way to the sink when the socket closes goes first, and the closing event
// follows it, so that the closing event is always the last. Likewise a
// delivery step that a send or grant makes due meanwhile is scheduled only
// once that event is through, so no message overtakes Open or the message
// before it.

#include "simulated_websocket.hpp"

#include <optional>

#include "client/credit.hpp"
#include "final_event_hold.hpp"
#include "operation_helpers.hpp"

namespace orv_part_http::simulation {
namespace {

using client::SendCompletion;
using client::WsClose;
using client::WsClosed;
using client::WsError;
using client::WsMessageEvent;
using client::WsOpen;

class SimulatedWebSocket final : public client::WebSocketHandle,
                                 public std::enable_shared_from_this<SimulatedWebSocket> {
 public:
  SimulatedWebSocket(std::shared_ptr<SimulatedNetwork> network, std::string url, WsResponder responder,
                     std::shared_ptr<client::WebSocketEventSink> sink)
      : network_(std::move(network)),
        clock_(network_->clock()),
        url_(std::move(url)),
        responder_(std::move(responder)),
        sink_(std::move(sink)) {}

  void schedule_open(Duration delay, std::optional<std::string> protocol, Duration deadline,
                     bool connect_failed) {
    clock_->schedule(delay, [weak = weak_from_this(), protocol = std::move(protocol), deadline,
                             connect_failed]() mutable {
      if (auto self = weak.lock()) self->open_step(std::move(protocol), deadline, connect_failed);
    });
  }

  void send(WsMessage message, SendCompletion completion) override {
    if (closed()) {
      completion(std::unexpected(HttpError::cancelled()));
      return;
    }
    const std::uint64_t limit = network_->max_message_bytes();
    if (client::payload_length(message) > limit) {
      completion(std::unexpected(HttpError::transport("the message is too large to send")));
      return;
    }
    if (network_->decide("WS-SEND", url_)) {
      fail(connection_failure());
      completion(std::unexpected(connection_failure()));
      return;
    }
    if (!responder_) {
      fail(HttpError::unsupported());
      completion(std::unexpected(HttpError::unsupported()));
      return;
    }
    auto reply = responder_(message);
    if (!reply) {
      fail(reply.error());
      completion(std::unexpected(std::move(reply.error())));
      return;
    }
    if (auto* close_reply = std::get_if<WsClose>(&*reply)) {
      close(close_reply->code, std::move(close_reply->reason));
      completion({});
      return;
    }
    // Sending a close ends the socket whatever the responder made of it: a
    // peer answers a close with its own and sends nothing after it.
    if (const auto* sent_close = std::get_if<WsClose>(&message)) {
      close(sent_close->code, sent_close->reason);
      completion({});
      return;
    }
    // A reply beyond the limit would be held whole until delivered.
    if (client::payload_length(*reply) > limit) {
      fail(HttpError::too_large(limit));
      completion(std::unexpected(HttpError::too_large(limit)));
      return;
    }
    std::optional<HttpError> refused;
    {
      std::lock_guard lock(mutex_);
      // The socket may have closed while the responder answered.
      if (closed_) {
        refused = HttpError::cancelled();
      } else if (queue_.size() >= kWebSocketQueueSize) {
        refused = HttpError::transport("simulated WebSocket queue full");
      } else {
        queue_.push_back(std::move(*reply));
      }
    }
    if (refused) {
      completion(std::unexpected(std::move(*refused)));
      return;
    }
    completion({});
    pump();
  }

  void ping(SendCompletion completion) override {
    if (closed()) {
      completion(std::unexpected(HttpError::cancelled()));
    } else {
      completion({});
    }
  }

  void close(std::uint16_t code, std::string reason) override { end(WsClosed{code, std::move(reason)}); }

  void grant(std::uint32_t credits) override {
    {
      std::lock_guard lock(mutex_);
      client::add_credit(credit_, credits);
    }
    pump();
  }

 private:
  bool closed() {
    std::lock_guard lock(mutex_);
    return closed_;
  }

  void open_step(std::optional<std::string> protocol, Duration deadline, bool connect_failed) {
    if (closed()) return;
    const auto conditions = network_->conditions();
    if (clock_->now() >= deadline) {
      fail(HttpError::timed_out());
    } else if (conditions.offline || connect_failed || !responder_) {
      fail(connection_failure());
    } else if (conditions.stalled) {
      schedule_open(kStallStep, std::move(protocol), deadline, connect_failed);
    } else {
      emit(WsOpen{std::move(protocol)});
      pump();  // what a send or grant left while Open was on its way
    }
  }

  void pump() {
    Duration delay{};
    {
      // The only place both locks are held: the socket's, then the network's.
      std::lock_guard lock(mutex_);
      // A step handing over Open or a message pumps once it is through; a
      // step scheduled now could overtake it.
      if (!open_ || closed_ || delivery_scheduled_ || final_event_.handing_over()) return;
      if (credit_ == 0 || queue_.empty()) return;
      delivery_scheduled_ = true;
      delay = transfer_time(client::payload_length(queue_.front()), network_->bandwidth());
    }
    clock_->schedule(delay, [weak = weak_from_this()] {
      if (auto self = weak.lock()) self->deliver();
    });
  }

  void deliver() {
    const auto conditions = network_->conditions();
    if (conditions.offline) {
      fail(connection_failure());
      return;
    }
    if (conditions.stalled) {
      clock_->schedule(kStallStep, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->deliver();
      });
      return;
    }
    std::optional<WsMessage> message;
    {
      std::lock_guard lock(mutex_);
      delivery_scheduled_ = false;
      if (!closed_ && credit_ != 0 && !queue_.empty()) {
        --credit_;
        message = std::move(queue_.front());
        queue_.pop_front();
      }
    }
    if (message) emit(WsMessageEvent{std::move(*message)});
    pump();
  }

  void fail(HttpError error) { end(WsError{std::move(error)}); }

  // Sends Open or a message unless the socket has closed by now.
  void emit(client::WebSocketEvent event) {
    {
      std::lock_guard lock(mutex_);
      if (closed_) return;
      // Open is being handed over from here on, which holds back the pump
      // until it is through.
      if (std::holds_alternative<WsOpen>(event)) open_ = true;
      final_event_.start_handover();
    }
    sink_->on_event(std::move(event));
    std::optional<client::WebSocketEvent> closing;
    {
      std::lock_guard lock(mutex_);
      closing = final_event_.finish_handover();
    }
    if (closing) sink_->on_event(std::move(*closing));
  }

  // Closes the socket with Closed or Error: at once, or after the events
  // still on their way to the sink (sent by whoever sends the last of them).
  void end(client::WebSocketEvent closing) {
    std::optional<client::WebSocketEvent> now;
    {
      std::lock_guard lock(mutex_);
      if (closed_) return;
      closed_ = true;
      queue_.clear();
      now = final_event_.end(std::move(closing));
    }
    if (now) sink_->on_event(std::move(*now));
  }

  const std::shared_ptr<SimulatedNetwork> network_;
  const std::shared_ptr<client::Clock> clock_;
  const std::string url_;
  const WsResponder responder_;
  const std::shared_ptr<client::WebSocketEventSink> sink_;

  std::mutex mutex_;
  std::deque<WsMessage> queue_;
  std::uint32_t credit_ = 0;
  bool open_ = false;
  bool closed_ = false;
  bool delivery_scheduled_ = false;
  FinalEventHold<client::WebSocketEvent> final_event_;
};

}  // namespace

std::shared_ptr<client::WebSocketHandle> start_simulated_websocket(
    std::shared_ptr<SimulatedNetwork> network, TransportRequest request, WsResponder responder,
    bool connect_failed, std::shared_ptr<client::WebSocketEventSink> sink) {
  auto clock = network->clock();
  const Duration latency = network->latency();
  std::optional<std::string> protocol;
  if (!request.protocols.empty()) protocol = request.protocols.front();
  const Duration deadline = client::later_by(clock->now(), request.timeout);
  auto socket = std::make_shared<SimulatedWebSocket>(std::move(network), std::move(request.url),
                                                     std::move(responder), std::move(sink));
  socket->schedule_open(latency, std::move(protocol), deadline, connect_failed);
  return socket;
}

}  // namespace orv_part_http::simulation
