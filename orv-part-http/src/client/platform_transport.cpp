// The platform transport as it stands when the platform's HTTP library is
// not available: it declares no capability and refuses every operation
// with Unsupported, without touching the network.

#include "orv/http/client/simulation_slot.hpp"

namespace orv_part_http::client {

namespace {
class UnavailableTransport final : public Transport {
 public:
  NetworkStatus network_status() override { return {}; }
  TransportCapabilities capabilities() override { return {}; }
  std::shared_ptr<RequestHandle> start_request(TransportRequest,
                                               std::shared_ptr<TransportEventSink> sink) override {
    sink->on_event(FailedEvent{HttpError::unsupported()});
    return empty_request_handle();
  }
};
}  // namespace

std::shared_ptr<Transport> make_platform_transport(const TransportSettings&) {
  return std::make_shared<UnavailableTransport>();
}

}  // namespace orv_part_http::client
