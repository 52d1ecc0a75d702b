/*
 * Runs a WebSocket from the upgrade request to its final event, driven by caller operations and by
 * notices from two handles in turn, the upgrade request and then the socket. Outgoing messages
 * wait in a queue and go out one at a time, each finished write starting the next; receives start
 * only while the caller has granted credit, and fragments are joined before delivery. Whichever
 * path ends the connection first moves the sink out under the lock, so an empty sink_ means
 * "ended" to the other methods. The connection handle is closed last, by the closing notice of the
 * last handle that used it.
 */
#include "transport/winhttp_websocket.hpp"

#include <fmt/format.h>

#include <limits>

#include "client/credit.hpp"
#include "orv/base/utf8.hpp"
#include "transport/caller_code.hpp"

namespace orv_part_http::transport {

namespace {
HttpError closed_error() { return HttpError::transport("the WebSocket is closed"); }

void notify_websocket(client::WebSocketEventSink& sink, client::WebSocketEvent event) {
  run_caller_code("a WebSocket event sink", [&] { sink.on_event(std::move(event)); });
}

void complete(client::SendCompletion& completion, std::expected<void, HttpError> result) {
  run_caller_code("a WebSocket send completion", [&] { completion(std::move(result)); });
}

class WinHttpWebSocketHandle final : public client::WebSocketHandle {
 public:
  explicit WinHttpWebSocketHandle(std::shared_ptr<WinHttpWebSocket> websocket)
      : websocket_(std::move(websocket)) {}
  void send(client::WsMessage message, client::SendCompletion completion) override {
    websocket_->send(std::move(message), std::move(completion));
  }
  // The platform library has no call for sending a ping, so the completion gets the error at once.
  void ping(client::SendCompletion completion) override { completion(std::unexpected(HttpError::unsupported())); }
  void close(std::uint16_t code, std::string reason) override { websocket_->close(code, std::move(reason)); }
  void grant(std::uint32_t credits) override { websocket_->grant(credits); }

