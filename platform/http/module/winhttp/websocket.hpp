#pragma once
// WebSocket connections of the module: the upgrade request, the socket
// handle and the message framing.

#include <memory>

#include "handles.hpp"

namespace orv_winhttp_module {

// The upgrade writes its head itself, so what goes into it is checked
// first: 0, ERROR_WINHTTP_INVALID_URL for a host or path with a control
// character or a space, ERROR_INVALID_PARAMETER for a header line with a
// control character other than a tab. Request locked.
DWORD refuse_upgrade_head(const Handle& request_handle, const Request& request);
// Starts the upgrade of a request that asked for one; the send call's result.
BOOL start_upgrade(const std::shared_ptr<Handle>& request);
// The caller asked for the upgrade's answer.
void notify_receive_called(const std::shared_ptr<Handle>& request);
// The caller reads the body of an answer that refused the upgrade.
void notify_read_called(const std::shared_ptr<Handle>& request);
// A receive or send completion of a socket handle was delivered.
void complete_socket_operation(Handle& socket, bool read);
// Ends the connection of a socket handle being closed.
void close_socket_handle(const std::shared_ptr<Handle>& socket);

}  // namespace orv_winhttp_module
