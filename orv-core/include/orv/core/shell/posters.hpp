#pragma once
// How the reactive runtime reaches the UI thread: the two process-wide
// posters, the flush waker and the spawn hook. Everything they carry arrives
// through the UI loop's post queue and runs through run_or_defer, so posted
// work never runs inside a tree operation.

#include <cstdint>
#include <functional>
#include <memory>

#include "orv/core/shell/task.hpp"
#include "orv/reactive/runtime.hpp"

namespace orv_core::shell {

using orv_reactive::OneShot;

// The UI loop's post queue, as the backend provides it. Both calls are safe
// from any thread and never run the call inside the caller.
struct UiLoopPost {
  std::function<void(OneShot)> post_main;
  std::function<void(std::uint32_t delay_ms, OneShot)> post_delayed;
};

// Makes `post` the queue the posters hand their calls to; the backend start
// sets it before the posters can be used.
void set_ui_loop_post(UiLoopPost post);
// Forgets the queue (its loop has ended); posting then faults.
void clear_ui_loop_post();

// Hands `call` to the UI loop, wrapped so that it runs through run_or_defer.
void main_poster_call(OneShot call);
void delayed_poster_call(std::uint32_t delay_ms, OneShot call);

// The first installation of each poster wins, for the life of the process.
void install_main_poster();
void install_delayed_poster();

// The runtime's flush waker on this thread: a write outside any drain posts
// one drain, which runs as a deferred call when the tree is busy.
void install_flush_waker();
void post_wake();

// A task spawned for the runtime. cancel() cancels it; dropping the handle
// leaves it running.
class SpawnedTask {
 public:
  explicit SpawnedTask(std::uint64_t id) : id_(id) {}
  std::uint64_t id() const { return id_; }
  void cancel() const { cancel_task(id_); }

 private:
  std::uint64_t id_;
};
SpawnedTask spawn_hook_call(BoxedTask task);
// The runtime's spawn hook on this thread: its asynchronous work becomes a
// UI-thread task, and the call the runtime gets back cancels that task.
void install_spawn_hook();

// The application's delayed post (ORV_AUTODRIVE): later, from the UI loop.
void app_post_delayed(std::uint32_t delay_ms, OneShot call);

}  // namespace orv_core::shell
