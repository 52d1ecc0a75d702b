// The recording wrappers around a transport, its sinks and its handles.
// Each records first and then passes the call or event on unchanged; no
// lock is held while the inner object is called.

#include "orv/http/client/activity.hpp"

namespace orv_part_http::client {

namespace {

using Tracker = std::shared_ptr<ActivityTracker>;

// Sits between the inner transport and the exchange's sink, turning the events of one request into
// calls on its tracker.
class ActivitySink final : public TransportEventSink {
 public:
  ActivitySink(Tracker tracker, std::shared_ptr<TransportEventSink> inner, std::uint64_t upload)
      : tracker_(std::move(tracker)), inner_(std::move(inner)), expected_upload_(upload) {}

  void on_event(TransportEvent event) override {
    struct Recorder {
      ActivitySink& self;
      // A head is taken as the sign that the declared body went out. With 1000 bytes declared, the
      // first head raises the sent count to 1000 and a repeated one adds nothing; when progress
      // events do the counting, the expected value is 0 and this has no effect.
      void operator()(const HeadEvent&) const { self.tracker_->raise_sent_to(self.expected_upload_); }
      void operator()(const ChunkEvent& e) const { self.tracker_->add_bytes(0, e.bytes.size()); }
      void operator()(const ProgressEvent& e) const { self.tracker_->raise_sent_to(e.sent); }
      void operator()(const Question&) const {}
      void operator()(const MetricsEvent&) const {}
      void operator()(const EndEvent&) const { self.tracker_->finish(std::nullopt); }
      void operator()(const FailedEvent& e) const { self.tracker_->finish(e.error.message()); }
    };
    // The recorder only reads the event, and must run before the move below, which may leave the
    // chunk's bytes empty.
    std::visit(Recorder{*this}, event);
    inner_->on_event(std::move(event));
  }

 private:
  Tracker tracker_;
  std::shared_ptr<TransportEventSink> inner_;
  std::uint64_t expected_upload_;
};

// Only cancel touches the record. Cancelling a request that already ended leaves its recorded
// outcome alone, since the tracker keeps the first finish.
class ActivityRequestHandle final : public RequestHandle {
 public:
  ActivityRequestHandle(Tracker tracker, std::shared_ptr<RequestHandle> inner)
      : tracker_(std::move(tracker)), inner_(std::move(inner)) {}
  void grant(std::uint32_t credits) override { inner_->grant(credits); }
  void answer(std::uintptr_t token, QuestionReply reply) override {
    inner_->answer(token, std::move(reply));
  }
  // Recorded as "cancelled" before the transport's own Failed(Cancelled)
  // arrives, which then changes nothing.
  void cancel() override {
    tracker_->finish("cancelled");
    inner_->cancel();
  }

 private:
  Tracker tracker_;
  std::shared_ptr<RequestHandle> inner_;
};

class ActivityWebSocketSink final : public WebSocketEventSink {
 public:
  ActivityWebSocketSink(Tracker tracker, std::shared_ptr<WebSocketEventSink> inner)
      : tracker_(std::move(tracker)), inner_(std::move(inner)) {}

  void on_event(WebSocketEvent event) override {
    // WsOpen matches no branch and is passed on unrecorded. Received messages count by payload
    // only, so a Close message adds 0 bytes.
    if (const auto* message = std::get_if<WsMessageEvent>(&event)) {
      tracker_->add_bytes(0, payload_length(message->message));
    } else if (std::holds_alternative<WsClosed>(event)) {
      tracker_->finish(std::nullopt);
    } else if (const auto* error = std::get_if<WsError>(&event)) {
      tracker_->finish(error->error.message());
    }
    inner_->on_event(std::move(event));
  }

 private:
  Tracker tracker_;
  std::shared_ptr<WebSocketEventSink> inner_;
};

class ActivityWebSocketHandle final : public WebSocketHandle {
 public:
  ActivityWebSocketHandle(Tracker tracker, std::shared_ptr<WebSocketHandle> inner)
      : tracker_(std::move(tracker)), inner_(std::move(inner)) {}