 private:
  std::shared_ptr<WinHttpWebSocket> websocket_;
};

std::string join_protocols(const std::vector<std::string>& protocols) {
  std::string out;
  for (const std::string& protocol : protocols) {
    if (!out.empty()) out += ", ";
    out += protocol;
  }
  return out;
}
}  // namespace

std::string cut_close_reason(std::string_view reason) {
  if (reason.size() <= kMaxCloseReason) return std::string(reason);
  // reason[cut] is the first byte left out. With a two-byte character at offsets 122 and 123, cut
  // starts at 123, finds a continuation byte and moves to 122, so the whole character is dropped.
  std::size_t cut = kMaxCloseReason;
  // Back to the first byte of the character the cut falls in.
  while (cut > 0 && (static_cast<unsigned char>(reason[cut]) & 0xC0) == 0x80) --cut;
  return std::string(reason.substr(0, cut));
}

std::shared_ptr<client::WebSocketHandle> start_winhttp_websocket(
    std::shared_ptr<WinHttpSession> session, std::shared_ptr<ClientCertificate> identity,
    client::TransportRequest request, std::shared_ptr<client::WebSocketEventSink> sink) {
  const auto refuse = [&](HttpError error) {
    sink->on_event(client::WsError{std::move(error)});
    return client::empty_websocket_handle();
  };
  const WinHttpFunctions& f = session->functions();
  if (!f.websocket_present()) return refuse(HttpError::unsupported());

  HeaderList headers = std::move(request.headers);
  if (!request.protocols.empty()) headers.push_back({"Sec-WebSocket-Protocol", join_protocols(request.protocols)});
  auto opened = open_request(*session, identity.get(), "GET", request.url, headers, request.timeout);
  if (!opened) return refuse(std::move(opened.error()));
  const auto close_both = [&] {
    f.WinHttpCloseHandle(opened->request);
    f.WinHttpCloseHandle(opened->connection);
  };
  // The option has to be set before the request is sent, as it makes the GET an upgrade. On
  // failure the error is read before the handles are closed, because further platform calls may
  // replace it.
  if (!f.WinHttpSetOption(opened->request, WINHTTP_OPTION_UPGRADE_TO_WEB_SOCKET, nullptr, 0)) {
    HttpError error = last_winhttp_error();
    close_both();
    return refuse(std::move(error));
  }
  // The sink is copied, since refuse still needs it if the context cannot be set. Until a context
  // is tied to the request handle, closing both handles is up to this function; afterwards the
  // closing notices lead to it.
  auto websocket = std::make_shared<WinHttpWebSocket>(session, identity, *opened, sink);
  auto context = set_context(f, opened->request, {CallbackContext::Kind::Upgrade, nullptr, websocket});
  if (!context) {
    close_both();
    return refuse(std::move(context.error()));
  }
  websocket->send_upgrade(*context);
  return std::make_shared<WinHttpWebSocketHandle>(std::move(websocket));
}

void on_websocket_status(WinHttpWebSocket& websocket, CallbackContext::Kind kind, DWORD status,
                         void* information, DWORD length) {
  // Errors of the upgrade request end the WebSocket outright. Those of the socket go to
  // on_socket_status, which must first tell a receive cancelled by our own close from a real
  // failure.
  if (kind == CallbackContext::Kind::Upgrade) {
    if (status == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR) {
      DWORD code = ERROR_WINHTTP_CONNECTION_ERROR;
      if (information && length >= sizeof(WINHTTP_ASYNC_RESULT)) {
        code = static_cast<const WINHTTP_ASYNC_RESULT*>(information)->dwError;
      }
      return websocket.fail(map_winhttp_error(code));
    }
    return websocket.on_upgrade_status(status);
  }
  websocket.on_socket_status(status, information, length);
}

void on_websocket_handle_closing(WinHttpWebSocket& websocket, CallbackContext::Kind kind) {
  if (kind == CallbackContext::Kind::Upgrade) websocket.on_upgrade_closing();
  else websocket.on_socket_closing();
}

WinHttpWebSocket::WinHttpWebSocket(std::shared_ptr<WinHttpSession> session,
                                   std::shared_ptr<ClientCertificate> identity, OpenedRequest handles,
                                   std::shared_ptr<client::WebSocketEventSink> sink)
    : session_(std::move(session)),
      identity_(std::move(identity)),
      handles_(handles),
      receive_buffer_(kReceiveBufferSize, 0),
      sink_(std::move(sink)) {}

void WinHttpWebSocket::send_upgrade(CallbackContext* context) {
  if (!functions().WinHttpSendRequest(handles_.request, nullptr, 0, nullptr, 0, 0,
                                      reinterpret_cast<DWORD_PTR>(context))) {
    fail(last_winhttp_error());
  }
}

// The caller holds mutex_. The first call gets the sink and the completions, and later calls find
// nothing, which keeps a second final event or a second completion from being sent. current_send_
// is not touched, because the platform may still be reading it.
WinHttpWebSocket::Listeners WinHttpWebSocket::take_listeners_locked() {
  Listeners out;
  out.sink = std::move(sink_);
  for (SendRecord& record : queue_) out.completions.push_back(std::move(record.completion));
  queue_.clear();
  if (send_in_flight_) {
    out.completions.push_back(std::move(*send_in_flight_));
    send_in_flight_.reset();
  }
  return out;
}

// Called without the lock, since it runs caller code. A held final event does not hold back the
// completions: they get their closed error right away.
void WinHttpWebSocket::end_listeners(Listeners& listeners, std::optional<client::WebSocketEvent> final_event) {
  if (listeners.sink && final_event) {
    bool held = false;
    {
      std::lock_guard lock(mutex_);
      // The event on its way sends this one once it is through.
      if (handovers_ != 0) {
        held_final_ = std::move(final_event);
        held = true;
      }
    }
    if (!held) notify_websocket(*listeners.sink, std::move(*final_event));
  }
  for (client::SendCompletion& completion : listeners.completions) complete(completion, std::unexpected(closed_error()));
}

// Takes the sink as an argument because sink_ may be emptied while the event is being handled. If
// the caller closes during Open, for instance, handovers_ is 1 and the final event is parked in
// held_final_; the count then drops to 0 here and this thread sends it.
void WinHttpWebSocket::hand_over(const std::shared_ptr<client::WebSocketEventSink>& sink,
                                 client::WebSocketEvent event) {
  notify_websocket(*sink, std::move(event));
  std::optional<client::WebSocketEvent> held;
  {
    std::lock_guard lock(mutex_);
    if (--handovers_ == 0) held = std::exchange(held_final_, std::nullopt);
  }
  if (held) notify_websocket(*sink, std::move(*held));
}

void WinHttpWebSocket::close_upgrade_handle() {
  {
    std::lock_guard lock(mutex_);
    // The exchange lets one caller through, so the handle is closed once however many paths end
    // here. The lock is released first, because the closing notice takes it too.
    if (std::exchange(upgrade_closed_, true)) return;
  }
  functions().WinHttpCloseHandle(handles_.request);
}

void WinHttpWebSocket::close_socket_handle() {
  HINTERNET socket;
  {
    std::lock_guard lock(mutex_);
    // The test for a missing socket comes first so that a call made before the upgrade completes
    // does not raise socket_closed_. Otherwise a socket that appears just afterwards would count
    // as closed already, and headers_available could not close it.
    if (!socket_ || std::exchange(socket_closed_, true)) return;
    socket = socket_;
  }
  functions().WinHttpCloseHandle(socket);
}

// Usable at each stage: with the listeners already taken no event is sent, and a handle that is
// absent or closed is skipped.
void WinHttpWebSocket::fail(HttpError error) {
  Listeners listeners;
  {
    std::lock_guard lock(mutex_);
    listeners = take_listeners_locked();
  }
  end_listeners(listeners, client::WsError{std::move(error)});
  close_upgrade_handle();
  close_socket_handle();
}

void WinHttpWebSocket::on_upgrade_status(DWORD status) {
  {
    std::lock_guard lock(mutex_);
    // A notice may still arrive after the handle was closed, and the handle must not be used then.
    if (upgrade_closed_) return;
  }
  if (status == WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE) {
    if (!functions().WinHttpReceiveResponse(handles_.request, nullptr)) fail(last_winhttp_error());
  } else if (status == WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE) {
    headers_available();
  }
}

void WinHttpWebSocket::headers_available() {
  auto head = query_head(functions(), handles_.request);
  if (!head) return fail(std::move(head.error()));
  // Only 101 switches protocols. A 403, for example, ends the WebSocket with "the server answered
  // 403 to the upgrade".
  if (head->status != 101) {
    return fail(HttpError::transport(fmt::format("the server answered {} to the upgrade", head->status)));
  }
  std::optional<std::string> protocol;
  for (const client::Header& header : head->headers) {
    if (client::header_name_equals(header.name, "sec-websocket-protocol")) {
      // The first header of this name decides; an empty value counts as no protocol chosen.
      if (!header.value.empty()) protocol = header.value;
      break;
    }
  }
  // The socket needs a context of its own, as the upgrade's is freed when the request handle
  // closes. Its reference keeps this object alive until the socket's closing notice. If the
  // upgrade fails, no handle owns it and it is deleted here.
  auto* context = new CallbackContext{CallbackContext::Kind::Socket, nullptr, shared_from_this()};
  HINTERNET socket = functions().WinHttpWebSocketCompleteUpgrade(handles_.request,
                                                                 reinterpret_cast<DWORD_PTR>(context));
  if (!socket) {
    HttpError error = last_winhttp_error();
    delete context;
    return fail(std::move(error));
  }
  std::shared_ptr<client::WebSocketEventSink> sink;
  {
    std::lock_guard lock(mutex_);
    // Set before the upgrade handle is closed: on_upgrade_closing looks at socket_ and leaves the
    // connection and the listeners alone when there is one.
    socket_ = socket;
    open_ = true;
    sink = sink_;
    // Raised under the same lock as the copy of the sink, so a final event from another thread
    // waits until Open is through.
    if (sink) ++handovers_;
  }
  close_upgrade_handle();
  // The WebSocket ended while the upgrade was being completed, so the new socket has no one to
  // serve.
  if (!sink) return close_socket_handle();
  hand_over(sink, client::WsOpen{std::move(protocol)});
  // Messages queued and credit granted during the handshake could start nothing while open_ was
  // false, so both are started here.
  pump_sends();
  receive_if_possible();
}

void WinHttpWebSocket::send(client::WsMessage message, client::SendCompletion completion) {
  if (auto* close_message = std::get_if<client::WsClose>(&message)) {
    close(close_message->code, std::move(close_message->reason));
    // Reports that the close was accepted, not that the closing handshake is over; that comes as
    // the final event.
    completion({});
    return;
  }
  bool queued = false;
  {
    std::lock_guard lock(mutex_);
    // Messages are accepted before the socket opens and wait in the queue. One that arrives while
    // a close is under way is queued too, but pump_sends leaves it there, and it completes with
    // the closed error when the listeners are taken.
    if (sink_) {
      queued = true;
      SendRecord record;
      if (auto* text = std::get_if<client::WsText>(&message)) {
        record.payload.assign(text->text.begin(), text->text.end());
        record.type = WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE;
      } else {
        record.payload = std::move(std::get<client::WsBinary>(message).bytes);
        record.type = WINHTTP_WEB_SOCKET_BINARY_MESSAGE_BUFFER_TYPE;
      }
      record.completion = std::move(completion);
      queue_.push_back(std::move(record));
    }
  }
  if (!queued) {
    completion(std::unexpected(closed_error()));
    return;
  }
  pump_sends();
}

// Starts at most one send and returns. A message that is too large or cannot be started completes
// with its own error, and the loop goes on to the next one without ending the WebSocket.
void WinHttpWebSocket::pump_sends() {
  for (;;) {
    HINTERNET socket = nullptr;
    WINHTTP_WEB_SOCKET_BUFFER_TYPE type = WINHTTP_WEB_SOCKET_BINARY_MESSAGE_BUFFER_TYPE;
    std::optional<client::SendCompletion> refused;
    {
      std::lock_guard lock(mutex_);
      if (!sink_ || !open_ || socket_closed_ || closing_ || send_in_flight_ || queue_.empty()) return;
      SendRecord record = std::move(queue_.front());
      queue_.pop_front();
      // The platform takes the length as a 32-bit number: 4294967295 bytes still fit, while
      // 4294967296 would turn into 0 in the cast below.
      if (record.payload.size() > std::numeric_limits<DWORD>::max()) {
        refused = std::move(record.completion);
      } else {
        current_send_ = std::move(record.payload);
        // Recorded before the platform call, because the write notice can arrive on another thread
        // before that call returns.
        send_in_flight_ = std::move(record.completion);
        type = record.type;
        socket = socket_;
      }
    }
    if (refused) {
      complete(*refused, std::unexpected(HttpError::transport("the message is too large to send")));
      continue;
    }
    // current_send_ is left alone until this send completes.
    const DWORD error = functions().WinHttpWebSocketSend(socket, type, current_send_.data(),
                                                         static_cast<DWORD>(current_send_.size()));
    if (error == 0) return;
    std::optional<client::SendCompletion> failed;
    {
      std::lock_guard lock(mutex_);
      // Empty if the WebSocket ended in the meantime and the completion was taken with the
      // listeners.
      failed = std::exchange(send_in_flight_, std::nullopt);
    }
    if (failed) complete(*failed, std::unexpected(map_winhttp_error(error)));
  }
}

void WinHttpWebSocket::grant(std::uint32_t credits) {
  {
    std::lock_guard lock(mutex_);
    client::add_credit(credits_, credits);
  }
  receive_if_possible();
}

void WinHttpWebSocket::receive_if_possible() {
  HINTERNET socket;
  {
    std::lock_guard lock(mutex_);
    // There is one receive buffer, hence one receive at a time. Credit is only checked here and
    // spent once a message is whole; at zero the data stays with the platform, which slows the
    // peer down.
    if (!sink_ || !open_ || socket_closed_ || closing_ || receive_in_flight_ || credits_ == 0) return;
    receive_in_flight_ = true;
    socket = socket_;
  }
  // The two null pointers are for the byte count and buffer type, which come with the notice on an
  // asynchronous session.
  const DWORD error =
      functions().WinHttpWebSocketReceive(socket, receive_buffer_.data(), kReceiveBufferSize, nullptr, nullptr);
  if (error == 0) return;
  {
    std::lock_guard lock(mutex_);
    receive_in_flight_ = false;
  }
  fail(map_winhttp_error(error));
}

void WinHttpWebSocket::on_socket_status(DWORD status, void* information, DWORD length) {
  switch (status) {
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
      if (!information || length < sizeof(WINHTTP_WEB_SOCKET_STATUS)) {
        return fail(HttpError::transport("the WebSocket receive failed"));
      }
      return receive_complete(*static_cast<const WINHTTP_WEB_SOCKET_STATUS*>(information));
    case WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE: {
      std::optional<client::SendCompletion> done;
      {
        std::lock_guard lock(mutex_);
        // Cleared before the completion runs, so a completion that sends another message can start
        // it at once.
        done = std::exchange(send_in_flight_, std::nullopt);
      }
      if (done) complete(*done, {});
      return pump_sends();
    }
    // Follows our own close and also the reply sent by peer_closed. In the second case the
    // listeners are already gone, and what is left is closing the handle.
    case WINHTTP_CALLBACK_STATUS_CLOSE_COMPLETE:
      end_with_close_status();
      return close_socket_handle();
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR: {
      DWORD code = ERROR_WINHTTP_CONNECTION_ERROR;
      if (information && length >= sizeof(WINHTTP_ASYNC_RESULT)) {
        code = static_cast<const WINHTTP_ASYNC_RESULT*>(information)->dwError;
      }
      {
        std::lock_guard lock(mutex_);
        // The receive our own close cancelled.
        if (code == ERROR_WINHTTP_OPERATION_CANCELLED && closing_) {
          // The sink is kept, because the final event comes with the notice that the close has
          // completed.
          receive_in_flight_ = false;
          return;
        }
      }
      return fail(map_winhttp_error(code));
    }
    default:
      return;
  }
}

// Checks the size in one locked block and appends in a second, since fail takes the same lock.
// receive_in_flight_ stays true in between, so no other receive can change the buffer or
// assembly_.
void WinHttpWebSocket::receive_complete(const WINHTTP_WEB_SOCKET_STATUS& status) {
  std::optional<client::WsMessage> message;
  std::shared_ptr<client::WebSocketEventSink> sink;
  bool too_large;
  {
    std::lock_guard lock(mutex_);
    const std::size_t n = std::min<std::size_t>(status.dwBytesTransferred, kReceiveBufferSize);
    // Tested before the bytes are added: a message of exactly 67108864 bytes passes, and one byte
    // more is refused.
    too_large = assembly_.size() + n > kMaxAssembledMessage;
    if (too_large) {
      assembly_.clear();
      receive_in_flight_ = false;
    }
  }
  if (too_large) return fail(HttpError::too_large(kMaxAssembledMessage));
  {
    std::lock_guard lock(mutex_);
    const std::size_t n = std::min<std::size_t>(status.dwBytesTransferred, kReceiveBufferSize);
    assembly_.insert(assembly_.end(), receive_buffer_.begin(), receive_buffer_.begin() + static_cast<std::ptrdiff_t>(n));
    // The message types mark a whole message or its last piece. A binary message of 70000 bytes
    // may come as a fragment of 65536, which is kept, and then 4464 bytes of the message type,
    // which deliver it.
    switch (status.eBufferType) {
      case WINHTTP_WEB_SOCKET_BINARY_MESSAGE_BUFFER_TYPE:
        message = client::WsBinary{std::exchange(assembly_, {})};
        break;
      case WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE: {
        const std::string_view text(reinterpret_cast<const char*>(assembly_.data()), assembly_.size());
        // Run on the joined text, so a character split between two receives is whole again by
        // then.
        message = client::WsText{orv::utf8::sanitize(text)};
        assembly_.clear();
        break;
      }
      case WINHTTP_WEB_SOCKET_CLOSE_BUFFER_TYPE:
        assembly_.clear();
        receive_in_flight_ = false;
        break;
      default:  // a fragment: keep assembling
        receive_in_flight_ = false;
        break;
    }
    if (message) {
      // A message costs one credit however many fragments it came in.
      if (credits_ > 0) --credits_;
      sink = sink_;
      if (sink) ++handovers_;
    }
  }
  if (status.eBufferType == WINHTTP_WEB_SOCKET_CLOSE_BUFFER_TYPE) return peer_closed();
  if (message) {
    // receive_in_flight_ is still true while the sink handles the message, so a grant made from
    // inside it cannot start a receive and let the next message overtake this one. The call at the
    // end then uses that credit.
    if (sink) hand_over(sink, client::WsMessageEvent{std::move(*message)});
    std::lock_guard lock(mutex_);
    receive_in_flight_ = false;
  }
  receive_if_possible();
}

client::WsClosed WinHttpWebSocket::query_close_status(HINTERNET socket) {
  USHORT code = 0;
  char reason[kMaxCloseReason] = {};
  DWORD consumed = 0;
  if (!socket ||
      functions().WinHttpWebSocketQueryCloseStatus(socket, &code, reason, sizeof reason, &consumed) != 0) {
    // 1005 is the protocol's code for a close without a status; it is also given when the status
    // cannot be read.
    return {1005, {}};
  }
  const std::size_t n = std::min<std::size_t>(consumed, kMaxCloseReason);
  return {code, orv::utf8::sanitize(std::string_view(reason, n))};
}

client::WsClosed WinHttpWebSocket::end_with_close_status() {
  HINTERNET socket;
  {
    std::lock_guard lock(mutex_);
    socket = socket_;
  }
  // Queried outside the lock, and returned even if the listeners are gone, because peer_closed
  // needs the code for its reply.
  client::WsClosed closed = query_close_status(socket);
  Listeners listeners;
  {
    std::lock_guard lock(mutex_);
    listeners = take_listeners_locked();
  }
  end_listeners(listeners, closed);
  return closed;
}

void WinHttpWebSocket::peer_closed() {
  const client::WsClosed closed = end_with_close_status();
  // 1005, 1006 and 1015 are reserved and must not be sent in a close frame, so they are answered
  // with 1000. A peer that closes with 1001 gets 1001 back.
  const USHORT reply = closed.code == 1005 || closed.code == 1006 || closed.code == 1015 ? 1000 : closed.code;
  HINTERNET socket;
  {
    std::lock_guard lock(mutex_);
    socket = socket_;
  }
  // If the close starts, its completion notice closes the handle; if it fails there will be none,
  // so that happens here.
  if (functions().WinHttpWebSocketClose(socket, reply, nullptr, 0) != 0) close_socket_handle();
}

void WinHttpWebSocket::close(std::uint16_t code, std::string reason) {
  bool open;
  HINTERNET socket;
  {
    std::lock_guard lock(mutex_);
    if (!sink_ || closing_) return;
    // Stays false before the socket opens, as there is no closing handshake to wait for. Once
    // open, it stops further sends and receives and makes a second close a no-op.
    closing_ = open_;
    open = open_;
    socket = socket_;
  }
  if (open) {
    std::string cut = cut_close_reason(reason);
    const DWORD error = functions().WinHttpWebSocketClose(socket, code, cut.empty() ? nullptr : cut.data(),
                                                          static_cast<DWORD>(cut.size()));
    if (error != 0) fail(map_winhttp_error(error));
    return;
  }
  Listeners listeners;
  {
    std::lock_guard lock(mutex_);
    listeners = take_listeners_locked();
  }
  // With no peer to answer, the caller's own code and full reason become the final event.
  end_listeners(listeners, client::WsClosed{code, std::move(reason)});
  close_upgrade_handle();
}

void WinHttpWebSocket::on_upgrade_closing() {
  Listeners listeners;
  {
    std::lock_guard lock(mutex_);
    // With a socket in place its own closing notice ends the listeners and closes the connection,
    // so doing it here would cut off a live WebSocket.
    if (socket_) return;
    listeners = take_listeners_locked();
  }
  end_listeners(listeners, client::WsError{HttpError::transport("the WebSocket handshake ended")});
  functions().WinHttpCloseHandle(handles_.connection);
}

void WinHttpWebSocket::on_socket_closing() {
  Listeners listeners;
  {
    std::lock_guard lock(mutex_);
    listeners = take_listeners_locked();
  }
  // 1006 is the protocol's code for a connection lost without a close frame. It reaches the sink
  // only if no earlier path has already taken it.
  end_listeners(listeners, client::WsClosed{1006, {}});
  functions().WinHttpCloseHandle(handles_.connection);
}

}  // namespace orv_part_http::transport
