// The handle registry and the delivery of status notices. Every handle has
// its own FIFO; at most one thread delivers a handle's notices at a time, so
// they arrive in the order they were posted, and the closing notice, queued
// once, is the last. The mode decides who delivers: in async mode the engine
// thread delivers what it posts (saving a thread hop per notice) and a small
// worker pool the rest; in inline mode the posting thread, which also means
// inside the caller's own call; in chaos mode the pool, with random pauses.
// While the pool can start no thread, the posting thread delivers, as in
// inline mode, rather than leave the notices undelivered.

#include <condition_variable>
#include <cstring>
#include <random>
#include <thread>
#include <unordered_map>

#include "handles.hpp"
#include "thread_start.hpp"
#include "websocket.hpp"

namespace orv_winhttp_module {

namespace {
// The registry and the delivery threads live for the whole process (never
// destroyed): notices may still be delivered while the process exits.
struct Registry {
  std::mutex mutex;
  std::unordered_map<Handle*, std::shared_ptr<Handle>> handles;
};
Registry& registry() {
  static auto* instance = new Registry;
  return *instance;
}

void deliver_all(const std::shared_ptr<Handle>& handle);

class WorkerPool {
 public:
  // False when the pool has no thread and none could start: the caller then
  // delivers the handle's notices itself.
  bool push(std::shared_ptr<Handle> handle) {
    std::unique_lock lock(mutex_);
    if (workers_ == 0) start_workers();
    if (workers_ == 0) return false;
    ready_.push_back(std::move(handle));
    wake_.notify_one();
    return true;
  }

 private:
  // As many of the four threads as the system gives, short of a thread or
  // of memory; a pool left with none tries again at the next push.
  void start_workers() {
    for (int i = 0; i < 4 && start_detached([this] { run(); }); ++i) ++workers_;
  }

  void run() {
    for (;;) {
      std::shared_ptr<Handle> handle;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return !ready_.empty(); });
        handle = std::move(ready_.front());
        ready_.pop_front();
      }
      deliver_all(handle);
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Handle>> ready_;
  int workers_ = 0;
};

WorkerPool& pool() {
  static auto* workers = new WorkerPool;
  return *workers;
}

void chaos_pause() {
  thread_local std::minstd_rand random(std::random_device{}());
  const unsigned pick = random() % 8;
  if (pick < 3) std::this_thread::yield();
  else if (pick < 5) std::this_thread::sleep_for(std::chrono::microseconds(random() % 400));
}

void deliver_all(const std::shared_ptr<Handle>& handle) {
  const bool chaos = dispatch_mode() == DispatchMode::Chaos;
  for (;;) {
    Notice notice;
    bool last = false;
    {
      std::lock_guard lock(handle->queue_mutex);
      if (handle->queue.empty()) {
        handle->delivering = false;
        return;
      }
      notice = std::move(handle->queue.front());
      handle->queue.pop_front();
      last = notice.status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING;
    }
    if (chaos) chaos_pause();
    if (notice.completes != Notice::Completes::Nothing) {
      const bool read = notice.completes == Notice::Completes::Read;
      if (handle->kind == Handle::Kind::Socket) {
        complete_socket_operation(*handle, read);
      } else if (handle->request) {
        std::lock_guard lock(handle->request->mutex);
        (read ? handle->request->read_unfinished : handle->request->write_unfinished) = false;
      }
    }
    const WINHTTP_STATUS_CALLBACK callback = handle->session ? handle->session->callback.load() : nullptr;
    if (callback) {
      void* info = notice.uses_inline ? notice.inline_info : notice.external;
      callback(handle.get(), handle->context.load(), notice.status, info, notice.length);
    }
    if (last) unregister_handle(handle.get());
  }
}

void enqueue(const std::shared_ptr<Handle>& handle, Notice notice, bool closing) {
  {
    std::lock_guard lock(handle->queue_mutex);
    if (handle->closing_queued) return;
    if (closing) handle->closing_queued = true;
    handle->queue.push_back(std::move(notice));
    if (handle->delivering) return;
    handle->delivering = true;
  }
  const DispatchMode mode = dispatch_mode();
  if (mode == DispatchMode::Inline || (mode == DispatchMode::Async && on_engine_thread())) deliver_all(handle);
  else if (!pool().push(handle)) deliver_all(handle);
}
}  // namespace

std::shared_ptr<Handle> find_handle(HINTERNET raw, const char* call) {
  std::shared_ptr<Handle> found;
  {
    std::lock_guard lock(registry().mutex);
    auto it = registry().handles.find(static_cast<Handle*>(raw));
    if (it != registry().handles.end()) found = it->second;
  }
  if (!found) {
    note_misuse(std::string(call) + ": unknown or released handle");
    set_last_error(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  bool closed;
  {
    std::lock_guard lock(found->queue_mutex);
    closed = found->closing_queued;
  }
  // A call racing with the caller's own close of the handle is no misuse:
  // the handle stays valid until its closing notice, it just does nothing.
  if (closed) {
    set_last_error(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return found;
}

HINTERNET register_handle(std::shared_ptr<Handle> handle) {
  Handle* raw = handle.get();
  std::lock_guard lock(registry().mutex);
  registry().handles.emplace(raw, std::move(handle));
  return raw;
}

void unregister_handle(Handle* handle) {
  std::shared_ptr<Handle> released;
  {
    std::lock_guard lock(registry().mutex);
    auto it = registry().handles.find(handle);
    if (it == registry().handles.end()) return;
    released = std::move(it->second);
    registry().handles.erase(it);
  }
}

void post(const std::shared_ptr<Handle>& handle, Notice notice) { enqueue(handle, std::move(notice), false); }

void post_closing(const std::shared_ptr<Handle>& handle) {
  Notice notice;
  notice.status = WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING;
  notice.uses_inline = true;
  const HINTERNET raw = handle.get();
  std::memcpy(notice.inline_info, &raw, sizeof raw);
  notice.length = sizeof raw;
  enqueue(handle, std::move(notice), true);
}

Notice async_result(DWORD api, DWORD error) {
  Notice notice;
  notice.status = WINHTTP_CALLBACK_STATUS_REQUEST_ERROR;
  if (api == WINHTTP_API_READ_DATA) notice.completes = Notice::Completes::Read;
  if (api == WINHTTP_API_WRITE_DATA) notice.completes = Notice::Completes::Write;
  WINHTTP_ASYNC_RESULT result{api, error};
  std::memcpy(notice.inline_info, &result, sizeof result);
  notice.length = sizeof result;
  notice.uses_inline = true;
  return notice;
}

Notice read_complete(void* target, DWORD length) {
  Notice notice;
  notice.status = WINHTTP_CALLBACK_STATUS_READ_COMPLETE;
  notice.external = target;
  notice.length = length;
  notice.completes = Notice::Completes::Read;
  return notice;
}

Notice dword_notice(DWORD status, DWORD value) {
  Notice notice;
  if (status == WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE) notice.completes = Notice::Completes::Write;
  notice.status = status;
  std::memcpy(notice.inline_info, &value, sizeof value);
  notice.length = sizeof value;
  notice.uses_inline = true;
  return notice;
}

}  // namespace orv_winhttp_module
