/*
 * Starts HTTP requests and WebSockets on one shared session and routes the platform's status
 * notices back to the object waiting for them. A start takes the session and identity, opens the
 * handles, ties a context to the request handle and sends; the outcome then arrives as notices.
 * The status callback turns a notice's context value back into a pointer, picks the request or the
 * WebSocket, and frees the context at the closing notice. A failure before the send reaches the
 * sink as an error event, and the caller gets an empty handle.
 */
#include "transport/winhttp_transport.hpp"

#include "orv/http/client/simulation_slot.hpp"
#include "transport/winhttp_request.hpp"
#include "transport/winhttp_websocket.hpp"

namespace orv_part_http::transport {

namespace {
class WinHttpRequestHandle final : public client::RequestHandle {
 public:
  explicit WinHttpRequestHandle(std::shared_ptr<WinHttpRequest> request) : request_(std::move(request)) {}
  void grant(std::uint32_t credits) override { request_->grant(credits); }
  // This transport never asks questions.
  void answer(std::uintptr_t, client::QuestionReply) override {}
  void cancel() override { request_->cancel(); }

 private:
  // Shared with the callback context, so dropping this handle does not destroy a request the
  // platform still reports on.
  std::shared_ptr<WinHttpRequest> request_;
};

// Both headers state how the body is framed, which prepare_upload settles from the body source; a
// caller's own value could contradict it.
bool is_framing_header(std::string_view name) {
  return client::header_name_equals(name, "content-length") ||
         client::header_name_equals(name, "transfer-encoding");
}

bool is_head_method(std::string_view method) { return client::header_name_equals(method, "HEAD"); }
}  // namespace

std::shared_ptr<WinHttpTransport> WinHttpTransport::create(const client::TransportSettings& settings) {
  return create(settings, winhttp_functions(), cert_functions());
}

std::shared_ptr<WinHttpTransport> WinHttpTransport::create(const client::TransportSettings& settings,
                                                           const WinHttpFunctions& functions,
                                                           const CertFunctions& certificates) {
  auto transport = std::make_shared<WinHttpTransport>();
  transport->capabilities_ = capabilities_of(functions, certificates);
  // An error from opening the session is stored, so create still yields a transport and
  // take_shared reports the error at each start.
  transport->session_ = open_session(functions, settings);
  if (settings.client_identity) transport->identity_ = read_identity(certificates, *settings.client_identity);
  return transport;
}

client::TransportCapabilities WinHttpTransport::capabilities_of(const WinHttpFunctions& functions,
                                                                const CertFunctions& certificates) {
  client::TransportCapabilities out;
  if (!functions.present()) return out;
  for (unsigned entry : {1u, 2u, 3u, 4u, 11u}) out.set(entry);
  out.set(client::TransportCapabilities::kClientIdentity, certificates.present());
  out.set(client::TransportCapabilities::kWebSocket, functions.websocket_present());
  out.set(14, functions.websocket_present());
  return out;
}

std::expected<WinHttpTransport::Shared, HttpError> WinHttpTransport::take_shared() const {
  if (!session_) return std::unexpected(session_.error());
  Shared shared{*session_, nullptr};
  // With no identity configured, shared.identity stays null. One that was configured but could not
  // be read fails the start, so the request does not go out without it.
  if (identity_) {
    if (!*identity_) return std::unexpected(identity_->error());
    shared.identity = **identity_;
  }
  return shared;
}

std::shared_ptr<client::RequestHandle> WinHttpTransport::start_request(
    client::TransportRequest request, std::shared_ptr<client::TransportEventSink> sink) {
  const auto refuse = [&](HttpError error) {
    sink->on_event(client::FailedEvent{std::move(error)});
    return client::empty_request_handle();
  };
  auto shared = take_shared();
  if (!shared) return refuse(std::move(shared.error()));

  HeaderList headers;
  for (client::Header& header : request.headers) {
    if (!is_framing_header(header.name)) headers.push_back(std::move(header));
  }
  // Runs before open_request, which needs the headers with the framing added; a refused body also
  // leaves no handles to close.
  auto upload = prepare_upload(request.body, headers);
  if (!upload) return refuse(std::move(upload.error()));

  auto opened = open_request(*shared->session, shared->identity.get(), request.method, request.url, headers,
                             request.timeout);
  if (!opened) return refuse(std::move(opened.error()));

  // Read out here because the upload is moved into the request object below.
  const DWORD total_length = upload->total_length;
  auto state = std::make_shared<WinHttpRequest>(std::move(request.url), shared->session, shared->identity,
                                                *opened, is_head_method(request.method), std::move(*upload),
                                                sink);
  const WinHttpFunctions& f = shared->session->functions();
  auto context = set_context(f, opened->request, {CallbackContext::Kind::Request, state, nullptr});
  // No context is tied to the handle, so its closing notice cannot reach the request object; both
  // handles are closed here instead.
  if (!context) {
    f.WinHttpCloseHandle(opened->request);
    f.WinHttpCloseHandle(opened->connection);
    return refuse(std::move(context.error()));
  }
  // A send that fails at once is reported through the sink, so the caller still gets a normal
  // handle.
  state->send(*context, total_length);
  return std::make_shared<WinHttpRequestHandle>(std::move(state));
}

std::shared_ptr<client::WebSocketHandle> WinHttpTransport::start_websocket(
    client::TransportRequest request, std::shared_ptr<client::WebSocketEventSink> sink) {
  auto shared = take_shared();
  if (!shared) {
    sink->on_event(client::WsError{std::move(shared.error())});
    return client::empty_websocket_handle();
  }
  return start_winhttp_websocket(shared->session, shared->identity, std::move(request), std::move(sink));
}

void status_callback(HINTERNET, DWORD_PTR value, DWORD status, void* information, DWORD length) {
  if (value == 0) return;
  // Nothing may escape into the platform's thread: a fault here ends the process.
  try {
    auto* context = reinterpret_cast<CallbackContext*>(value);
    // This is the last notice a handle gives, so the context can be freed here.
    if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) {
      if (context->request) context->request->on_handle_closing();
      if (context->websocket) on_websocket_handle_closing(*context->websocket, context->kind);
      delete context;
      return;
    }
    // Lets through values with exactly one bit set: 4 & 3 is 0 and passes, 6 & 5 is 4 and is
    // dropped.
    if (status == 0 || (status & (status - 1)) != 0) return;
    if (context->kind != CallbackContext::Kind::Request) {
      return on_websocket_status(*context->websocket, context->kind, status, information, length);
    }
    WinHttpRequest& request = *context->request;
    switch (status) {
      case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
        return request.on_send_complete();
      case WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE:
        return request.on_write_complete();
      case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
        return request.on_headers_available();
      case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
        return request.on_read_complete(length);
      case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR: {
        // Used when the notice carries no full result record to take the code from.
        DWORD code = ERROR_WINHTTP_CONNECTION_ERROR;
        if (information && length >= sizeof(WINHTTP_ASYNC_RESULT)) {
          code = static_cast<const WINHTTP_ASYNC_RESULT*>(information)->dwError;
        }
        return request.on_request_error(code);
      }
      default:
        return;
    }
  } catch (...) {
    std::abort();
  }
}

}  // namespace orv_part_http::transport
