#pragma once
// Loopback servers for tests: a child process on a free port of 127.0.0.1,
// stopped with the fixture. Start-up waits at most ten seconds, so a server
// that never comes up fails the test instead of hanging it.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "orv/testing/eventually.hpp"
#include "orv/testing/loopback_socket.hpp"

namespace orv_winhttp::testing {

inline const char* kPython = "/usr/bin/python3";

// The folder of the loopback server scripts.
inline std::filesystem::path server_scripts() {
  const char* root = std::getenv("ORV_SOURCE_DIR");
  return std::filesystem::path(root ? root : ".") / "platform/http/tests/servers";
}

// A port of 127.0.0.1 kept from every other bind while `reserved` lives:
// only a server this test starts there (binding with SO_REUSEADDR) can
// listen on it, and until one does, connections to it are refused.
inline int port_of(const orv::testing::ReservedLoopbackPort& reserved) { return reserved.port().value_or(0); }

inline bool accepts_connections(int port) {
  const int fd = orv::testing::connect_loopback(static_cast<std::uint16_t>(port));
  if (fd >= 0) ::close(fd);
  return fd >= 0;
}

class ServerProcess {
 public:
  ServerProcess() = default;
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  ~ServerProcess() { stop(); }

  // Runs `argv`; with `port` set the server listens there, otherwise it
  // prints "PORT <n>" on its first line. False when it did not come up.
  bool start(const std::vector<std::string>& argv, std::optional<int> port = std::nullopt) {
    int out[2];
    if (::pipe(out) != 0) return false;
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      // The server ends with the test, even when the test crashes.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      const int null_in = ::open("/dev/null", O_RDONLY);
      ::dup2(null_in, STDIN_FILENO);
      // A server on a known port says nothing we read: its output goes
      // nowhere rather than into a pipe that could fill up.
      if (port) ::dup2(::open("/dev/null", O_WRONLY), STDOUT_FILENO);
      else ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    ::close(out[1]);
    if (pid_ < 0) {
      ::close(out[0]);
      pid_ = -1;
      return false;
    }
    output_ = out[0];
    if (port) {
      port_ = *port;
      return orv::testing::eventually([&] { return accepts_connections(port_); }, std::chrono::seconds(10));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string line;
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd poll_fd{output_, POLLIN, 0};
      if (::poll(&poll_fd, 1, 100) <= 0) continue;
      char c;
      if (::read(output_, &c, 1) != 1) return false;
      if (c == '\n') break;
      line.push_back(c);
    }
    if (!line.starts_with("PORT ")) return false;
    port_ = std::atoi(line.c_str() + 5);
    return port_ > 0;
  }

  void stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    if (output_ >= 0) {
      ::close(output_);
      output_ = -1;
    }
  }

  int port() const { return port_; }
  std::string origin(const char* scheme = "http") const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_);
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  int port_ = 0;
};

}  // namespace orv_winhttp::testing
