/*
 * Streams working-set samples over a connection until stopped. Starting a watch sends one sample
 * on the caller's thread, then a sampling thread sends another after each interval. The handle and
 * that thread share a Stop block holding the mutex, flag and condition variable, and the handle
 * joins the thread before letting go of it.
 */
#include "orv/script/memory_watch.hpp"

#include <new>
#include <system_error>

#include "memory_watch/sampling_thread.hpp"
#include "orv/base/panic.hpp"
#include "orv/core/lifecycle/memory_profile.hpp"
#include "orv/script_protocol/response.hpp"

namespace orv_script {

bool send_memory_sample(ConnectionWriter& writer) {
  orv_script_protocol::Response sample;
  sample.ok = true;
  sample.memory_sample = orv_script_protocol::MemorySample{orv_core::lifecycle::process_working_set()};
  std::string line;
  line.reserve(128);
  if (!orv_script_protocol::write_response(sample, line)) orv::panic("memory sample: cannot serialise");
  line += '\n';
  return writer.write_line(line);
}

std::thread start_sampling_thread(SamplingBody body) { return std::thread(std::move(body)); }

MemoryWatchHandle& MemoryWatchHandle::operator=(MemoryWatchHandle&& other) noexcept {
  if (this != &other) {
    // The running thread must be joined first: assigning over a joinable std::thread ends the
    // process.
    stop();
    stop_ = std::move(other.stop_);
    thread_ = std::move(other.thread_);
  }
  return *this;
}

MemoryWatchHandle::~MemoryWatchHandle() { stop(); }

void MemoryWatchHandle::stop() {
  // Makes a repeated stop, or one on an empty or moved-from handle, do nothing.
  if (!thread_.joinable()) return;
  {
    // Setting the flag under the mutex keeps the wake-up from falling between the waiter's test
    // and its sleep.
    std::lock_guard lock(stop_->mutex);
    stop_->requested = true;
  }
  stop_->wake.notify_all();
  thread_.join();
  stop_.reset();
}

MemoryWatchHandle start_memory_watch(std::shared_ptr<ConnectionWriter> writer, std::uint64_t interval_ms) {
  MemoryWatchHandle handle;
  handle.stop_ = std::make_shared<MemoryWatchHandle::Stop>();
  send_memory_sample(*writer);  // a broken connection shows at the next write
  try {
    handle.thread_ = sampling_thread_starter.load()([stop = handle.stop_, writer = std::move(writer), interval_ms] {
      while (true) {
        bool stopping;
        {
          std::unique_lock lock(stop->mutex);
          // True once a stop is requested, false when the interval passes.
          stopping = stop->wake.wait_for(lock, std::chrono::milliseconds(interval_ms),
                                         [&] { return stop->requested; });
        }
        // The send comes first, so a stop still yields one last sample, which stop() waits for. A
        // failed write ends the thread early.
        if (!send_memory_sample(*writer) || stopping) return;
      }
    });
  } catch (const std::system_error& error) {
    orv::panic(std::string("failed to spawn thread: ") + error.what());
  } catch (const std::bad_alloc& error) {
    // No memory for the thread's state is as fatal as no thread: a fatal
    // error, which the server contains, where the bare exception would end
    // the application.
    orv::panic(std::string("failed to spawn thread: ") + error.what());
  }
  return handle;
}

}  // namespace orv_script
