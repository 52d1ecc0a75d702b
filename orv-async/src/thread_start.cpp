/*
 * Runs a move-only body on a named, detached thread and turns a failure to create that thread into
 * false.
 */
#include "thread_start.hpp"

#include <pthread.h>

#include <new>
#include <string>
#include <system_error>
#include <thread>

namespace orv_async {

void spawn_detached_thread(std::string_view name, ThreadBody body) {
  // The name is copied because the caller's view may be gone, or lack a terminator, when the
  // thread reads it.
  std::thread([name = std::string(name), body = std::move(body)]() mutable {
    pthread_setname_np(pthread_self(), name.c_str());
    body();
  }).detach();
}

bool start_with(ThreadSpawn spawn, std::string_view name, ThreadBody body) {
  try {
    spawn(name, std::move(body));
    return true;
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool start_detached_thread(std::string_view name, ThreadBody body) {
  return start_with(spawn_detached_thread, name, std::move(body));
}

}  // namespace orv_async
