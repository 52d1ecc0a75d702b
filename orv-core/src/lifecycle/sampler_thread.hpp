#pragma once
// How the memory profile starts its sampler. The starter is a seam: tests
// put in one that fails as a thread start may, with std::system_error (the
// system has no thread to give) or std::bad_alloc.

#include <atomic>

namespace orv_core::lifecycle {

using SamplerBody = void (*)();
using SamplerThreadStarter = void (*)(SamplerBody body);

// Runs `body` on a detached thread of its own; throws as std::thread does.
void start_sampler_thread(SamplerBody body);

// What memory_profile_start starts the sampler with.
inline std::atomic<SamplerThreadStarter> sampler_thread_starter{start_sampler_thread};

}  // namespace orv_core::lifecycle
