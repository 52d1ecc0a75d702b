#include "websocket.hpp"

namespace orv_winhttp_module {

struct WebSocketConnection {};

BOOL start_upgrade(const std::shared_ptr<Handle>&) {
  set_last_error(ERROR_WINHTTP_INTERNAL_ERROR);
  return 0;
}

void close_socket_handle(const std::shared_ptr<Handle>&) {}

}  // namespace orv_winhttp_module
