/*
 * Delivers native events to the one installed sink, either at once or through the shim's message
 * loop. Posted calls are boxed on the heap: the shim holds the raw pointer until run_posted_call
 * takes it back and frees it.
 */
#include "orv/toolkit_winui/event_delivery.hpp"

#include <memory>

#include "orv/base/log.hpp"
#include "orv/process/ffi_guard.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_winui {
namespace {

using PostedBox = std::move_only_function<void()>;

constexpr std::uint32_t kLongestShimDelay = 2147483647;

// Hands the box to `post`; a refusal frees it here and says so.
template <class Post>
bool hand_over(std::unique_ptr<PostedBox> box, Post&& post) {
  // On a refusal the box is still owned here and is freed on return, so the call never runs.
  if (post(box.get()) == 0) {
    ORV_LOG(orv::log::warn, "orv_toolkit_winui",
            "orv-toolkit-winui: the loop refused a posted call; dropped");
    return false;
  }
  box.release();  // the shim owns it until run_posted_call
  return true;
}

}  // namespace

void emit_native_event(ContextWord context, NativeEvent event) {
  std::shared_ptr<const EventSinkFn> sink;
  {
    const auto slot = winui_state().event_sink.borrow("event sink already borrowed");
    if (!*slot) return;
    // The shared copy keeps the sink alive after the borrow ends, so a sink may replace itself or
    // emit again while it runs.
    sink = **slot;
  }
  (*sink)(context, std::move(event));
}

void set_event_sink(std::optional<EventSinkFn> sink) {
  std::optional<std::shared_ptr<const EventSinkFn>> next;
  if (sink) next = std::make_shared<const EventSinkFn>(std::move(*sink));
  auto slot = winui_state().event_sink.borrow_mut("event sink already borrowed");
  // The old sink ends up in next, which is destroyed after slot, so its destructor runs with the
  // borrow already released.
  std::swap(*slot, next);
}

bool post_call(std::move_only_function<void()> call) {
  return hand_over(std::make_unique<PostedBox>(std::move(call)),
                   [](void* data) { return orv_xaml_post(run_posted_call, data); });
}

// A delay beyond the shim's limit is waited out in legs: 3000000000 ms becomes 2147483647 and then
// 852516353. The result tells only whether the first leg was accepted; a later refusal is just
// logged.
bool post_call_delayed(std::uint32_t delay_ms, std::move_only_function<void()> call) {
  std::uint32_t first = delay_ms;
  if (delay_ms > kLongestShimDelay) {
    first = kLongestShimDelay;
    call = [rest = delay_ms - kLongestShimDelay, call = std::move(call)]() mutable {
      post_call_delayed(rest, std::move(call));
    };
  }
  return hand_over(std::make_unique<PostedBox>(std::move(call)), [first](void* data) {
    return orv_xaml_post_delayed(first, run_posted_call, data);
  });
}

bool post_event(ContextWord context, NativeEvent event) {
  return post_call([context, event = std::move(event)]() mutable {
    emit_native_event(context, std::move(event));
  });
}

extern "C" void run_posted_call(void* data) {
  // Ownership is taken before the call runs, so the box is freed however the call ends. Each
  // pointer must therefore arrive here only once.
  std::unique_ptr<PostedBox> box(static_cast<PostedBox*>(data));
  orv_process::ffi_guard([&] {
    if (box && *box) (*box)();
  });
}

}  // namespace orv_toolkit_winui
