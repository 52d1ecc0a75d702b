#pragma once
// How the memory watch starts its thread. The starter is a seam: tests put
// in one that fails as a thread start may, with std::system_error (the
// system has no thread to give) or std::bad_alloc.

#include <atomic>
#include <functional>
#include <thread>

namespace orv_script {

using SamplingBody = std::move_only_function<void()>;
using SamplingThreadStarter = std::thread (*)(SamplingBody body);

// Runs `body` on a thread of its own; throws as std::thread does.
std::thread start_sampling_thread(SamplingBody body);

// What each memory watch starts its thread with.
inline std::atomic<SamplingThreadStarter> sampling_thread_starter{start_sampling_thread};

}  // namespace orv_script
