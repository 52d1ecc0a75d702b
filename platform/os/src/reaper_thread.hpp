#pragma once
// How launch_url starts the thread that waits for its opener. The starter
// is a seam: tests put in one that fails as a thread start may, with
// std::system_error (the system has no thread to give) or std::bad_alloc.

#include <sys/types.h>

#include <atomic>

namespace platform_os {

using ReaperThreadStarter = void (*)(pid_t child);

// Waits for `child` on a detached thread of its own; throws as std::thread
// does.
void start_reaper_thread(pid_t child);

// What launch_url starts its reaper with.
inline std::atomic<ReaperThreadStarter> reaper_thread_starter{start_reaper_thread};

}  // namespace platform_os
