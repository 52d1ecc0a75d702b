#include "orv/core/shell/posters.hpp"

#include <mutex>
#include <utility>

#include "orv/base/panic.hpp"
#include "orv/core/shell/main_tasks.hpp"
#include "orv/reactive/poster.hpp"

namespace orv_core::shell {
namespace {

// The loop's posts, for the rest of the process: worker threads may still
// post while exit destroys static objects (a tile decode finishing as the
// program ends), so the slot is never destroyed.
struct PostSlot {
  std::mutex mutex;
  std::shared_ptr<const UiLoopPost> post;
};

PostSlot& post_slot() {
  static PostSlot* const slot = new PostSlot;
  return *slot;
}

std::shared_ptr<const UiLoopPost> ui_loop() {
  PostSlot& slot = post_slot();
  std::lock_guard lock(slot.mutex);
  if (!slot.post) orv::panic("orv: no UI loop to post to (backend not started)");
  return slot.post;
}

// What every post carries: the call, handed to run_or_defer on arrival.
OneShot post_record(OneShot call) {
  return [call = std::move(call)]() mutable { run_or_defer(std::move(call)); };
}

// The runtime's work, polled as a task: the wake-up it keeps wakes the task.
class SpawnedWorkTask final : public Task {
 public:
  explicit SpawnedWorkTask(orv_reactive::SpawnedWork work) : work_(std::move(work)) {}
  TaskPoll poll(const orv_async::Waker& waker) override {
    const std::function<void()> wake = [waker] { waker.wake(); };
    if (work_(wake)) return done;
    return orv_async::pending;
  }

 private:
  orv_reactive::SpawnedWork work_;
};

}  // namespace

void set_ui_loop_post(UiLoopPost post) {
  auto next = std::make_shared<const UiLoopPost>(std::move(post));
  PostSlot& slot = post_slot();
  std::lock_guard lock(slot.mutex);
  slot.post = std::move(next);
}

void clear_ui_loop_post() {
  PostSlot& slot = post_slot();
  std::lock_guard lock(slot.mutex);
  slot.post.reset();
}

void main_poster_call(OneShot call) { ui_loop()->post_main(post_record(std::move(call))); }

void delayed_poster_call(std::uint32_t delay_ms, OneShot call) {
  ui_loop()->post_delayed(delay_ms, post_record(std::move(call)));
}

void install_main_poster() { orv_reactive::MainPoster::install(main_poster_call); }
void install_delayed_poster() { orv_reactive::DelayedPoster::install(delayed_poster_call); }

void install_flush_waker() {
  orv_reactive::Runtime& runtime = orv_reactive::Runtime::current();
  runtime.set_flush_waker(post_wake);
  // A write made before there was a waker (the locale chosen at start) set the
  // scheduled flag with nobody to wake: until a drain runs, every later write
  // outside a batch would wait for it too.
  if (runtime.flush_scheduled()) post_wake();
}

void post_wake() {
  // Straight to the loop, not through the main poster: the flush must not
  // depend on the application having started its posters.
  ui_loop()->post_main(post_record([] { orv_reactive::Runtime::current().drain(); }));
}

SpawnedTask spawn_hook_call(BoxedTask task) { return SpawnedTask(spawn_boxed_task(std::move(task))); }

void install_spawn_hook() {
  orv_reactive::Runtime::current().set_spawn_hook([](orv_reactive::SpawnedWork work) -> OneShot {
    const SpawnedTask task = spawn_hook_call(std::make_unique<SpawnedWorkTask>(std::move(work)));
    return [task] { task.cancel(); };
  });
}

void app_post_delayed(std::uint32_t delay_ms, OneShot call) {
  orv_reactive::post_delayed(delay_ms, std::move(call));
}

}  // namespace orv_core::shell
