// One cheap step (id_mounted) through the whole road: socket, server thread,
// runner, main poster, UI thread, executor and back, against the harness.
// Baseline in the same run: a loopback echo that answers each request line
// with the same response bytes at once, so the difference is the engine's.
// Each reports its p50 and p99 per round trip in microseconds.

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "orv/testing/loopback_socket.hpp"

extern char** environ;

namespace {

constexpr const char* kToken = "bench-token-0123456789";

int connect_to(std::uint16_t port) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    const int fd = orv::testing::connect_loopback(port);
    if (fd >= 0) {
      const int on = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      return fd;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  throw std::runtime_error("cannot connect");
}

std::uint16_t port_of(const orv::testing::ReservedLoopbackPort& reserved) {
  if (const std::optional<std::uint16_t> port = reserved.port()) return *port;
  throw std::runtime_error("no free loopback port");
}

class LineSocket {
 public:
  explicit LineSocket(int fd) : fd_(fd) {}
  ~LineSocket() { ::close(fd_); }
  void send(const std::string& line) { ::send(fd_, line.data(), line.size(), MSG_NOSIGNAL); }
  std::string read_line() {
    while (true) {
      const std::size_t end = buffer_.find('\n');
      if (end != std::string::npos) {
        std::string line = buffer_.substr(0, end + 1);
        buffer_.erase(0, end + 1);
        return line;
      }
      char chunk[4096];
      const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
      if (got <= 0) throw std::runtime_error("connection closed");
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
  }

 private:
  int fd_;
  std::string buffer_;
};

const std::string& request_line() {
  static const std::string line =
      std::string(R"({"token":")") + kToken + R"(","step":{"op":"id_mounted"}})" + "\n";
  return line;
}

// The harness as a child process, for the whole run.
struct Harness {
  Harness() : port(port_of(reserved)) {
    std::vector<std::string> env{"ORVSCRIPT_PORT=" + std::to_string(port), std::string("ORVSCRIPT_TOKEN=") + kToken,
                                 "ORV_LOG=warn"};
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = ORV_SCRIPT_HARNESS, seconds = "600";
    char* argv[] = {program.data(), seconds.data(), nullptr};
    int pipe_fds[2];
    // Close-on-exec: the child must hold no write end, or it never sees EOF.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0)
      throw std::runtime_error("cannot start the harness");
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[0]);
    stdin_fd = pipe_fds[1];
    socket = std::make_unique<LineSocket>(connect_to(port));
    socket->send(request_line());  // waits for the UI thread to be up
    answer = socket->read_line();
  }
  ~Harness() {
    socket.reset();
    ::close(stdin_fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  orv::testing::ReservedLoopbackPort reserved;  // for as long as the server runs
  std::uint16_t port;
  pid_t pid = 0;
  int stdin_fd = -1;
  std::unique_ptr<LineSocket> socket;
  std::string answer;
};

Harness& harness() {
  static Harness instance;
  return instance;
}

// Answers every line with the harness's answer bytes.
struct Echo {
  Echo() : listener(orv::testing::listen_on_loopback(port)) {
    // Both checked before the thread starts, so that a failure throws with
    // no thread left to join; the connection waits in the backlog meanwhile.
    if (listener < 0) throw std::runtime_error("cannot listen on loopback");
    socket = std::make_unique<LineSocket>(connect_to(port));
    thread = std::thread([this, answer = harness().answer] {
      const int fd = ::accept(listener, nullptr, nullptr);
      const int on = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      LineSocket peer(fd);
      try {
        while (true) {
          peer.read_line();
          peer.send(answer);
        }
      } catch (const std::runtime_error&) {
      }
    });
  }
  ~Echo() {
    socket.reset();
    thread.join();
    ::close(listener);
  }
  std::uint16_t port = 0;
  int listener;
  std::thread thread;
  std::unique_ptr<LineSocket> socket;
};

void round_trips(benchmark::State& state, LineSocket& socket) {
  std::vector<double> micros;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    socket.send(request_line());
    benchmark::DoNotOptimize(socket.read_line());
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count());
  }
  std::sort(micros.begin(), micros.end());
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

void BM_LoopbackEcho(benchmark::State& state) {
  Echo echo;
  round_trips(state, *echo.socket);
}
BENCHMARK(BM_LoopbackEcho)->Iterations(10000)->UseRealTime();

void BM_IdMountedRoundTrip(benchmark::State& state) { round_trips(state, *harness().socket); }
BENCHMARK(BM_IdMountedRoundTrip)->Iterations(10000)->UseRealTime();

}  // namespace
