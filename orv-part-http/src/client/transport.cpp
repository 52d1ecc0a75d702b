/*
 * Supplies handles that do nothing, and the default WebSocket start, which reports an unsupported
 * error to the sink and returns such a handle. Sends and pings on that handle complete at once
 * with the same error, so a caller waiting for a completion is not left hanging.
 */
#include "orv/http/client/transport.hpp"

namespace orv_part_http::client {

namespace {
class EmptyRequestHandle final : public RequestHandle {
 public:
  void grant(std::uint32_t) override {}
  void answer(std::uintptr_t, QuestionReply) override {}
  void cancel() override {}
};

class EmptyWebSocketHandle final : public WebSocketHandle {
 public:
  void send(WsMessage, SendCompletion completion) override {
    completion(std::unexpected(HttpError::unsupported()));
  }
  void ping(SendCompletion completion) override {
    completion(std::unexpected(HttpError::unsupported()));
  }
  void close(std::uint16_t, std::string) override {}
  void grant(std::uint32_t) override {}
};
}  // namespace

TransportCapabilities::TransportCapabilities(std::initializer_list<unsigned> set) {
  for (unsigned entry : set) this->set(entry);
}

std::shared_ptr<RequestHandle> empty_request_handle() {
  return std::make_shared<EmptyRequestHandle>();
}

// Counts text in bytes, not characters; a message that is neither text nor binary counts as 0.
std::uint64_t payload_length(const WsMessage& message) {
  if (const auto* text = std::get_if<WsText>(&message)) return text->text.size();
  if (const auto* binary = std::get_if<WsBinary>(&message)) return binary->bytes.size();
  return 0;
}

std::shared_ptr<WebSocketHandle> empty_websocket_handle() {
  return std::make_shared<EmptyWebSocketHandle>();
}

std::shared_ptr<WebSocketHandle> Transport::start_websocket(TransportRequest,
                                                            std::shared_ptr<WebSocketEventSink> sink) {
  // The sink gets this event before the caller has the handle, so it must be ready by then.
  sink->on_event(WsError{HttpError::unsupported()});
  return empty_websocket_handle();
}

}  // namespace orv_part_http::client
