#pragma once
// The memory watch: a thread that writes one working-set sample line into
// a connection at once and then every interval, until it is stopped (it
// then writes one last sample) or a write fails.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "orv/script/connection.hpp"

namespace orv_script {

// Writes one sample line; false when the write failed.
bool send_memory_sample(ConnectionWriter& writer);

class MemoryWatchHandle {
 public:
  MemoryWatchHandle() = default;
  MemoryWatchHandle(MemoryWatchHandle&&) noexcept = default;
  MemoryWatchHandle& operator=(MemoryWatchHandle&&) noexcept;
  ~MemoryWatchHandle();

  // Wakes the thread, which writes its last sample, and waits for it to end.
  void stop();
  bool running() const { return thread_.joinable(); }

 private:
  friend MemoryWatchHandle start_memory_watch(std::shared_ptr<ConnectionWriter>, std::uint64_t);
  struct Stop {
    std::mutex mutex;
    std::condition_variable wake;
    bool requested = false;
  };
  std::shared_ptr<Stop> stop_;
  std::thread thread_;
};

// Server thread; `interval_ms` is already checked (100 to 60000).
MemoryWatchHandle start_memory_watch(std::shared_ptr<ConnectionWriter> writer,
                                     std::uint64_t interval_ms);

}  // namespace orv_script