  void send(WsMessage message, SendCompletion completion) override {
    // Measured before the message is moved into the inner handle; the completion could no longer
    // ask it.
    const std::uint64_t length = payload_length(message);
    // The callback owns its own reference to the tracker instead of using this handle, so it stays
    // valid if the handle is released before the send completes.
    inner_->send(std::move(message),
                 [tracker = tracker_, length, completion = std::move(completion)](
                     std::expected<void, HttpError> result) mutable {
                   // Bytes count only once the send has succeeded. A send that completes after the
                   // record is finished, for example after a local close, adds nothing, though its
                   // completion still runs.
                   if (result) tracker->add_bytes(length, 0);
                   completion(std::move(result));
                 });
  }
  void ping(SendCompletion completion) override { inner_->ping(std::move(completion)); }
  void grant(std::uint32_t credits) override { inner_->grant(credits); }
  void close(std::uint16_t code, std::string reason) override {
    // A close from this side ends the record at once as a success, without waiting for the peer. A
    // WsError or WsClosed that follows still reaches the sink but no longer alters the outcome,
    // and messages still arriving are not counted.
    tracker_->finish(std::nullopt);
    inner_->close(code, std::move(reason));
  }

 private:
  Tracker tracker_;
  std::shared_ptr<WebSocketHandle> inner_;
};

// Stateless between operations: each start begins a tracker of its own, shared by that operation's
// sink and handle, so several requests can run through one wrapper without mixing their counts.
class ActivityTransportImpl final : public Transport {
 public:
  ActivityTransportImpl(std::shared_ptr<Transport> inner, std::shared_ptr<ActivityLog> log,
                        bool simulated)
      : inner_(std::move(inner)), log_(std::move(log)), simulated_(simulated) {}

  NetworkStatus network_status() override { return inner_->network_status(); }
  TransportCapabilities capabilities() override { return inner_->capabilities(); }
  std::vector<std::string> operation_5() override { return inner_->operation_5(); }
  void operation_6() override { inner_->operation_6(); }
  void operation_7() override { inner_->operation_7(); }

  std::shared_ptr<RequestHandle> start_request(TransportRequest request,
                                               std::shared_ptr<TransportEventSink> sink) override {
    // Begun before the inner transport starts, because that transport may deliver events, even the
    // final one, before its start call returns. The method and URL are copied here, as the request
    // is moved away below.
    auto tracker = ActivityTracker::begin(log_, request.method, request.url, simulated_);
    // A transport that reports upload progress is counted by its Progress
    // events; any other is counted in one step when the head arrives.
    const std::uint64_t upload =
        inner_->capabilities().has(TransportCapabilities::kUploadProgress)
            ? 0
            : declared_length(request.body);
    auto handle = inner_->start_request(
        std::move(request), std::make_shared<ActivitySink>(tracker, std::move(sink), upload));
    // A transport of the application's own may give no handle for a request
    // it failed at once; the exchange still grants to and cancels it.
    if (!handle) handle = empty_request_handle();
    return std::make_shared<ActivityRequestHandle>(std::move(tracker), std::move(handle));
  }

  std::shared_ptr<WebSocketHandle> start_websocket(
      TransportRequest request, std::shared_ptr<WebSocketEventSink> sink) override {
    auto tracker = ActivityTracker::begin(log_, request.method, request.url, simulated_);
    auto handle = inner_->start_websocket(
        std::move(request), std::make_shared<ActivityWebSocketSink>(tracker, std::move(sink)));
    // The wrapper calls its inner handle without a null test, so a missing one is replaced here;
    // sends and pings on the substitute complete with Unsupported.
    if (!handle) handle = empty_websocket_handle();
    return std::make_shared<ActivityWebSocketHandle>(std::move(tracker), std::move(handle));
  }

 private:
  std::shared_ptr<Transport> inner_;
  std::shared_ptr<ActivityLog> log_;
  bool simulated_;
};

}  // namespace

// The slot log may be null, in which case operations are recorded in the process log alone. The
// simulated flag is fixed for the wrapper's lifetime and decides whether bytes are also added to
// the simulated counters.
std::shared_ptr<Transport> ActivityTransport::wrap(std::shared_ptr<Transport> inner,
                                                   std::shared_ptr<ActivityLog> slot_log,
                                                   bool simulated) {
  return std::make_shared<ActivityTransportImpl>(std::move(inner), std::move(slot_log), simulated);
}

}  // namespace orv_part_http::client
