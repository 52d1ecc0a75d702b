#pragma once
// How a fetch starts the thread that closes its request at the deadline.
// The starter is a seam: tests put in one that fails as a thread start may,
// with std::system_error (the system has no thread to give) or
// std::bad_alloc.

#include <atomic>
#include <functional>

namespace orv_winhttp {

using WatchBody = std::move_only_function<void()>;
using WatchStarter = void (*)(WatchBody watch);

// Runs `watch` on a detached thread of its own; throws as std::thread does.
void start_watch_thread(WatchBody watch);

// What each fetch starts its watch with.
inline std::atomic<WatchStarter> watch_starter{start_watch_thread};

}  // namespace orv_winhttp
