#pragma once
// A loopback HTTP/1.1 server of the test's own: every request it reads, with
// the connection it came on, goes to the test's script, which gives the
// bytes to answer with (in pieces with pauses between them) and whether the
// server then closes the connection or stalls on it.

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "orv/testing/loopback_socket.hpp"

namespace orv_part_http::transport::testing {

class ScriptedConnections {
 public:
  struct Seen {
    int connection = 0;  // counted from 1 in the order they were accepted
    std::string method;
    std::string target;
    std::string head;  // the request line and its fields, lower case
    std::string body;
  };
  struct Piece {
    std::string bytes;
    std::chrono::microseconds pause_after{0};
  };
  enum class After { KeepOpen, Close, Stall };
  struct Answer {
    std::vector<Piece> pieces;
    After after = After::KeepOpen;
  };
  using Script = std::function<Answer(const Seen&)>;

  explicit ScriptedConnections(Script script) : script_(std::move(script)) {
    listener_ = orv::testing::listen_on_loopback(port_, 16);
    acceptor_ = std::thread([this] { accept_loop(); });
  }
  ~ScriptedConnections() {
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    {
      std::lock_guard lock(mutex_);
      for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
    }
    for (std::thread& t : threads_) t.join();
    ::close(listener_);
  }

  std::uint16_t port() const { return port_; }
  std::string origin() const { return fmt::format("http://127.0.0.1:{}", port_); }

  // Every request read so far, in order.
  std::vector<Seen> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  // Waits (bounded) until an answer to a request for `target` has been
  // written whole.
  bool wait_answered(const std::string& target) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20),
                             [&] { return std::ranges::find(answered_, target) != answered_.end(); });
  }
  std::size_t open_connections() {
    std::lock_guard lock(mutex_);
    return open_.size();
  }
  // Waits (bounded) until the server holds no connection open.
  bool wait_all_closed() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return open_.empty(); });
  }

 private:
  void accept_loop() {
    for (int count = 1;; ++count) {
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      // Each piece goes out as it is written, not held back for the
      // acknowledgement of the one before.
      const int on = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      std::lock_guard lock(mutex_);
      open_.push_back(fd);
      threads_.emplace_back([this, fd, count] { serve(fd, count); });
    }
  }

  static bool fill(int fd, std::string& buffer) {
    char data[65536];
    const ssize_t n = ::recv(fd, data, sizeof data, 0);
    if (n <= 0) return false;
    buffer.append(data, static_cast<std::size_t>(n));
    return true;
  }
  static bool take_until(int fd, std::string& buffer, std::string_view terminator, std::string& out) {
    std::size_t at;
    while ((at = buffer.find(terminator)) == std::string::npos) {
      if (!fill(fd, buffer)) return false;
    }
    out = buffer.substr(0, at + terminator.size());
    buffer.erase(0, at + terminator.size());
    return true;
  }
  static bool take_exactly(int fd, std::string& buffer, std::size_t size, std::string& out) {
    while (buffer.size() < size) {
      if (!fill(fd, buffer)) return false;
    }
    out = buffer.substr(0, size);
    buffer.erase(0, size);
    return true;
  }

  static std::optional<Seen> read_request(int fd, std::string& buffer) {
    std::string head;
    if (!take_until(fd, buffer, "\r\n\r\n", head)) return std::nullopt;
    Seen seen;
    const std::size_t space = head.find(' ');
    seen.method = head.substr(0, space);
    seen.target = head.substr(space + 1, head.find(' ', space + 1) - space - 1);
    std::ranges::transform(head, head.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    seen.head = head;
    if (head.find("\r\ntransfer-encoding: chunked\r\n") != std::string::npos) {
      while (true) {
        std::string line, data;
        if (!take_until(fd, buffer, "\r\n", line)) return std::nullopt;
        const std::size_t size = std::stoul(line, nullptr, 16);
        if (!take_exactly(fd, buffer, size + 2, data)) return std::nullopt;
        if (size == 0) break;
        seen.body += data.substr(0, size);
      }
    } else if (const std::size_t at = head.find("\r\ncontent-length:"); at != std::string::npos) {
      if (!take_exactly(fd, buffer, std::stoul(head.substr(at + 17)), seen.body)) return std::nullopt;
    }
    return seen;
  }

  void serve(int fd, int connection) {
    std::string buffer;
    while (auto seen = read_request(fd, buffer)) {
      seen->connection = connection;
      {
        std::lock_guard lock(mutex_);
        seen_.push_back(*seen);
      }
      const Answer answer = script_(*seen);
      bool written = true;
      for (const Piece& piece : answer.pieces) {
        written = written && ::send(fd, piece.bytes.data(), piece.bytes.size(), MSG_NOSIGNAL) ==
                                 static_cast<ssize_t>(piece.bytes.size());
        std::this_thread::sleep_for(piece.pause_after);
      }
      {
        std::lock_guard lock(mutex_);
        answered_.push_back(seen->target);
        changed_.notify_all();
      }
      if (answer.after == After::Stall) {
        while (fill(fd, buffer)) {
        }
      }
      if (!written || answer.after != After::KeepOpen) break;
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    std::lock_guard lock(mutex_);
    std::erase(open_, fd);
    changed_.notify_all();
  }

  Script script_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::thread acceptor_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int> open_;
  std::vector<std::thread> threads_;
  std::vector<Seen> seen_;
  std::vector<std::string> answered_;
};

}  // namespace orv_part_http::transport::testing
