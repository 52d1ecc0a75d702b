#include "thread_start.hpp"

#include <pthread.h>

#include <string>
#include <system_error>
#include <thread>

namespace orv_async {

bool start_detached_thread(std::string_view name, ThreadBody body) {
  try {
    std::thread thread([name = std::string(name), body = std::move(body)]() mutable {
      pthread_setname_np(pthread_self(), name.c_str());
      body();
    });
    thread.detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace orv_async
