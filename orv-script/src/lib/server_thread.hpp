#pragma once
// How start-up starts the script server's thread. The starter is a seam:
// tests put in one that fails as a thread start may, with std::system_error
// (the system has no thread to give) or std::bad_alloc.

#include <atomic>
#include <cstdint>
#include <string>

namespace orv_script {

using ServerThreadStarter = void (*)(std::uint16_t port, std::string token);

// Serves on a detached thread of its own; throws as std::thread does.
void start_server_thread(std::uint16_t port, std::string token);

// What script_start starts the server with.
inline std::atomic<ServerThreadStarter> server_thread_starter{start_server_thread};

}  // namespace orv_script
