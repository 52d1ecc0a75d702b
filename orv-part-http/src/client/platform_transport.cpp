// The platform's transport: the platform HTTP library's session, loaded at
// run time (see src/transport/).

#include "orv/http/client/simulation_slot.hpp"
#include "transport/winhttp_transport.hpp"

namespace orv_part_http::client {

std::shared_ptr<Transport> make_platform_transport(const TransportSettings& settings) {
  return transport::WinHttpTransport::create(settings);
}

}  // namespace orv_part_http::client
