#pragma once
// The platform transport: every request of a client configuration on one
// asynchronous session of the platform's HTTP library, with the client
// identity read once. Failures to load the library, open the session or read
// the identity are kept and reported by every request.

#include <expected>
#include <memory>
#include <optional>

#include "orv/http/client/config.hpp"
#include "orv/http/client/transport.hpp"
#include "transport/winhttp_api.hpp"

namespace orv_part_http::transport {

class WinHttpTransport final : public client::Transport {
 public:
  // With the process's tables.
  static std::shared_ptr<WinHttpTransport> create(const client::TransportSettings& settings);
  static std::shared_ptr<WinHttpTransport> create(const client::TransportSettings& settings,
                                                  const WinHttpFunctions& functions,
                                                  const CertFunctions& certificates);

  client::NetworkStatus network_status() override { return {}; }
  client::TransportCapabilities capabilities() override { return capabilities_; }
  std::shared_ptr<client::RequestHandle> start_request(
      client::TransportRequest request, std::shared_ptr<client::TransportEventSink> sink) override;
  std::shared_ptr<client::WebSocketHandle> start_websocket(
      client::TransportRequest request, std::shared_ptr<client::WebSocketEventSink> sink) override;

  // The capability record of a transport over these tables.
  static client::TransportCapabilities capabilities_of(const WinHttpFunctions& functions,
                                                       const CertFunctions& certificates);

 private:
  struct Shared {
    std::shared_ptr<WinHttpSession> session;
    std::shared_ptr<ClientCertificate> identity;
  };
  // New references to the session and identity, or the error either holds.
  std::expected<Shared, HttpError> take_shared() const;

  client::TransportCapabilities capabilities_;
  std::expected<std::shared_ptr<WinHttpSession>, HttpError> session_ = nullptr;
  std::optional<std::expected<std::shared_ptr<ClientCertificate>, HttpError>> identity_;
};

}  // namespace orv_part_http::transport
