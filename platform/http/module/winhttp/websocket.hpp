#pragma once
// WebSocket connections of the module: the upgrade request, the socket
// handle and the message framing.

#include <memory>

#include "handles.hpp"

namespace orv_winhttp_module {

// Starts the upgrade of a request that asked for one; the send call's result.
BOOL start_upgrade(const std::shared_ptr<Handle>& request);
// Ends the connection of a socket handle being closed.
void close_socket_handle(const std::shared_ptr<Handle>& socket);

}  // namespace orv_winhttp_module
