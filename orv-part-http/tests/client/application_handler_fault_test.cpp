// The application's handlers run on whatever thread drives an exchange; one
// that faults is logged and counts as not answering, and the exchange ends
// as it would then.

#include <gtest/gtest.h>

#include "fake_transport.hpp"
#include "orv/base/panic.hpp"
#include "orv/http/client/client.hpp"
#include "orv/testing/log_capture.hpp"
#include "scripted_provider.hpp"

namespace orv_part_http::client {
namespace {

using testing::FakeCall;
using testing::FakeTransport;
using testing::body_text;
using testing::respond_with;
using testing::wait_for;

// Panics before touching the responder, so the certificate question gets no answer from the
// application.
class PanickingTrustCheck final : public TrustCheck {
 public:
  void check_chain(const TrustRequest&, TrustResponder) override { orv::panic("boom"); }
};

// Each row installs one faulty handler and names the response the exchange must still reach,
// together with the one message that must be logged.
TEST(ApplicationHandlerFault, APanickingHandlerIsContainedAndTheExchangeEnds) {
  struct Case {
    const char* name;
    // Gets both the client configuration and the request, since the progress handler belongs to
    // the request and the other handlers to the client.
    std::function<void(ClientConfig&, HttpRequest&)> configure;
    FakeTransport::Responder responder;
    std::uint16_t status;
    std::string url;  // where the response came from
    const char* contained;
  };
  const auto redirect_once = [](FakeCall& call) {
    if (call.request.url.ends_with("/next")) return respond_with(200, {}, "final")(call);
    call.handle->head(302, {{"Location", "/next"}}, call.request.url);
    call.handle->end();
  };
  const Case cases[] = {
      {"upload progress handler",
       [](ClientConfig&, HttpRequest& request) {
         request.upload_progress = std::make_shared<const UploadProgress>(
             [](std::uint64_t, std::optional<std::uint64_t>) { orv::panic("boom"); });
       },
       [](FakeCall& call) {
         // Progress is reported before the response, so the handler faults while the exchange is
         // still open and the 200 has to get through afterwards.
         call.handle->event(ProgressEvent{4, 4});
         respond_with(200)(call);
       },
       200, "https://a.example/", "the upload progress handler panicked and was contained: boom"},
      // No answer: the redirect is followed once the decision time-out ends.
      {"redirect hook",
       [](ClientConfig& config, HttpRequest&) {
         config.redirect_hook = std::make_shared<const RedirectHook>(
             [](const RedirectInfo&, RedirectResponder) { orv::panic("boom"); });
       },
       redirect_once, 200, "https://a.example/next", "the redirect hook panicked and was contained: boom"},
      // No credentials: the challenge itself is the response.
      {"credential provider",
       [](ClientConfig& config, HttpRequest&) {
         config.credential_provider = std::make_shared<testing::ScriptedProvider>(
             [](const CredentialRequest&) -> std::optional<Credentials> { orv::panic("boom"); });
       },
       respond_with(401, {{"WWW-Authenticate", "Basic realm=\"shop\""}}), 401, "https://a.example/",
       "the credential provider panicked and was contained: boom"},
      {"trust check",
       [](ClientConfig& config, HttpRequest&) { config.trust_check = std::make_shared<PanickingTrustCheck>(); },
       [](FakeCall& call) {
         // The question comes before the response. Nobody answers it, and the fake sends its 200
         // regardless.
         call.handle->event(Question{9, CertificateQuestion{"a.example", {}, true}});
         respond_with(200)(call);
       },
       200, "https://a.example/", "the trust check panicked and was contained: boom"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orv::testing::LogCapture capture;
    auto transport = std::make_shared<testing::FakeTransport>();
    // Declares that this transport asks questions, which the trust check row makes use of; the
    // other rows ask none.
    transport->caps.set(TransportCapabilities::kQuestions);
    transport->responder = c.responder;
    ClientConfig config;
    config.transport = transport;
    // Kept short because the redirect row has to wait until this time has passed before the
    // redirect is followed.
    config.decision_timeout = std::chrono::milliseconds(20);
    HttpRequest request = HttpRequest::get("https://a.example/");
    // Must run before the configuration and the request are moved into the client and the send.
    c.configure(config, request);
    auto future = HttpClient::from_config(std::move(config)).send(std::move(request));
    auto result = wait_for(future);
    ASSERT_TRUE(result.has_value()) << result.error().message();
    EXPECT_EQ(result->status, c.status);
    EXPECT_EQ(result->url, c.url);
    // Comparing the whole list also proves that the fault is logged once and that nothing else is
    // logged for this exchange.
    EXPECT_EQ(capture.messages("orv_part_http::client"), std::vector<std::string>{c.contained});
  }
}

// The second row faults only on the followed request, so the failure must also reach the caller
// when the first attempt went well.
TEST(ApplicationHandlerFault, ATransportThatPanicsFailsTheExchangeInsteadOfLeavingItOpen) {
  struct Case {
    const char* name;
    FakeTransport::Responder responder;
  };
  const Case cases[] = {
      {"on the first attempt", [](FakeCall&) { orv::panic("boom"); }},
      {"on the attempt after a redirect",
       [](FakeCall& call) {
         // Tested first, so that the request for /next panics instead of receiving another
         // redirect.
         if (call.request.url.ends_with("/next")) orv::panic("boom");
         call.handle->head(302, {{"Location", "/next"}}, call.request.url);
         call.handle->end();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orv::testing::LogCapture capture;
    auto transport = std::make_shared<FakeTransport>();
    transport->responder = c.responder;
    ClientConfig config;
    config.transport = transport;
    auto future = HttpClient::from_config(std::move(config)).send(HttpRequest::get("https://a.example/"));
    auto result = wait_for(future);
    ASSERT_FALSE(result.has_value());
    // The caller gets a general transport error; the text of the panic appears only in the log.
    EXPECT_EQ(result.error(), HttpError::transport("the transport failed to start the request"));
    EXPECT_EQ(capture.messages("orv_part_http::client"),
              std::vector<std::string>{"the transport panicked and was contained: boom"});
    // The fake keeps the sink of a call that faulted, and with it the
    // exchange, which holds the fake: ending the call lets both go.
    for (std::size_t i = 0; i < transport->call_count(); ++i)
      transport->call(i)->handle->fail(HttpError::cancelled());
  }
}

TEST(ApplicationHandlerFault, ATransportHandleThatPanicsLeavesTheExchangeToEnd) {
  // A transport of the application's own whose handle faults on the named
  // operation; the head, body and end still arrive as usual.
  enum class Op { Grant, Answer, Cancel };
  // One class serves all rows: only the operation chosen by op_ panics, the other two do nothing.
  class PanickingHandle final : public RequestHandle {
   public:
    explicit PanickingHandle(Op op) : op_(op) {}
    void grant(std::uint32_t) override { if (op_ == Op::Grant) orv::panic("boom"); }
    void answer(std::uintptr_t, QuestionReply) override { if (op_ == Op::Answer) orv::panic("boom"); }
    void cancel() override { if (op_ == Op::Cancel) orv::panic("boom"); }

   private:
    Op op_;
  };
  // Starts nothing by itself. It keeps the sink and the URL so that the test can send the events
  // of a response by hand, in the order it wants.
  class OwnTransport final : public Transport {
   public:
    explicit OwnTransport(Op op) : op_(op) {}
    NetworkStatus network_status() override { return {0, 0}; }
    TransportCapabilities capabilities() override { return caps; }
    std::shared_ptr<RequestHandle> start_request(TransportRequest request,
                                                 std::shared_ptr<TransportEventSink> sink) override {
      url = std::move(request.url);
      // The parameter has the same name as the member, so this-> is needed to store it.
      this->sink = std::move(sink);
      return std::make_shared<PanickingHandle>(op_);
    }
    TransportCapabilities caps{1, 2, 3, 4, 11};
    std::string url;
    std::shared_ptr<TransportEventSink> sink;

   private:
    Op op_;
  };
  struct Case {
    const char* name;
    Op op;
    bool cancelled;  // the caller drops the future before the head
  };
  const Case cases[] = {
      {"grant", Op::Grant, false},
      {"answer", Op::Answer, false},
      {"cancel", Op::Cancel, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orv::testing::LogCapture capture;
    auto transport = std::make_shared<OwnTransport>(c.op);
    transport->caps.set(TransportCapabilities::kQuestions);
    ClientConfig config;
    config.transport = transport;
    // Held in an optional so that the cancel row can destroy the future in the middle of the
    // exchange.
    std::optional<ResponseFuture> future =
        HttpClient::from_config(std::move(config)).send(HttpRequest::get("https://a.example/"));
    // The transport is started inside send, so the sink must already be there; the events below go
    // through it.
    ASSERT_TRUE(transport->sink);
    if (c.cancelled) {
      future.reset();  // cancels the exchange through its handle
    } else {
      // No trust check is configured, so the exchange replies to this question on its own, which
      // is what reaches the faulty answer.
      transport->sink->on_event(Question{9, CertificateQuestion{"a.example", {}, true}});
      transport->sink->on_event(HeadEvent{2, {}, transport->url, 200});
      // The body is pushed without regard to what was granted, so a grant that panics does not
      // hold it back.
      transport->sink->on_event(ChunkEvent{{'o', 'k'}});
      transport->sink->on_event(EndEvent{});
      auto result = wait_for(*future);
      ASSERT_TRUE(result.has_value()) << result.error().message();
      EXPECT_EQ(body_text(*result), "ok");
    }
    // Exactly one message is expected in each row, so the chosen operation must really have been
    // reached and its fault contained.
    EXPECT_EQ(capture.messages("orv_part_http::client"),
              std::vector<std::string>{"the transport panicked and was contained: boom"});
    transport->sink.reset();  // it holds the exchange, which holds the transport
  }
}

// Three ways to meet a null handle: the request failed before start_request returned, the caller
// drops a response that is still open, and a WebSocket is used through the activity wrapper.
TEST(ApplicationHandlerFault, ATransportThatGivesNoHandleIsTakenAsHavingNothingToCancel) {
  // An application's transport that returns no handle, as one may for a
  // request it failed at once: the exchange still cancels that handle, or
  // grants to it and cancels it when the caller lets go.
  class HandlelessTransport final : public Transport {
   public:
    explicit HandlelessTransport(bool fail_at_once) : fail_at_once_(fail_at_once) {}
    NetworkStatus network_status() override { return {0, 0}; }
    TransportCapabilities capabilities() override { return {1, 2, 3, 4, 11}; }
    std::shared_ptr<RequestHandle> start_request(TransportRequest request,
                                                 std::shared_ptr<TransportEventSink> sink) override {
      if (fail_at_once_) {
        // The failure arrives while start_request is still running, before the exchange could have
        // received a handle. The sink is not kept, so nothing needs releasing afterwards.
        sink->on_event(FailedEvent{HttpError::connect_failed()});
      } else {
        // The event must be sent before the sink is moved into the member; after the move the
        // parameter is null.
        sink->on_event(HeadEvent{std::nullopt, {}, std::move(request.url), 200});
        this->sink = std::move(sink);
      }
      return nullptr;
    }
    // Fails at once whatever fail_at_once_ says, so that flag matters to plain requests only.
    std::shared_ptr<WebSocketHandle> start_websocket(TransportRequest,
                                                     std::shared_ptr<WebSocketEventSink> sink) override {
      sink->on_event(WsError{HttpError::connect_failed()});
      return nullptr;
    }
    std::shared_ptr<TransportEventSink> sink;

   private:
    bool fail_at_once_;
  };

  {
    SCOPED_TRACE("failed at once");
    ClientConfig config;
    config.transport = std::make_shared<HandlelessTransport>(true);
    auto future = HttpClient::from_config(std::move(config)).send(HttpRequest::get("https://a.example/"));
    auto result = wait_for(future);
    ASSERT_FALSE(result.has_value());
    // The reason given in the event is kept; the null handle must not replace it with another
    // error.
    EXPECT_EQ(result.error(), HttpError::connect_failed());
  }
  {
    SCOPED_TRACE("dropped while streaming");
    auto transport = std::make_shared<HandlelessTransport>(false);
    ClientConfig config;
    config.transport = transport;
    std::optional<ResponseFuture> future =
        HttpClient::from_config(std::move(config)).send(HttpRequest::get("https://a.example/"));
    ASSERT_TRUE(transport->sink);
    // There is no result to compare: dropping the future has to get through the cancel although
    // there is no handle to call.
    future.reset();
    transport->sink.reset();  // it holds the exchange, which holds the transport
  }
  {
    SCOPED_TRACE("a WebSocket");
    class NoSink final : public WebSocketEventSink {
     public:
      void on_event(WebSocketEvent) override {}
    };
    auto wrapped = ActivityTransport::wrap(std::make_shared<HandlelessTransport>(true),
                                           std::make_shared<ActivityLog>(), false);
    // The wrapper must return a usable handle even though the inner transport gave none, since the
    // calls below go straight through it.
    auto socket = wrapped->start_websocket(TransportRequest{}, std::make_shared<NoSink>());
    // The outer optional tells a completion that never ran from one that ran and reported an
    // error.
    std::optional<std::expected<void, HttpError>> sent;
    socket->send(WsText{"hi"}, [&](std::expected<void, HttpError> result) { sent = std::move(result); });
    ASSERT_TRUE(sent.has_value());
    // A send with nothing behind it completes as unsupported, not with the connect error already
    // given to the sink.
    EXPECT_EQ(*sent, std::unexpected(HttpError::unsupported()));
    socket->close(1000, "");
  }
}

}  // namespace
}  // namespace orv_part_http::client
