#pragma once
// The WebSocket half of the platform transport: the upgrade, the send queue,
// credit-paced receives with fragment assembly, and the closing handshake in
// both directions. One lock guards the state; no platform call, event or
// completion is made while it is held. A final event that comes while Open
// or a message is on its way to the sink waits for it, so nothing follows
// Closed or Error.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "orv/http/client/transport.hpp"
#include "transport/winhttp_api.hpp"

namespace orv_part_http::transport {

inline constexpr std::size_t kReceiveBufferSize = 65536;
// A message larger than this is refused while it is assembled, so a peer
// cannot make the client hold an unbounded message.
inline constexpr std::uint64_t kMaxAssembledMessage = 64ull << 20;
inline constexpr std::size_t kMaxCloseReason = 123;

std::shared_ptr<client::WebSocketHandle> start_winhttp_websocket(
    std::shared_ptr<WinHttpSession> session, std::shared_ptr<ClientCertificate> identity,
    client::TransportRequest request, std::shared_ptr<client::WebSocketEventSink> sink);

void on_websocket_status(WinHttpWebSocket& websocket, CallbackContext::Kind kind, DWORD status,
                         void* information, DWORD length);
void on_websocket_handle_closing(WinHttpWebSocket& websocket, CallbackContext::Kind kind);

// The longest prefix of `reason` of at most 123 bytes that ends on a
// character boundary.
std::string cut_close_reason(std::string_view reason);

class WinHttpWebSocket : public std::enable_shared_from_this<WinHttpWebSocket> {
 public:
  WinHttpWebSocket(std::shared_ptr<WinHttpSession> session, std::shared_ptr<ClientCertificate> identity,
                   OpenedRequest handles, std::shared_ptr<client::WebSocketEventSink> sink);

  void send_upgrade(CallbackContext* context);

  // Handle operations.
  void send(client::WsMessage message, client::SendCompletion completion);
  void close(std::uint16_t code, std::string reason);
  void grant(std::uint32_t credits);

  // Notices.
  void on_upgrade_status(DWORD status);
  void on_socket_status(DWORD status, void* information, DWORD length);
  void on_upgrade_closing();
  void on_socket_closing();
  void fail(HttpError error);

 private:
  struct SendRecord {
    client::Bytes payload;
    WINHTTP_WEB_SOCKET_BUFFER_TYPE type;
    client::SendCompletion completion;
  };
  // What the final event takes: the sink and every pending completion.
  struct Listeners {
    std::shared_ptr<client::WebSocketEventSink> sink;
    std::vector<client::SendCompletion> completions;
  };

  const WinHttpFunctions& functions() const { return session_->functions(); }
  void headers_available();
  void pump_sends();
  void receive_if_possible();
  void receive_complete(const WINHTTP_WEB_SOCKET_STATUS& status);
  void peer_closed();
  // Reads the peer's close status and delivers it as Closed to whoever waits.
  client::WsClosed end_with_close_status();
  client::WsClosed query_close_status(HINTERNET socket);
  Listeners take_listeners_locked();
  void end_listeners(Listeners& listeners, std::optional<client::WebSocketEvent> final_event);
  // Hands Open or a message to `sink`, counted as on its way (the count was
  // raised under the lock when the sink was copied).
  void hand_over(const std::shared_ptr<client::WebSocketEventSink>& sink, client::WebSocketEvent event);
  void close_upgrade_handle();
  void close_socket_handle();

  const std::shared_ptr<WinHttpSession> session_;
  const std::shared_ptr<ClientCertificate> identity_;
  const OpenedRequest handles_;
  std::vector<std::uint8_t> receive_buffer_;

  std::mutex mutex_;
  client::Bytes assembly_;
  std::deque<SendRecord> queue_;
  client::Bytes current_send_;
  std::shared_ptr<client::WebSocketEventSink> sink_;
  HINTERNET socket_ = nullptr;
  std::optional<client::SendCompletion> send_in_flight_;
  std::uint32_t credits_ = 0;
  bool open_ = false;
  bool upgrade_closed_ = false;
  bool socket_closed_ = false;
  bool closing_ = false;
  bool receive_in_flight_ = false;
  std::uint32_t handovers_ = 0;
  std::optional<client::WebSocketEvent> held_final_;
};

}  // namespace orv_part_http::transport
