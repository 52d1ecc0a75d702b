#pragma once
// Starting the module's own threads (a session's engine, a WebSocket
// connection's frame loop, the notice pool's workers): the system may have no thread or no memory to
// give, and the call that asked for one must then fail, not throw out of
// the module.

#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "handles.hpp"

namespace orv_winhttp_module {

// Runs `body` on a detached thread of its own; false, with `body` dropped,
// when the thread cannot start or a test armed the failure of
// "pthread_create".
template <class Body>
bool start_detached(Body&& body) {
  if (armed_failure("pthread_create")) return false;
  try {
    std::thread(std::forward<Body>(body)).detach();
    return true;
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  return false;
}

}  // namespace orv_winhttp_module
