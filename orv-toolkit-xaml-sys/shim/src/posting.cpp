#include "posting.hpp"

#include <chrono>
#include <utility>

#include "host.hpp"
#include "single_instance.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

// Decides under the post lock so that a post sees the main window either
// published, not yet created (the loop holds the work until publication) or
// gone; then the shell window runs them when the application keeps running.
template <class Queue>
int32_t post_if_runnable(Host& h, Queue&& queue) {
  std::lock_guard lock(h.post_lock);
  if (h.main_gone && !h.shell_running) return 0;
  queue(*h.loop);
  return 1;
}

template <class Queue>
int32_t post_if_runnable(Queue&& queue) {
  return post_if_runnable(host(), std::forward<Queue>(queue));
}

}  // namespace

int32_t post(OrvXamlPostFn fn, void* data) {
  if (!fn) return 0;
  return post_if_runnable([&](orv_ui::Loop& loop) { loop.post([fn, data] { fn(data); }); });
}

int32_t post_delayed(uint32_t delay_ms, OrvXamlPostFn fn, void* data) {
  if (!fn) return 0;
  // The deadline counts from this call, not from when the UI thread sees it.
  return post_if_runnable([&](orv_ui::Loop& loop) {
    loop.post_delayed(std::chrono::milliseconds(delay_ms), [fn, data] { fn(data); });
  });
}

void run_after_ms(uint32_t delay_ms, std::move_only_function<void()> fn) {
  if (!fn) return;
  post_if_runnable([&](orv_ui::Loop& loop) {
    loop.post_delayed(std::chrono::milliseconds(delay_ms), std::move(fn));
  });
}

std::shared_ptr<ReturnPath> return_path() { return host().return_path; }

void post_back(ReturnPath& path, std::move_only_function<void()> fn) {
  std::lock_guard lock(path.mutex);
  if (!path.host) return;
  post_if_runnable(*path.host, [&](orv_ui::Loop& loop) { loop.post(std::move(fn)); });
}

void post_quit() {
  Host& h = host();
  orv_ui::Loop* loop = h.loop.get();
  // Queued behind the work already posted, so that work still runs.
  if (!post_if_runnable([&](orv_ui::Loop& l) { l.post([loop] { loop->post_quit(); }); }))
    loop->post_quit();
}

void run() {
  host().loop->run();
  stop_taking_forwards();
}

void request_frame(uint64_t ctx, OrvXamlFrameCallback on_frame) {
  if (!on_frame) return;
  Host& h = host();
  if (h.pending_frames.contains(ctx)) return;
  orv_ui::FrameToken token = h.loop->request_frame([&h, ctx, on_frame](double seconds) {
    if (h.pending_frames.erase(ctx) == 0) return;
    on_frame(ctx, seconds);
  });
  h.pending_frames.emplace(ctx, token);
}

void cancel_frame(uint64_t ctx) {
  Host& h = host();
  auto found = h.pending_frames.find(ctx);
  if (found == h.pending_frames.end()) return;
  h.loop->cancel_frame(found->second);
  h.pending_frames.erase(found);
}

}  // namespace orv_toolkit_xaml_sys::shim
