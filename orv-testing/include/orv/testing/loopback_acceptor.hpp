#pragma once
// The listening half of a loopback test server: a port of 127.0.0.1 whose
// connections each get a thread of their own, and a teardown that ends them
// all. A server starts it only once whatever its connections use (a TLS
// context, say) is ready, and stops it before that goes.

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "orv/testing/loopback_socket.hpp"

namespace orv::testing {

class LoopbackAcceptor {
 public:
  // Serves the accepted socket `fd`, the `connection`-th (counted from 1);
  // the acceptor closes it when this returns.
  using Serve = std::function<void(int fd, int connection)>;

  // Listens at once, so that the port is known; accepts nothing until
  // started. `receive_window` bytes of receive buffer for each connection,
  // when given (a small one makes what the peer sends back up).
  explicit LoopbackAcceptor(int receive_window = 0)
      : listener_(listen_on_loopback(port_, 16, receive_window)) {}
  LoopbackAcceptor(const LoopbackAcceptor&) = delete;
  LoopbackAcceptor& operator=(const LoopbackAcceptor&) = delete;
  ~LoopbackAcceptor() { stop(); }

  void start(Serve serve) {
    serve_ = std::move(serve);
    acceptor_ = std::thread([this] { accept_loop(); });
  }
  // Accepts no more, cuts the connections still open and waits until every
  // thread has returned: nothing is served once this returns.
  void stop() {
    if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
    if (acceptor_.joinable()) acceptor_.join();
    {
      std::lock_guard lock(mutex_);
      for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
    }
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    if (listener_ >= 0) ::close(std::exchange(listener_, -1));
  }

  std::uint16_t port() const { return port_; }
  std::size_t open_connections() {
    std::lock_guard lock(mutex_);
    return open_.size();
  }
  // Waits (bounded) until no connection is open.
  bool wait_all_closed() {
    std::unique_lock lock(mutex_);
    return closed_.wait_for(lock, std::chrono::seconds(20), [&] { return open_.empty(); });
  }
  // Waits (bounded) until `count` connections have been served and closed.
  bool wait_closed(std::size_t count) {
    std::unique_lock lock(mutex_);
    return closed_.wait_for(lock, std::chrono::seconds(20), [&] { return closed_count_ >= count; });
  }

 private:
  // Whether accept() failed for this one connection or for want of
  // resources for a moment: the listener still works, and a test server that
  // stopped there would leave every later connection unanswered. Once stop()
  // has shut the listener, accept() fails otherwise and the loop ends.
  static bool accept_may_retry(int error) {
    switch (error) {
      case EINTR:
      case ECONNABORTED:
      case EPROTO:
      case ENETDOWN:
      case ENETUNREACH:
      case EHOSTDOWN:
      case EHOSTUNREACH:
      case ENONET:
      case ENOPROTOOPT:
      case EOPNOTSUPP:
        return true;
      case EMFILE:
      case ENFILE:
      case ENOBUFS:
      case ENOMEM:
        // The connection waits in the backlog; give the descriptors or
        // memory a moment to come free rather than spin.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return true;
      default:
        return false;
    }
  }

  void accept_loop() {
    for (int count = 1;;) {
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) {
        if (accept_may_retry(errno)) continue;
        return;
      }
      const int connection = count++;
      // Each write goes out as it is made, not held back for the
      // acknowledgement of the one before.
      const int on = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      std::lock_guard lock(mutex_);
      open_.push_back(fd);
      threads_.emplace_back([this, fd, connection] {
        serve_(fd, connection);
        std::lock_guard lock(mutex_);
        // Closed under the lock, so that stop() never shuts a socket that
        // has taken the number since.
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
        std::erase(open_, fd);
        ++closed_count_;
        closed_.notify_all();
      });
    }
  }

  Serve serve_;
  std::uint16_t port_ = 0;
  int listener_ = -1;
  std::thread acceptor_;
  std::mutex mutex_;
  std::condition_variable closed_;
  std::vector<int> open_;
  std::size_t closed_count_ = 0;
  std::vector<std::thread> threads_;  // touched by the accepting thread until it is joined
};

}  // namespace orv::testing
