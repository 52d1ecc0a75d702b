#pragma once
// Starting the named, detached threads of the timer service and the pool.
// The starter is a seam: tests replace it to make a start fail.

#include <functional>
#include <string_view>

namespace orv_async {

using ThreadBody = std::move_only_function<void()>;
// Starts `body` on a new detached thread called `name` (at most 15 bytes);
// false when the system refuses a thread.
using ThreadStarter = std::function<bool(std::string_view name, ThreadBody body)>;

bool start_detached_thread(std::string_view name, ThreadBody body);

// Starts `body` as `start_detached_thread` says; throws as std::thread does,
// std::system_error when the system has no thread to give and
// std::bad_alloc when there is no memory for its state.
void spawn_detached_thread(std::string_view name, ThreadBody body);
using ThreadSpawn = void (*)(std::string_view name, ThreadBody body);

// `spawn`, with a start refused for want of a thread or of memory as false;
// `body` is then released without running.
bool start_with(ThreadSpawn spawn, std::string_view name, ThreadBody body);

}  // namespace orv_async
