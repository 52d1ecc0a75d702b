#include "blocking_pool.hpp"

#include <algorithm>

#include "orv/base/contained.hpp"

namespace orv_async {

std::string_view BlockingError::message() const {
  switch (kind) {
    case Kind::Panicked: return "the blocking job panicked";
    case Kind::NeverRan: return "the blocking job never ran: no pool thread could start";
  }
  return "the blocking job panicked";
}

BlockingPool::BlockingPool(PoolOptions options)
    : options_(std::move(options)), maximum_(maximum_for(options_.processors)) {}

BlockingPool::~BlockingPool() {
  std::deque<BlockingJob> abandoned;  // released after the lock: they wake their handles
  std::unique_lock lock(mutex_);
  stopping_ = true;
  wake_.notify_all();
  exited_.wait(lock, [this] { return workers_ == 0; });
  abandoned.swap(queue_);
}

unsigned BlockingPool::maximum_for(unsigned processors) {
  if (processors == 0) return 4;
  return std::clamp(processors, 4u, 32u);
}

unsigned BlockingPool::workers() {
  std::lock_guard lock(mutex_);
  return workers_;
}

unsigned BlockingPool::idle() {
  std::lock_guard lock(mutex_);
  return idle_;
}

BlockingPool& BlockingPool::process() {
  static BlockingPool* pool = new BlockingPool();
  return *pool;
}

void BlockingPool::submit(BlockingJob job) {
  BlockingJob unrunnable;  // released after the lock: it wakes its handle
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(job));
  if (queue_.size() > idle_ && workers_ < maximum_) {
    if (options_.start_thread("orv-blocking", [this] { work(); })) {
      ++workers_;
    } else if (workers_ == 0) {
      // No thread exists to ever run it.
      unrunnable = std::move(queue_.back());
      queue_.pop_back();
      return;
    }
  }
  wake_.notify_one();
}

void BlockingPool::work() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (queue_.empty()) {
      ++idle_;
      const auto status = wake_.wait_for(lock, options_.idle_timeout);
      --idle_;
      if (queue_.empty() && status == std::cv_status::timeout) break;
      continue;  // woken: take the job, or wait a full time-out again
    }
    BlockingJob job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    // Jobs from spawn_blocking contain their own faults; a bare job's fault
    // must not end the thread.
    orv::run_contained("orv_async", "a blocking job", job);
    job = nullptr;
    lock.lock();
  }
  --workers_;
  exited_.notify_all();
}

void blocking_submit(BlockingJob job) { BlockingPool::process().submit(std::move(job)); }

}  // namespace orv_async
