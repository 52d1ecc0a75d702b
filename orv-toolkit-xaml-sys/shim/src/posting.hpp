#pragma once
// Work handed to the UI thread, the loop and frame callbacks.

#include <cstdint>
#include <functional>
#include <memory>

#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim {

// Any thread. 1 when `fn` will run once with `data` on the UI thread; 0
// when it never can (the main window is gone), and the caller keeps `data`.
int32_t post(OrvXamlPostFn fn, void* data);
int32_t post_delayed(uint32_t delay_ms, OrvXamlPostFn fn, void* data);
// Any thread: the loop ends after the work posted before it.
void post_quit();
void run();

// Any thread: runs `fn` once on the UI thread no sooner than `delay_ms`
// from now. Dropped when nothing can run any more.
void run_after_ms(uint32_t delay_ms, std::move_only_function<void()> fn);

struct ReturnPath;
// UI thread: the way back to this host's UI thread.
std::shared_ptr<ReturnPath> return_path();
// Any thread: runs `fn` once on the UI thread, unless the host `path` came
// from has ended or can run nothing any more; then `fn` is only destroyed.
void post_back(ReturnPath& path, std::move_only_function<void()> fn);

// UI thread. Requests of one context word coalesce until their frame.
void request_frame(uint64_t ctx, OrvXamlFrameCallback on_frame);
void cancel_frame(uint64_t ctx);

}  // namespace orv_toolkit_xaml_sys::shim
