#pragma once
// One HTTP request on the platform's asynchronous session: the shared state
// the request handle and the callback context refer to, turned from status
// notices into transport events. Two locks (state and upload) are never held
// together, and no platform call or event delivery happens under either.
// The caller's thread may end a request while a callback thread hands an
// event over; the final event then waits for it, so nothing follows End or
// Failed.

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "orv/http/client/transport.hpp"
#include "transport/winhttp_api.hpp"

namespace orv_part_http::transport {

inline constexpr std::size_t kReadBufferSize = 65536;
inline constexpr std::size_t kUploadPieceSize = 65536;

// What the request uploads and how far it got; guarded by the upload lock.
struct UploadState {
  struct BytesCursor {
    client::SharedBytes bytes;
    std::size_t position = 0;
  };
  bool sized = true;
  std::uint64_t remaining = 0;
  std::optional<std::uint64_t> total;
  std::variant<std::monostate, BytesCursor, std::unique_ptr<client::Reader>> source;
  client::Bytes pending;  // the bytes of the write in flight
  std::uint64_t bytes_sent = 0;
  std::uint64_t last_write_size = 0;
  bool body_finished = false;
  bool terminator_written = false;
};

// How a body goes out: the total length for the send call, the framing
// header it may add and the opened source.
struct PreparedUpload {
  DWORD total_length = 0;
  UploadState state;
  bool chunked = false;
};
std::expected<PreparedUpload, HttpError> prepare_upload(client::BodySource& body, HeaderList& headers);

class WinHttpRequest : public std::enable_shared_from_this<WinHttpRequest> {
 public:
  WinHttpRequest(std::string url, std::shared_ptr<WinHttpSession> session,
                 std::shared_ptr<ClientCertificate> identity, OpenedRequest handles, bool head_request,
                 PreparedUpload upload, std::shared_ptr<client::TransportEventSink> sink);

  // Sends the request; a failure fails it (the handle is then closing).
  void send(CallbackContext* context, DWORD total_length);

  // Status notices of the request handle.
  void on_send_complete() { send_next_piece(); }
  void on_write_complete();
  void on_headers_available();
  void on_read_complete(DWORD bytes);
  void on_request_error(DWORD code) { fail(map_winhttp_error(code)); }
  void on_handle_closing();

  // Request handle operations.
  void grant(std::uint32_t credits);
  void cancel();

 private:
  const WinHttpFunctions& functions() const { return session_->functions(); }
  void send_next_piece();
  std::expected<std::size_t, HttpError> read_piece(UploadState& upload, std::uint8_t* buffer, std::size_t size);
  void read_if_possible();
  void end_of_body();
  void fail(HttpError error);
  // Hands a Head, Chunk or Progress event to the sink, unless the request
  // has already ended.
  void deliver(client::TransportEvent event);
  // Sends the events that end the request (the last is End or Failed) to
  // the sink just taken from it, or holds them for the event still on its way.
  void finish_with(const std::shared_ptr<client::TransportEventSink>& sink,
                   std::vector<client::TransportEvent> events);
  void close();

  const std::string url_;
  const std::chrono::steady_clock::time_point started_;
  const std::shared_ptr<WinHttpSession> session_;
  const std::shared_ptr<ClientCertificate> identity_;
  const OpenedRequest handles_;
  const bool head_request_;
  const bool chunked_;
  std::vector<std::uint8_t> read_buffer_;

  std::mutex state_mutex_;
  bool closed_ = false;
  bool length_known_ = false;
  std::uint64_t expected_length_ = 0;
  std::optional<Duration> time_to_head_;
  std::shared_ptr<client::TransportEventSink> sink_;
  std::uint64_t bytes_received_ = 0;
  std::uint32_t credits_ = 0;
  bool head_delivered_ = false;
  bool read_in_flight_ = false;
  // Events being handed to the sink now, and the final events waiting for them.
  std::uint32_t handovers_ = 0;
  std::vector<client::TransportEvent> held_final_;

  std::mutex upload_mutex_;
  UploadState upload_;
};

}  // namespace orv_part_http::transport
