#pragma once
// The contract between the exchange driver and whatever carries requests:
// the platform transport, a simulated network or an application's own.
// Transports, handles and sinks are shared objects usable from any thread;
// each operation delivers exactly one final event (End or Failed) to its
// sink and nothing after it.

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "orv/http/client/body.hpp"
#include "orv/http/client/error.hpp"
#include "orv/http/client/headers.hpp"
#include "orv/http/client/metrics.hpp"

namespace orv_part_http::client {

// Each byte 0 (no), 1 (yes) or 2 (unknown); only the lowest bit is read.
struct NetworkStatus {
  std::uint8_t expensive = 2;
  std::uint8_t constrained = 2;
  bool is_expensive() const { return (expensive & 1) != 0; }
  bool is_constrained() const { return (constrained & 1) != 0; }
};

// Fifteen feature entries, numbered from 1.
class TransportCapabilities {
 public:
  static constexpr unsigned kUploadProgress = 3;
  static constexpr unsigned kUnfollowedRedirects = 4;
  static constexpr unsigned kChallengeFilter = 5;
  static constexpr unsigned kQuestions = 7;
  static constexpr unsigned kClientIdentity = 8;
  static constexpr unsigned kKeepsCookies = 9;
  static constexpr unsigned kWebSocket = 12;
  static constexpr unsigned kPing = 13;

  TransportCapabilities() = default;
  // Entries given by number: TransportCapabilities({1, 2, 3, 4}).
  TransportCapabilities(std::initializer_list<unsigned> set);

  bool has(unsigned entry) const { return entry >= 1 && entry <= 15 && entries_[entry - 1]; }
  void set(unsigned entry, bool value = true) {
    if (entry >= 1 && entry <= 15) entries_[entry - 1] = value;
  }
  friend bool operator==(const TransportCapabilities&, const TransportCapabilities&) = default;

 private:
  std::array<bool, 15> entries_{};
};

struct TransportRequest {
  std::string method;  // "GET" … "REPORT"
  std::string url;
  HeaderList headers;  // in sending order
  std::vector<std::string> protocols;
  BodySource body = NoBodySource{};
  std::optional<float> transport_float;
  Duration timeout{};  // for each single network operation
  bool allow_expensive = false;
  bool allow_constrained = false;
  bool allow_cellular = false;
};

// A decision the transport asks of the exchange (transports with entry 7).
struct CertificateQuestion {
  std::string host;
  std::vector<Bytes> chain;  // DER certificates, leaf first
  // A chain that contains a pinned key is accepted without the trust check.
  bool accept_when_pinned = false;
};
struct CredentialQuestion {
  std::optional<std::string> realm;
  bool proxy = false;
};
struct Question {
  std::uintptr_t token = 0;
  std::variant<CertificateQuestion, CredentialQuestion> subject;
};

struct QuestionReply {
  enum class Kind : std::uint8_t { Accept, Reject, NoOpinion, None, Cancel, Credentials };
  Kind kind = Kind::NoOpinion;
  std::string user;    // Credentials only
  std::string secret;  // Credentials only
};

struct HeadEvent {
  std::optional<std::uint64_t> content_length;
  HeaderList headers;
  std::string url;
  std::uint16_t status = 0;
};
struct ChunkEvent {
  Bytes bytes;
};
struct ProgressEvent {
  std::optional<std::uint64_t> total;
  std::uint64_t sent = 0;
};
struct MetricsEvent {
  TransferMetrics metrics;
};
struct EndEvent {};
struct FailedEvent {
  HttpError error;
};
using TransportEvent =
    std::variant<HeadEvent, ChunkEvent, ProgressEvent, Question, MetricsEvent, EndEvent, FailedEvent>;

class TransportEventSink {
 public:
  virtual ~TransportEventSink() = default;
  virtual void on_event(TransportEvent event) = 0;
};

// Releasing every reference does not stop the operation; cancel does.
class RequestHandle {
 public:
  virtual ~RequestHandle() = default;
  // Credits for Chunk events, one chunk per credit.
  virtual void grant(std::uint32_t credits) = 0;
  virtual void answer(std::uintptr_t token, QuestionReply reply) = 0;
  // Ends the operation; the sink sees Failed(Cancelled) unless it already
  // had its final event.
  virtual void cancel() = 0;
};

// The handle of an operation that failed before it had anything to cancel.
std::shared_ptr<RequestHandle> empty_request_handle();

struct WsText {
  std::string text;
};
struct WsBinary {
  Bytes bytes;
};
struct WsClose {
  std::uint16_t code = 1000;
  std::string reason;
};
using WsMessage = std::variant<WsText, WsBinary, WsClose>;
// The payload length of a Text or Binary message; 0 for Close.
std::uint64_t payload_length(const WsMessage& message);

struct WsOpen {
  std::optional<std::string> protocol;
};
struct WsMessageEvent {
  WsMessage message;
};
struct WsClosed {
  std::uint16_t code = 1000;
  std::string reason;
};
struct WsError {
  HttpError error;
};
using WebSocketEvent = std::variant<WsOpen, WsMessageEvent, WsClosed, WsError>;

class WebSocketEventSink {
 public:
  virtual ~WebSocketEventSink() = default;
  virtual void on_event(WebSocketEvent event) = 0;
};

// Called exactly once with success or the error of one send or ping.
using SendCompletion = std::move_only_function<void(std::expected<void, HttpError>)>;

class WebSocketHandle {
 public:
  virtual ~WebSocketHandle() = default;
  virtual void send(WsMessage message, SendCompletion completion) = 0;
  virtual void ping(SendCompletion completion) = 0;
  virtual void close(std::uint16_t code, std::string reason) = 0;
  virtual void grant(std::uint32_t credits) = 0;
};

// The handle of a WebSocket that failed before it opened: sends and pings
// complete with Unsupported, close and grant do nothing.
std::shared_ptr<WebSocketHandle> empty_websocket_handle();

class Transport {
 public:
  virtual ~Transport() = default;
  virtual NetworkStatus network_status() = 0;
  virtual TransportCapabilities capabilities() = 0;
  virtual std::shared_ptr<RequestHandle> start_request(TransportRequest request,
                                                       std::shared_ptr<TransportEventSink> sink) = 0;
  // Transports without WebSocket support fail the connection with
  // Unsupported at once.
  virtual std::shared_ptr<WebSocketHandle> start_websocket(
      TransportRequest request, std::shared_ptr<WebSocketEventSink> sink);
  // Hooks kept for transports that need them; the client only forwards them.
  virtual std::vector<std::string> operation_5() { return {}; }
  virtual void operation_6() {}
  virtual void operation_7() {}
};

}  // namespace orv_part_http::client
