#include <unordered_map>

#include "orv/base/borrow_cell.hpp"
#include "orv/process/ffi_guard.hpp"
#include "orv/toolkit_winui/event_delivery.hpp"
#include "orv/toolkit_winui/thread_state.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"

// Frame callbacks: the shim calls back when the next frame is due; the
// callback then runs from the message loop as a frame tick, never inside the
// shim's own frame callback.

namespace orv_toolkit_winui {
namespace {

struct FrameRequests {
  std::uint64_t next = 1;
  orv::BorrowCell<std::unordered_map<std::uint64_t, orv_core::FrameCallback>> pending;
};

FrameRequests& frame_requests() { return thread_state<FrameRequests>(); }

std::optional<orv_core::FrameCallback> take_frame_callback(std::uint64_t request) {
  auto pending = frame_requests().pending.borrow_mut("frame requests already borrowed");
  const auto it = pending->find(request);
  if (it == pending->end()) return std::nullopt;
  orv_core::FrameCallback callback = std::move(it->second);
  pending->erase(it);
  return callback;
}

extern "C" void on_frame(std::uint64_t request, double seconds) {
  orv_process::ffi_guard([&] {
    post_call([request, seconds] {
      if (std::optional<orv_core::FrameCallback> callback = take_frame_callback(request)) (*callback)(seconds);
    });
  });
}

}  // namespace

orv_core::FrameRequest WinuiBackend::request_frame(orv_core::NativeHandle, orv_core::FrameCallback callback) {
  FrameRequests& requests = frame_requests();
  const std::uint64_t request = requests.next++;
  requests.pending.borrow_mut("frame requests already borrowed")->emplace(request, std::move(callback));
  orv_xaml_request_frame(request, on_frame);
  return orv_core::FrameRequest([request] {
    // A request dropped after the thread's state is gone has nothing left to cancel.
    if (thread_state_if_built<FrameRequests>() == nullptr) return;
    if (take_frame_callback(request)) orv_xaml_cancel_frame(request);
  });
}

}  // namespace orv_toolkit_winui
