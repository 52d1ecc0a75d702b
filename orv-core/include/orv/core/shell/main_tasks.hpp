#pragma once
// Work that reaches the UI thread from elsewhere (posted calls, flushes) or
// that must wait until the tree is free (deferred calls) runs through one
// guarded step: a fault in it is logged and contained, never fatal. Also the
// application's optional undo and edit-command hooks, which run inside a
// reactive batch.

#include <cstdint>
#include <functional>
#include <string_view>

#include "orv/reactive/runtime.hpp"

namespace orv_core::shell {

using orv_reactive::OneShot;

// The after-panic hook of the native-boundary guard: resets the thread's
// reactive turn, unless the guard sits inside one that is still running.
void reset_reactive_turn();

// Runs `f`, containing a fault: a warning under `target` says that `what`
// panicked and names the cause. The reactive turn is reset when `f` was
// called outside any turn; inside one, only what `f` left open is closed.
void contain_fault(std::string_view target, std::string_view what, const std::function<void()>& f);

// Runs `call`, containing a fault ("a posted main-thread task", under
// "orv_core").
void run_main_task(OneShot call);
// Runs `call` now, or after the tree operation in progress further up the
// stack when the tree is borrowed. Dropped when the thread's shell state is
// gone.
void run_or_defer(OneShot call);
void defer_call(OneShot call);
// Runs the deferred calls, those they defer included, until none is left.
void run_deferred_calls();

// Calls `f` inside one reactive batch, so the effects it triggers run once,
// after it returns.
void call_in_batch(const std::function<void()>& f);
void call_in_batch_with_code(const std::function<void(std::uint8_t)>& f, std::uint8_t code);

void set_undo_hook(std::function<void(std::uint8_t)> hook);          // 0 undo, 1 redo
void set_edit_command_hook(std::function<void(std::uint8_t)> hook);  // 0 cut … 3 select all
void run_undo_hook(std::uint8_t code);
bool try_run_undo_hook(std::uint8_t code);  // false when no hook is installed
void run_edit_command_hook(std::uint8_t code);

}  // namespace orv_core::shell
