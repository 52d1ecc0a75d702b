#pragma once
// How native events leave the backend: straight to the thread's event sink
// (the shell's receiver, which queues while the tree is busy), or posted to
// a later turn of the loop when the shim is in the middle of one of its own
// controls' changes. Posted closures come back through run_posted_call.

#include <cstdint>
#include <functional>

#include "orv/core/tree/native_event.hpp"
#include "orv/toolkit_winui/winui_state.hpp"

namespace orv_toolkit_winui {

using orv_core::tree::AnyValue;
using orv_core::tree::NativeEvent;

template <class T>
NativeEvent native_event(std::uint8_t kind, T&& payload) {
  return NativeEvent{kind, AnyValue::of(std::forward<T>(payload))};
}
inline NativeEvent native_event(std::uint8_t kind) { return NativeEvent{kind, AnyValue()}; }

// Hands the event to the sink; without one (before the window is ready) the
// event is dropped. The sink is cloned out first, so it may deliver further
// events or replace itself.
void emit_native_event(ContextWord context, NativeEvent event);
void set_event_sink(std::optional<EventSinkFn> sink);

// Runs `call` once on a later turn of the UI loop. False when the shim can
// never run it (the call is then destroyed here, not leaked).
bool post_call(std::move_only_function<void()> call);
// The same after `delay_ms`. Delays past what the shim takes (2^31 - 1 ms)
// are posted in pieces, so the call runs after the whole delay.
bool post_call_delayed(std::uint32_t delay_ms, std::move_only_function<void()> call);
// Posts the event, delivered by emit_native_event when the post runs.
bool post_event(ContextWord context, NativeEvent event);

// The entry every posted closure is handed to the shim with: runs it once
// inside the FFI guard and frees it, whatever happens.
extern "C" void run_posted_call(void* data);

}  // namespace orv_toolkit_winui
