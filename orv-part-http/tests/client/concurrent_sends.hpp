#pragma once
// Sends on one WebSocket from several threads at once while its owner
// closes it, counting the completions of each send: every send must be
// answered exactly once, whichever transport carries it.

#include <atomic>
#include <chrono>
#include <expected>
#include <thread>
#include <vector>

#include "orv/http/client/transport.hpp"
#include "orv/testing/eventually.hpp"

namespace orv_part_http::client::testing {

class ConcurrentSends {
 public:
  ConcurrentSends(int threads, int sends_each)
      : threads_(threads), sends_each_(sends_each), answered_(threads * sends_each) {}

  int total() const { return threads_ * sends_each_; }

  // Sends "m" `sends_each` times from each thread; the send that brings the
  // count to `close_at` closes the socket (1000, "bye") after it. Returns
  // once every thread is done.
  void run(WebSocketHandle& socket, int close_at) {
    std::atomic<int> sent{0};
    std::vector<std::jthread> senders;
    for (int t = 0; t < threads_; ++t) {
      senders.emplace_back([&, t] {
        for (int i = 0; i < sends_each_; ++i) {
          const int index = t * sends_each_ + i;
          socket.send(WsText{"m"}, [this, index](std::expected<void, HttpError>) { ++answered_[index]; });
          if (++sent == close_at) socket.close(1000, "bye");
        }
      });
    }
  }

  // Waits, polling every millisecond, until every send was answered or
  // `limit` has passed (a bound for a fault, not a time any answer needs).
  void wait_all_answered(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto all_answered = [&] {
      for (auto& count : answered_)
        if (count == 0) return false;
      return true;
    };
    orv::testing::eventually(all_answered, limit);
  }

  // How often send `index` was answered.
  int answered(int index) const { return answered_[index]; }

 private:
  int threads_, sends_each_;
  std::vector<std::atomic<int>> answered_;
};

}  // namespace orv_part_http::client::testing
